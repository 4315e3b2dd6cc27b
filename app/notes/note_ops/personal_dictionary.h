#pragma once
// The personal dictionary: words marked as spelled right, kept in "words.txt" in the
// configuration home, one a line, sorted by their bytes.

#include <filesystem>
#include <string>
#include <string_view>

#include "shared/result.h"

namespace tavrik {

struct App;

// Adds the word to the file unless it holds it already; true when the file was written.
Result<bool> keep_personal_word(const std::filesystem::path& file, std::string_view word);

// Hands the word to the running spelling service and keeps it in "words.txt"; a failed write
// is only logged. Without a service or a writable configuration home, nothing.
void add_to_dictionary(App& app, std::string_view word);

}  // namespace tavrik
