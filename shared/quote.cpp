#include "shared/quote.h"

namespace tavrik {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void append_control(std::string& out, unsigned char c, ControlEscape control) {
    if (control == ControlEscape::Hex) {
        out += "\\x";
        out += kHexDigits[c >> 4];
        out += kHexDigits[c & 15];
        return;
    }
    out += "\\u{";
    if (c >= 16) out += kHexDigits[c >> 4];
    out += kHexDigits[c & 15];
    out += '}';
}

}  // namespace

void append_escaped_quoted(std::string& out, std::string_view text, ControlEscape control, bool escape_high) {
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    append_control(out, c, control);
                } else if (escape_high && c >= 0x80) {
                    append_control(out, c, ControlEscape::Hex);
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

}  // namespace tavrik
