#include "shared/json_string.h"

#include "shared/utf8.h"

namespace tavrik {

void append_json_string(std::string& out, std::string_view text) {
    // A text from outside (a clipboard, a plugin) may not be UTF-8: what is written must read.
    if (!is_utf8(text)) {
        append_json_string(out, lossy_utf8(text));
        return;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (b < 0x20) {
                    out += "\\u00";
                    out.push_back(kHex[b >> 4]);
                    out.push_back(kHex[b & 15]);
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

}  // namespace tavrik
