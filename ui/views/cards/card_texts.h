#pragma once
// The small texts of the sidebar's hover cards: sizes, counts, reading time, the two date
// lines, a recent note's label and the folder note's description.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

// "1023 B", "1.0 KB", "1.0 MB"; no larger unit.
std::string size_text(std::uint64_t bytes);
// The count through group_digits, then the singular word exactly for 1.
std::string count_text(std::uint64_t count, std::string_view singular, std::string_view plural);
// The word alone: singular exactly for 1.
std::string_view count_word(std::uint64_t count, std::string_view singular, std::string_view plural);
// The note card's reading time at 230 words a minute: "<1 min" below 230, else "N min".
std::string card_reading_time(std::uint64_t words);

// One date line's value: a property text (its relative form when it starts with a date,
// else as written), else the file time's relative form, else none.
std::optional<std::string> date_line_value(const std::optional<std::string>& text,
                                           std::optional<std::int64_t> time, std::uint64_t now);

// A recent note's label without a title: the name up to its last dot (the whole name when it
// has none or its only dot comes first).
std::string file_stem_label(std::string_view path);

// The folder note's description: the body after a front matter, lines trimmed, blank lines
// and "#" lines dropped, joined with spaces, cut to 180 characters with "…".
std::optional<std::string> folder_description(std::string_view text);

}  // namespace tavrik
