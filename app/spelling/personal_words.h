#pragma once
// The personal dictionary: "words.txt" in the configuration home, one word a line.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

inline constexpr std::string_view kPersonalWordsFile = "words.txt";

// The trimmed, non-empty lines of the file in `config_home` (a carriage return before a line
// feed dropped), in file order; empty when there is no home or the file can't be read as text.
std::vector<std::string> read_personal_words(const std::optional<std::filesystem::path>& config_home);

}  // namespace tavrik
