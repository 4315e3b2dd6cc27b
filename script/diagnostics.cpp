#include "script/diagnostics.h"

#include "core/markdown/unicode_text.h"

namespace tavrik::script {

LineCol line_col(const std::string& text, std::size_t byte) {
    LineCol lc;
    if (byte > text.size()) byte = text.size();
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < byte; ++i) {
        if (text[i] == '\n') {
            ++lc.line;
            line_start = i + 1;
        }
    }
    lc.column = mdtext::count_chars(std::string_view(text).substr(line_start, byte - line_start)) + 1;
    return lc;
}

std::string place_text(const Sources& sources, Span span) {
    if (span.source >= sources.size()) return "?";
    const Source& s = sources[span.source];
    LineCol lc = line_col(s.text, span.start);
    return s.name + ":" + std::to_string(lc.line) + ":" + std::to_string(lc.column);
}

std::string render_diagnostic(const Sources& sources, const Diagnostic& d) {
    std::string out = place_text(sources, d.span);
    out += d.severity == Severity::Error ? ": error: " : ": warning: ";
    out += d.message;
    out += '\n';
    if (d.span.source >= sources.size()) return out;
    const std::string& text = sources[d.span.source].text;
    std::size_t start = d.span.start > text.size() ? text.size() : d.span.start;
    std::size_t line_start = start;
    while (line_start > 0 && text[line_start - 1] != '\n') --line_start;
    std::size_t line_end = text.find('\n', start);
    if (line_end == std::string::npos) line_end = text.size();
    // A very long line is shown as a window around the span.
    constexpr std::size_t kWindow = 160;
    if (line_end - line_start > kWindow) {
        std::size_t from = start > line_start + kWindow / 2 ? start - kWindow / 2 : line_start;
        while (from > line_start && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) --from;
        std::size_t to = from + kWindow < line_end ? from + kWindow : line_end;
        while (to < line_end && (static_cast<unsigned char>(text[to]) & 0xC0) == 0x80) ++to;
        line_start = from;
        line_end = to;
    }
    std::string line = text.substr(line_start, line_end - line_start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string number = std::to_string(line_col(text, start).line);
    if (start > line_end) start = line_end;
    std::string pad(number.size(), ' ');
    out += pad + " |\n" + number + " | " + line + "\n" + pad + " | ";
    std::size_t col = mdtext::count_chars(std::string_view(text).substr(line_start, start - line_start));
    std::size_t end = d.span.end < line_end ? d.span.end : line_end;
    std::size_t width = end > start ? mdtext::count_chars(std::string_view(text).substr(start, end - start)) : 1;
    if (width == 0) width = 1;
    // Tabs stay tabs so the carets line up under them.
    for (std::size_t i = 0, c = 0; c < col && line_start + i < text.size(); ++c) {
        out += text[line_start + i] == '\t' ? '\t' : ' ';
        std::size_t next = line_start + i;
        mdtext::decode_utf8(text, next);
        i = next - line_start;
    }
    out += std::string(width, '^');
    out += '\n';
    return out;
}

std::string render_diagnostics(const Sources& sources, const std::vector<Diagnostic>& ds) {
    std::string out;
    for (const Diagnostic& d : ds) out += render_diagnostic(sources, d);
    return out;
}

}  // namespace tavrik::script
