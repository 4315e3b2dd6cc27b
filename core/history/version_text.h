#pragma once
// The text two versions of a note are compared by: the front matter less the properties the
// saves fill themselves.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

// The text less the front-matter lines whose key (before the first ":", trimmed) is one of
// `keys`, ASCII case ignored; every other line, its own line ending included, stays.
std::string strip_front_matter_keys(std::string_view text, const std::vector<std::string>& keys);
// The same, as versions are kept and compared with the automatic properties' keys; a closed
// front matter left with no line goes whole, its fences too.
std::string split_front_matter(std::string_view text, const std::vector<std::string>& names);

// What putting a note back to `version` leaves in it: the version's text with the `keys` lines
// of the note's closed front matter (`current`) in its own, so the lines the saves stamp are
// the note's as they stand; the version's own such lines go. Without such lines in the note,
// the version as it is compared.
std::string restored_text(std::string_view version, std::string_view current, const std::vector<std::string>& keys);

// Why a version's own change shows no line added or taken away (its texts compared less the
// saves' own properties): the first version kept, of a note just made (empty, or only the
// properties its first save filled in); texts that differ in blank lines alone; or in the
// properties the saves fill in, and perhaps blank lines too.
enum class QuietChange : std::uint8_t { BlankLines = 0, Made = 1, Properties = 2 };
// `before` is the version before it whole, none for the first version; `version` whole.
QuietChange quiet_change(std::optional<std::string_view> before, std::string_view version);

}  // namespace tavrik
