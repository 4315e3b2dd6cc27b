#include "plugin/toml/read_error.h"

#include <algorithm>

#include "core/markdown/unicode_text.h"

namespace tavrik::toml {

namespace {

// Characters (scalar values) in bytes [from, to) of text.
std::size_t count_chars(std::string_view text, std::size_t from, std::size_t to) {
    return mdtext::count_chars(text.substr(from, to - from));
}

}  // namespace

std::string ManifestReadError::render() const {
    if (!range || !text) {
        std::string out = message + "\n";
        if (!key_path.empty()) {
            out += "in `";
            for (std::size_t i = 0; i < key_path.size(); ++i) out += (i ? "." : "") + key_path[i];
            out += "`\n";
        }
        return out;
    }
    const std::string& t = *text;
    std::size_t start = range->start.value;
    std::size_t excess = 0;
    if (start > t.size()) {
        excess = start - t.size();
        start = t.size();
    }
    std::size_t nl = start == 0 ? std::string::npos : t.rfind('\n', start - 1);
    std::size_t line_start = nl == std::string::npos ? 0 : nl + 1;
    std::size_t line_no = 1 + std::count(t.begin(), t.begin() + static_cast<long>(line_start), '\n');
    std::size_t line_end = t.find('\n', line_start);
    if (line_end == std::string::npos) line_end = t.size();
    std::string_view line(t.data() + line_start, line_end - line_start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    std::size_t column = 1 + count_chars(t, line_start, std::min(start, line_start + line.size()))
                         + excess;
    // One caret per character of the range, at least one, never past the line's end.
    std::size_t range_end = std::min(std::max(range->end.value, start), line_start + line.size());
    std::size_t carets = start < range_end ? count_chars(t, start, range_end) : 0;
    std::size_t line_chars = count_chars(line, 0, line.size());
    if (line_chars + 1 > column) carets = std::min(carets, line_chars + 1 - column);
    else carets = 0;
    carets = std::max<std::size_t>(carets, 1);

    std::string l = std::to_string(line_no);
    std::string gutter(l.size() + 1, ' ');
    std::string out;
    out += "TOML parse error at line " + l + ", column " + std::to_string(column) + "\n";
    out += gutter + "|\n";
    out += l + " | " + std::string(line) + "\n";
    out += gutter + "|" + std::string(column, ' ') + std::string(carets, '^') + "\n";
    out += message + "\n";
    return out;
}

}  // namespace tavrik::toml
