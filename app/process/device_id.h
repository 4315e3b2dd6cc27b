#pragma once
// This computer's identity for the version history: 16 hexadecimal digits kept in the file
// "device" of the configuration home, made and written when missing or malformed.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

// The trimmed text when it is exactly 16 hexadecimal digits (either case, kept as written).
std::optional<std::string> valid_device_id(std::string_view text);
// A new id: SipHash-1-3 (zero keys) over the time, the process id and a start-up value.
std::string make_device_id();
// Reads the id, or makes one and tries to store it (without a home it is not stored).
std::string read_or_make_device_id(const std::optional<std::filesystem::path>& config_home);

}  // namespace tavrik
