#pragma once
// The bytes of a Hunspell-format dictionary's files and the encoding they are written in.

#include "shared/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

inline constexpr std::uint64_t kMaxDictionaryFileBytes = 32ull * 1024 * 1024;

// The whole file, or "path: over 32 MB" when it is larger than 32 MiB (then it is not read),
// or "path: " and the system's text when it cannot be read.
Result<std::string> read_dictionary_file(const std::string& path);

// The label of the affix file's first "SET" line: the first line (after a UTF-8 byte-order
// mark) whose bytes begin "SET" and a tab, form feed, carriage return or space. Read as
// lossy UTF-8, trimmed and ASCII-lower-cased, with a leading "microsoft-" dropped and any
// "tis620…" read as "tis-620". Nothing when no line qualifies.
std::optional<std::string> dictionary_set_label(std::string_view aff_bytes);

// The encoding the affix file's label names, "utf-8" when there is none or it is unknown.
std::string dictionary_encoding(std::string_view aff_bytes);

}  // namespace tavrik
