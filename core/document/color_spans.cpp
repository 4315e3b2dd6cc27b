#include "core/document/color_spans.h"

#include <algorithm>
#include <optional>

#include "core/document/edit_text.h"
#include "core/markdown/style_tags.h"
#include "shared/utf8.h"

namespace tavrik {

bool contains_color_tags(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    for (std::string_view tag : {"<span", "<font", "</span", "</font"}) {
        if (lowered.find(tag) != std::string::npos) return true;
    }
    return false;
}

namespace {

struct Fence {
    char ch;
    std::size_t run;
};

// The fence run a line starts with, after any blanks, and the text behind the run.
std::optional<Fence> fence_run(std::string_view line, std::string_view* rest) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || (line[i] != '`' && line[i] != '~')) return std::nullopt;
    char ch = line[i];
    std::size_t n = 0;
    while (i + n < line.size() && line[i + n] == ch) ++n;
    if (n < 3) return std::nullopt;
    *rest = line.substr(i + n);
    return Fence{ch, n};
}

}  // namespace

bool in_code_fence(const Rope& rope, LineIdx line) {
    std::size_t last = rope.len_lines() - 1;
    bool beyond = line.value > last;
    std::size_t stop = beyond ? last : line.value;
    std::optional<Fence> open;
    bool answer = false;
    for (std::size_t i = 0; i <= stop; ++i) {
        std::string text = rope.line(LineIdx(i));
        std::string_view rest;
        auto fence = fence_run(text, &rest);
        bool inside_before = open.has_value();
        if (fence) {
            if (!open) {
                open = fence;
            } else if (fence->ch == open->ch && fence->run >= open->run && is_blank_text(rest)) {
                open.reset();
            }
            answer = true;
        } else {
            answer = inside_before;
        }
    }
    return beyond ? open.has_value() : answer;
}

// Every mark looked for is ASCII, so the line is read as bytes and only the answer counted in
// characters: a long line costs a pass over its prefix, not a decoding of all of it.
std::size_t markup_prefix_chars(std::string_view line) {
    const std::size_t n = line.size();
    auto chars = [&](std::size_t at) { return chars_in_bytes(line, at); };
    std::size_t i = 0;
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    while (i < n && line[i] == '>') {
        ++i;
        while (i < n && line[i] == ' ') ++i;
    }
    auto starts = [&](std::size_t at, std::string_view s) { return line.substr(std::min(at, n)).starts_with(s); };
    // The line with leading white space removed begins with ">".
    std::size_t lead = 0;
    while (lead < n) {
        std::size_t next = lead;
        if (!is_white_space_char(next_utf8(line, next))) break;
        lead = next;
    }
    bool quoted = lead < n && line[lead] == '>';
    if (quoted && starts(i, "[!")) {
        std::size_t close = line.find(']', i + 2);
        if (close != std::string_view::npos) {
            i = close + 1;
            if (i < n && (line[i] == '+' || line[i] == '-')) ++i;
            while (i < n && line[i] == ' ') ++i;
            return chars(i);
        }
    } else if (starts(i, "[^")) {
        std::size_t close = line.find("]:", i + 2);
        if (close != std::string_view::npos) {
            i = close + 2;
            while (i < n && line[i] == ' ') ++i;
            return chars(i);
        }
    }
    std::size_t hashes = 0;
    while (i + hashes < n && line[i + hashes] == '#') ++hashes;
    if (hashes >= 1 && hashes <= 6 && i + hashes < n && line[i + hashes] == ' ')
        return chars(i + hashes + 1);
    if (hashes > 0) return chars(i);

    std::size_t m = 0;
    if (i < n && (line[i] == '-' || line[i] == '*' || line[i] == '+')) {
        m = 1;
    } else {
        std::size_t d = 0;
        while (i + d < n && line[i + d] >= '0' && line[i + d] <= '9') ++d;
        if (d > 0 && i + d < n && (line[i + d] == '.' || line[i + d] == ')')) m = d + 1;
    }
    if (m == 0 || i + m >= n || line[i + m] != ' ') return chars(i);
    i += m + 1;
    for (std::string_view box : {"[ ] ", "[x] ", "[X] "}) {
        if (starts(i, box)) i += 4;
    }
    return chars(i);
}

std::vector<ColorSpan> line_color_spans(const Rope& rope, LineIdx line) {
    std::vector<ColorSpan> spans;
    if (line.value >= rope.len_lines()) return spans;
    std::string text = rope.line(line);
    if (!contains_color_tags(text) || in_code_fence(rope, line)) return spans;
    CharIdx start = rope.line_to_char(line);
    auto at = [&](std::size_t b) { return start + chars_in_bytes(text, b); };
    for (const StyleTagPair& p : find_style_tags(text)) {
        spans.push_back(ColorSpan{text.substr(p.open.start, p.open.end - p.open.start),
                                  at(p.open.start), at(p.open.end), at(p.close.start),
                                  at(p.close.end),
                                  text.substr(p.close.start, p.close.end - p.close.start)});
    }
    return spans;
}

}  // namespace tavrik
