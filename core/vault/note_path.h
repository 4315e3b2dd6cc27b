#pragma once
// Telling notes from other files by name, under the note-path rule: the extension is the text
// after the last dot of the last component, and a name whose only dot is its first character
// (".md", ".gitignore") has none. Paths may be disk or vault paths; only the text of the last
// component is read, with "/" and the platform separator both separating components.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shared/utf8.h"

namespace tavrik {

// The last component, trailing separators ignored; none for "", ".", ".." or a bare root.
std::optional<std::string_view> note_path_name(std::string_view path);

// Extension by the note-path rule (may be empty for "a."), or none.
std::optional<std::string_view> note_path_extension(std::string_view path);

// Stem by the note-path rule: the name before its last dot, or the whole name when it has no
// extension; none when the path has no last name.
std::optional<std::string_view> note_path_stem(std::string_view path);

// True for "md", "markdown" and "txt" extensions, ignoring ASCII case.
bool is_note_path(std::string_view path);

// The stem equals the name, folding only ASCII letters.
bool stem_matches(std::string_view path, std::string_view name);

// Whether the item may be dropped into the folder: not into itself or below it, and not
// into the folder it already lies in.
bool can_move_into(const std::filesystem::path& item, const std::filesystem::path& folder);

namespace vault {

// Text with invalid UTF-8 sequences replaced by U+FFFD (shared/utf8.h).
using ::tavrik::lossy_utf8;

// Without ASCII white space (carriage returns included) at either end.
std::string_view trim_blanks(std::string_view text);

// Equality folding only the letters A to Z.
bool equals_ascii_nocase(std::string_view a, std::string_view b);

}  // namespace vault

}  // namespace tavrik
