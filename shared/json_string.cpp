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
    std::size_t plain = 0;  // start of the run of bytes written as they are
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text, plain, i - plain);
        plain = i + 1;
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
                out += "\\u00";
                out.push_back(kHex[b >> 4]);
                out.push_back(kHex[b & 15]);
        }
    }
    out.append(text, plain, text.size() - plain);
    out.push_back('"');
}

}  // namespace tavrik
