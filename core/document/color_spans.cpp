#include "core/document/color_spans.h"

#include <optional>

#include "core/document/edit_text.h"
#include "core/markdown/style_tags.h"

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

std::size_t markup_prefix_chars(std::string_view line) {
    std::u32string c = to_u32(line);
    std::size_t n = c.size();
    std::size_t i = 0;
    while (i < n && (c[i] == U' ' || c[i] == U'\t')) ++i;
    while (i < n && c[i] == U'>') {
        ++i;
        while (i < n && c[i] == U' ') ++i;
    }
    auto starts = [&](std::size_t at, std::u32string_view s) {
        return std::u32string_view(c).substr(at).starts_with(s);
    };
    // The line with leading white space removed begins with ">".
    std::size_t lead = 0;
    while (lead < n && is_white_space_char(c[lead])) ++lead;
    bool quoted = lead < n && c[lead] == U'>';
    if (quoted && starts(i, U"[!")) {
        std::size_t close = std::u32string_view(c).find(U']', i + 2);
        if (close != std::u32string_view::npos) {
            i = close + 1;
            if (i < n && (c[i] == U'+' || c[i] == U'-')) ++i;
            while (i < n && c[i] == U' ') ++i;
            return i;
        }
    } else if (starts(i, U"[^")) {
        std::size_t close = std::u32string_view(c).find(U"]:", i + 2);
        if (close != std::u32string_view::npos) {
            i = close + 2;
            while (i < n && c[i] == U' ') ++i;
            return i;
        }
    }
    std::size_t hashes = 0;
    while (i + hashes < n && c[i + hashes] == U'#') ++hashes;
    if (hashes >= 1 && hashes <= 6 && i + hashes < n && c[i + hashes] == U' ')
        return i + hashes + 1;
    if (hashes > 0) return i;

    std::size_t m = 0;
    if (i < n && (c[i] == U'-' || c[i] == U'*' || c[i] == U'+')) {
        m = 1;
    } else {
        std::size_t d = 0;
        while (i + d < n && c[i + d] >= U'0' && c[i + d] <= U'9') ++d;
        if (d > 0 && i + d < n && (c[i + d] == U'.' || c[i + d] == U')')) m = d + 1;
    }
    if (m == 0 || i + m >= n || c[i + m] != U' ') return i;
    i += m + 1;
    for (std::u32string_view box : {U"[ ] ", U"[x] ", U"[X] "}) {
        if (starts(i, box)) i += 4;
    }
    return i;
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
