#pragma once
// Periodic notes: names made from a date with the date pattern language ("YYYY-MM-DD",
// "GGGG-[W]WW", "dddd"), dates read back from names, and typed names joined to a folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/dates/civil_date.h"

namespace tavrik {

// Tokens to strftime items; a pattern holding "%" is already one and comes back unchanged.
std::string daily_pattern_to_strftime(std::string_view pattern);

// The date alone through the pattern; none when it cannot format or asks for a time of day.
std::optional<std::string> format_daily_date(const CivilDate& date, std::string_view pattern);

// The vault path ("Daily/2024-03-05.md") of the periodic note for the date.
std::optional<std::string> daily_note_name(std::string_view folder, std::string_view pattern,
                                           const CivilDate& date);

// The date of a note whose path is exactly what daily_note_name makes for that date.
std::optional<CivilDate> daily_note_date(std::string_view note_path, std::string_view folder,
                                         std::string_view pattern);

// The name's plain components below the folder, with ".md" added when the last has no
// extension; the name cannot leave the folder.
std::filesystem::path note_path_in(const std::filesystem::path& folder, std::string_view name);

CivilDate local_today();

}  // namespace tavrik
