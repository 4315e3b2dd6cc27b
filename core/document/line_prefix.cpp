#include "core/document/line_prefix.h"

#include "core/document/edit_text.h"

#include <algorithm>

#include "shared/utf8.h"

namespace tavrik {

namespace {

bool is_blank(char32_t c) {
    return c == U' ' || c == U'\t';
}

bool is_digit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

std::optional<LinePrefix::ListMarker> read_list_marker(const std::u32string& c, std::size_t q) {
    std::size_t n = c.size();
    if ((c[q] == U'-' || c[q] == U'*' || c[q] == U'+') && q + 1 < n && is_blank(c[q + 1])) {
        LinePrefix::ListMarker m;
        m.bullet = c[q];
        m.marker_start = q;
        m.marker_end = q + 2;
        return m;
    }
    std::size_t d = 0;
    std::uint64_t number = 0;
    while (q + d < n && is_digit(c[q + d]) && d < 10) {
        number = number * 10 + (c[q + d] - U'0');
        ++d;
    }
    if (d == 0 || d > 9 || q + d >= n) return std::nullopt;
    char32_t delim = c[q + d];
    if (delim != U'.' && delim != U')') return std::nullopt;
    if (q + d + 1 < n && !is_blank(c[q + d + 1])) return std::nullopt;
    LinePrefix::ListMarker m;
    m.kind = LinePrefix::ListMarker::Kind::ordered;
    m.number = number;
    m.delimiter = delim;
    m.marker_start = q;
    m.marker_end = std::min(q + d + 2, n);
    return m;
}

// The line's head that decides its prefix: the indentation and quote markers, then room for a
// list marker, task box and heading marks (under 32 characters, so 128 bytes). A longer line
// reads the same from its head as from the whole of it.
std::string_view prefix_head(std::string_view line) {
    const std::size_t run = std::min(line.find_first_not_of(" \t>"), line.size());
    std::size_t end = run + 128;
    if (end >= line.size()) return line;
    while (end > run && is_utf8_continuation(line[end])) --end;
    return line.substr(0, end);
}

}  // namespace

LinePrefix line_prefix(std::string_view line) {
    std::u32string c = to_u32(prefix_head(strip_line_break(line)));
    std::size_t n = c.size();
    LinePrefix p;
    std::size_t i = 0;
    while (i < n && is_blank(c[i])) ++i;
    p.indent_end = i;
    p.quote_end = i;
    if (i == n) return p;

    std::size_t q = i;
    while (q < n && c[q] == U'>') {
        ++p.quote_depth;
        ++q;
        if (q < n && c[q] == U' ') ++q;
    }
    if (p.quote_depth > 0) {
        while (q < n && is_blank(c[q])) ++q;
    }
    p.quote_end = q;
    if (q == n) return p;

    p.list = read_list_marker(c, q);
    if (p.list) {
        std::size_t t = p.list->marker_end;
        if (t + 3 <= n && c[t] == U'[' && c[t + 2] == U']' &&
            (c[t + 1] == U' ' || c[t + 1] == U'x' || c[t + 1] == U'X') &&
            (t + 3 == n || c[t + 3] == U' ')) {
            p.task = TaskBox{c[t + 1] != U' ', t, t + 3 == n ? t + 3 : t + 4};
        }
    }

    std::size_t u = p.body_start();
    std::size_t hashes = 0;
    while (u + hashes < n && c[u + hashes] == U'#') ++hashes;
    if (hashes >= 1 && hashes <= 6 && (u + hashes == n || c[u + hashes] == U' ')) {
        p.heading = HeadingMarker{static_cast<unsigned>(hashes), u, std::min(u + hashes + 1, n)};
    }
    return p;
}

std::string line_head(const Rope& rope, LineIdx line, std::size_t bytes) {
    const std::size_t start = rope.line_to_byte(line).value;
    const std::size_t end =
        line.value + 1 < rope.len_lines() ? rope.line_to_byte(LineIdx(line.value + 1)).value : rope.len_bytes().value;
    if (end - start <= bytes) return line_text(rope, line);
    return rope.slice(rope.byte_to_char(ByteIdx(start)), rope.byte_to_char(ByteIdx(start + bytes)));
}

LinePrefix line_prefix_of(const Rope& rope, LineIdx line) {
    constexpr std::size_t kHeadBytes = 64 * 1024;
    const std::string head = line_head(rope, line, kHeadBytes);
    // The head holds all that prefix_head reads of the whole line.
    if (head.size() < kHeadBytes - 4 || std::min(head.find_first_not_of(" \t>"), head.size()) + 128 < head.size())
        return line_prefix(head);
    return line_prefix(line_text(rope, line));
}

}  // namespace tavrik
