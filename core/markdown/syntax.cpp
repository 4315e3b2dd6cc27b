#include "core/markdown/syntax.h"

#include "core/markdown/unicode_text.h"

namespace tavrik {

using namespace mdtext;

SyntaxStyle PluginSyntaxRule::style() const {
    SyntaxStyle s;
    s.color = spec_.color;
    s.background = spec_.background;
    s.bold = spec_.bold;
    s.italic = spec_.italic;
    s.underline = spec_.underline;
    s.strike = spec_.strike;
    s.mono = spec_.mono;
    return s;
}

void PluginSyntaxRule::find_spans(std::string_view text, std::vector<SyntaxSpan>& spans) const {
    const std::string& open = spec_.open;
    const std::string& close = spec_.close;
    if (open.empty() || close.empty()) return;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t o = text.find(open, pos);
        if (o == std::string_view::npos) return;
        std::size_t cs = o + open.size();
        std::size_t c = text.find(close, cs);
        if (c == std::string_view::npos) return;
        std::string_view content = text.substr(cs, c - cs);
        bool blank_edge = false;
        if (!content.empty()) {
            std::size_t i = 0;
            blank_edge = is_white_space(decode_utf8(content, i)) ||
                         is_white_space(previous_char(content, content.size()));
        }
        if (content.empty() || blank_edge) {
            pos = cs;
            continue;
        }
        spans.push_back({o, c + close.size(), cs, c});
        pos = c + close.size();
    }
}

}  // namespace tavrik
