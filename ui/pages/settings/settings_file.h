#pragma once
// The settings file's text: one "key TAB value" line per setting, in a fixed order, with a
// format generation on the first line. The reader is tolerant: a bad value leaves the field,
// unknown keys are kept and written back, old keys are still read.

#include <string>
#include <string_view>
#include <vector>

#include "ui/pages/settings/settings.h"

namespace tavrik {

inline constexpr int kSettingsGeneration = 3;

// TAB, line feed and carriage return each become a space.
std::string flatten_setting_value(std::string_view value);

Settings parse_settings(std::string_view text);

// The 52 main lines; the open_with lines; the bind lines.
std::vector<std::string> write_settings_lines(const Settings& settings);
std::vector<std::string> write_open_with_lines(const Settings& settings);
std::vector<std::string> write_bind_lines(const Settings& settings);
// The whole file, ending with a line feed.
std::string settings_text(const Settings& settings);

}  // namespace tavrik
