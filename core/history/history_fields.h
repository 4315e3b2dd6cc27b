#pragma once
// Small readers shared by the history store's and the settings' text formats: decimal and
// hex numbers, TAB-separated fields, keyed lines and LF-separated lines.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

// Plain decimal digits with an optional leading "+"; none for an empty field, a lone sign,
// any other character or a value beyond 64 bits.
std::optional<std::uint64_t> parse_u64_field(std::string_view text);

// Hexadecimal digits of either case (no "0x"), at most 64 bits.
std::optional<std::uint64_t> parse_hex_u64_field(std::string_view text);

// True when pos falls between two characters of UTF-8 text, or at either end.
inline bool at_char_boundary(std::string_view text, std::size_t pos) {
    return pos == 0 || pos >= text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80;
}

// The TAB-separated fields of a line; the last runs to the end of the line.
std::vector<std::string_view> tab_fields(std::string_view line);

// A "key TAB value" line with every CR at its end dropped: the key before the first TAB, the
// value the rest of the line after it; none for a line without a TAB.
struct KeyedLine {
    std::string_view key;
    std::string_view value;
};
std::optional<KeyedLine> keyed_line(std::string_view line);

// Lines cut at LF with a CR right before the LF dropped; a final piece without LF counts
// and an empty final piece does not.
std::vector<std::string_view> text_lines(std::string_view text);

}  // namespace tavrik
