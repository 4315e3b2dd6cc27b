#pragma once
// The device id that names this computer in history files shared through a synchronised
// vault: 16 lower-case hex digits kept in the file "device" of the configuration home.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

// The id in a device file's text, trimmed; none unless it is exactly 16 hex digits. The id
// becomes part of history file names, so nothing else is let through.
std::optional<std::string> parse_device_id(std::string_view file_text);

// The id kept in the file; when the file is missing, empty or holds no valid id, a new id is
// made from the current time and process and written there (folders made, atomic write).
std::string load_device_id(const std::filesystem::path& device_file);

}  // namespace tavrik
