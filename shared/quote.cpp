#include "shared/quote.h"

#include "shared/hex.h"

namespace tavrik {

namespace {

void append_control(std::string& out, unsigned char c, ControlEscape control) {
    const std::string hex = hex_encode(std::string_view(reinterpret_cast<const char*>(&c), 1));
    if (control == ControlEscape::Hex) {
        out += "\\x";
        out += hex;
        return;
    }
    out += "\\u{";
    out += hex[0] == '0' ? hex.substr(1) : hex;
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
