#pragma once
// Quoted texts in messages: names between curly double quotes (“Plan.md”), and values between
// straight double quotes with backslash escapes ("a\n\"b\"").

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrik {

inline std::string curly_quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 6);
    out += "\u201c";
    out += text;
    out += "\u201d";
    return out;
}

// How `append_escaped_quoted` writes a control character that has no short escape.
enum class ControlEscape : std::uint8_t {
    Hex,     // "\x01": the form scripts read back
    Braced,  // "\u{1}"
};

// Appends `text` between double quotes: a double quote and a backslash behind a backslash,
// line feed, carriage return, tab and NUL as \n \r \t \0, every other byte below 0x20 and DEL
// in `control`'s form. `escape_high` writes the bytes from 0x80 as \xNN too (with Hex), so
// the result is UTF-8 whatever the bytes are; without it they are copied.
void append_escaped_quoted(std::string& out, std::string_view text, ControlEscape control,
                           bool escape_high = false);

}  // namespace tavrik
