#include "editor/scroll/minimap.h"

#include <algorithm>
#include <cstring>
#include <cmath>

#include "core/document/edit_text.h"
#include "core/markdown/embeds.h"
#include "core/markdown/parsed_line.h"
#include "core/text/rope.h"
#include "editor/layout/line_figures.h"
#include "editor/scroll/scrollbar.h"
#include "ui/kit/paint/shapes.h"

namespace tavrik {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

struct EmbedSource {
    std::string source;
    std::optional<float> width;
};

std::optional<EmbedSource> picture_of_line(std::string_view text) {
    if (auto p = parse_embed_line(text)) return EmbedSource{p->path, p->width};
    if (auto i = parse_image_link(trimmed(text))) return EmbedSource{i->destination, i->width};
    return std::nullopt;
}

// Chars (line breaks excluded) and leading tabs and spaces, counted as scalar values.
std::pair<std::size_t, std::size_t> counts(std::string_view text) {
    std::size_t chars = 0, indent = 0;
    bool leading = true;
    for (unsigned char c : text) {
        if (c == '\n' || c == '\r') continue;
        if ((c & 0xC0) == 0x80) continue;
        ++chars;
        if (leading && (c == ' ' || c == '\t')) ++indent;
        else leading = false;
    }
    return {chars, indent};
}

}  // namespace

float minimap_picture_height(float font_size, float line_width, std::optional<float> width_option,
                             float natural_width, float natural_height) {
    if (!(natural_width > 0.0f)) return minimap_line_height;
    const float shown_w = std::min(width_option.value_or(natural_width), line_width);
    const float shown_h = shown_w / natural_width * natural_height;
    return std::max(minimap_line_height / std::max(font_size * 1.45f, 1.0f) * shown_h, minimap_line_height);
}

std::uint64_t minimap_picture_generation(const note_layout::PictureSource* pictures) {
    return pictures ? pictures->picture_generation() : 0;
}

bool minimap_table_stale(const MinimapTable& t, std::size_t line_count, std::uint64_t edit_version,
                         std::uint64_t picture_generation) {
    return !t.valid || t.edit_version != edit_version || t.picture_generation != picture_generation ||
           t.tops.size() != line_count + 1 || t.pictures.size() != line_count;
}

MinimapTable build_minimap_table(const Rope& rope, const std::vector<ParsedLine>& lines,
                                 note_layout::PictureSource* pictures, float font_size, float line_width,
                                 std::uint64_t edit_version) {
    MinimapTable t;
    const std::size_t n = rope.len_lines();
    t.tops.reserve(n + 1);
    t.pictures.resize(n);
    // One pass over the rope's chunks marks the lines that may be an embed ("!" first after
    // blanks); only those are read as text.
    std::vector<char> maybe_embed(n, 0);
    if (pictures) {
        std::size_t line = 0;
        bool at_start = true;
        rope.for_each_chunk([&](std::string_view c) {
            std::size_t i = 0;
            while (i < c.size()) {
                if (at_start) {
                    while (i < c.size() && (c[i] == ' ' || c[i] == '\t')) ++i;
                    if (i == c.size()) break;
                    if (c[i] == '!' && line < n) maybe_embed[line] = 1;
                    at_start = false;
                }
                const void* nl = std::memchr(c.data() + i, '\n', c.size() - i);
                if (!nl) break;
                i = static_cast<std::size_t>(static_cast<const char*>(nl) - c.data()) + 1;
                ++line;
                at_start = true;
            }
            return true;
        });
    }
    float top = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        t.tops.push_back(top);
        float h = minimap_line_height;
        if (maybe_embed[i] && i < lines.size() && lines[i].kind == LineKind::Plain) {
            if (auto embed = picture_of_line(line_text(rope, LineIdx{i}))) {
                auto known = pictures->known_picture_size(embed->source);
                if (known && known->width > 0.0f) {
                    h = minimap_picture_height(font_size, line_width, embed->width, known->width, known->height);
                    t.pictures[i] = {true, known->colour};
                }
            }
        }
        top += h;
    }
    t.tops.push_back(top);
    t.valid = true;
    t.edit_version = edit_version;
    t.picture_generation = minimap_picture_generation(pictures);
    return t;
}

std::pair<std::size_t, std::size_t> minimap_lines_between(const MinimapTable& t, float from, float to) {
    const std::size_t n = t.line_count();
    if (n == 0 || t.tops.size() != n + 1) return {0, 0};
    // The first line whose bottom lies after `from`, up to the first whose top reaches `to`.
    auto first = std::upper_bound(t.tops.begin() + 1, t.tops.end(), from);
    auto end = std::lower_bound(t.tops.begin(), t.tops.begin() + static_cast<std::ptrdiff_t>(n), to);
    const auto a = static_cast<std::size_t>(first - (t.tops.begin() + 1));
    const auto b = static_cast<std::size_t>(end - t.tops.begin());
    return {std::min(a, n), std::max(std::min(b, n), std::min(a, n))};
}

MinimapView minimap_view(const MinimapTable& t, const VisibleSpan& s, float track_height) {
    MinimapView v;
    v.total = t.total();
    const std::size_t n = t.line_count();
    if (n == 0 || t.tops.size() != n + 1) return v;
    const auto lerp_line = [&](std::size_t line, float f) {
        line = std::min(line, n - 1);
        return std::lerp(t.tops[line], t.tops[line + 1], std::clamp(f, 0.0f, 1.0f));
    };
    v.window_top = lerp_line(s.first_line, s.first_hidden);
    v.window_bottom = lerp_line(s.last_line, s.last_above_bottom);
    v.window_height = std::max(v.window_bottom - v.window_top, 1.0f);
    if (v.total > track_height)
        v.offset = (v.total - track_height) *
                   std::clamp(v.window_top / std::max(v.total - v.window_height, 1.0f), 0.0f, 1.0f);
    return v;
}

float minimap_grab(const MinimapView& v, float track_top, float pointer_y) {
    const float top = track_top + v.window_top - v.offset;
    if (pointer_y >= top && pointer_y <= top + v.window_height) return pointer_y - top;
    return v.window_height * 0.5f;
}

std::optional<MinimapTarget> minimap_drag_target(const MinimapTable& t, const MinimapView& v,
                                                 float track_top, float track_height, float pointer_y,
                                                 float grab) {
    const std::size_t n = t.line_count();
    if (!t.valid || n == 0 || t.tops.size() != n + 1) return std::nullopt;
    const float range = v.total <= track_height ? v.total - v.window_height : track_height - v.window_height;
    const float fraction = range > 0.0f ? std::clamp((pointer_y - grab - track_top) / range, 0.0f, 1.0f) : 0.0f;
    const float target = fraction * std::max(v.total - v.window_height, 0.0f);
    auto it = std::upper_bound(t.tops.begin(), t.tops.begin() + static_cast<std::ptrdiff_t>(n), target);
    std::size_t line = it == t.tops.begin() ? 0 : static_cast<std::size_t>(it - t.tops.begin()) - 1;
    line = std::min(line, n - 1);
    const float within =
        std::clamp((target - t.tops[line]) / std::max(t.height(line), 1.0f / 8388608.0f), 0.0f, 1.0f);
    return MinimapTarget{line, within};
}

MinimapShow minimap_show(bool setting_on, bool minimap_hovered, bool scrollbar_hovered, bool dragging,
                         double now, double last_scroll) {
    MinimapShow s;
    if (!setting_on) return s;
    const double elapsed = now - last_scroll;
    const bool lingering = elapsed < minimap_linger;
    s.want = minimap_hovered || scrollbar_hovered || dragging || lingering;
    if (lingering && !(minimap_hovered || scrollbar_hovered || dragging))
        s.repaint_after = minimap_linger - elapsed + 0.01;
    return s;
}

std::optional<MinimapBar> minimap_text_bar(std::string_view text, std::uint8_t kind, std::uint8_t align,
                                           float right, float y, const Theme& theme) {
    const auto [chars, indent] = counts(text);
    if (chars == indent) return std::nullopt;
    const float left_edge = right - 100.0f, right_edge = right - 18.0f;
    float start = left_edge + 1.1f * static_cast<float>(indent);
    const float length = std::min(1.1f * static_cast<float>(chars - indent), right_edge - start);
    if (!(length > 0.0f)) return std::nullopt;
    if (align == 3) start = right_edge - length;
    else if (align == 2) start = (left_edge + right_edge) * 0.5f - length * 0.5f;
    const bool heading = kind == static_cast<std::uint8_t>(LineKind::Heading);
    const float thick = heading ? 2.4f : 1.6f;
    const float top = y + (minimap_line_height - thick) * 0.5f;
    Color32 c;
    switch (kind) {
        case 1: c = theme.accent; break;
        case 5:
        case 6: c = theme.code_text.scaled(0.7f); break;
        case 2: c = theme.text_muted.scaled(0.6f); break;
        case 7: c = theme.text_faint.scaled(0.6f); break;
        default: c = theme.text_muted.scaled(0.55f); break;
    }
    return MinimapBar{ImRect(start, top, start + length, top + thick), c};
}

namespace {

// A line's text as far as its bar can show it: a bar is at most some 75 characters past the
// indent, so 4 KiB (1,024 characters or more) of a longer line give the same bar.
std::string bar_text(const Rope& rope, LineIdx line) {
    constexpr std::size_t kBarBytes = 4096;
    const std::size_t start = rope.line_to_byte(line).value;
    const std::size_t end =
        line.value + 1 < rope.len_lines() ? rope.line_to_byte(LineIdx(line.value + 1)).value : rope.len_bytes().value;
    if (end - start <= kBarBytes) return line_text(rope, line);
    return rope.slice(rope.byte_to_char(ByteIdx(start)), rope.byte_to_char(ByteIdx(start + kBarBytes)));
}

}  // namespace

void paint_minimap(ImDrawList* dl, const ImRect& e, const MinimapTable& t, const MinimapView& v,
                   bool window_shown, const Rope& rope, const std::vector<ParsedLine>& lines,
                   const Theme& theme, float opacity) {
    if (!(opacity > 0.0f)) return;
    const std::size_t n = t.line_count();
    if (!t.valid || t.tops.size() != n + 1 || n != rope.len_lines()) return;
    const float R = e.Max.x, T = e.Min.y, B = e.Max.y;
    const float H = B - T;
    fill_rect(dl, minimap_strip(e), {}, theme.bg.scaled(opacity));
    fill_rect(dl, ImRect(R - 108.0f, T, R - 107.0f, B), {}, theme.border.scaled(opacity));
    const auto [first, end] = minimap_lines_between(t, v.offset, v.offset + H);
    for (std::size_t i = first; i < end; ++i) {
        const float y = T + t.tops[i] - v.offset;
        const float h = t.height(i);
        if (t.pictures[i].picture && h > 3.5f) {
            const Color32 c = t.pictures[i].colour.value_or(theme.text_muted).scaled(0.38f * opacity);
            fill_rect(dl, ImRect(R - 100.0f, y + 1.0f, R - 18.0f, y + h - 1.0f), CornerRadii::same(1.0f), c);
            continue;
        }
        const std::uint8_t kind = i < lines.size() ? static_cast<std::uint8_t>(lines[i].kind) : 0;
        const std::uint8_t align = i < lines.size() ? lines[i].align : 0;
        if (auto bar = minimap_text_bar(bar_text(rope, LineIdx{i}), kind, align, R, y, theme))
            fill_rect(dl, bar->rect, {}, bar->colour.scaled(opacity));
    }
    if (window_shown) {
        const float top = T + v.window_top - v.offset;
        const ImRect w(R - 107.0f, top, R - 13.0f, std::max(T + v.window_bottom - v.offset, top + 6.0f));
        fill_rect(dl, w, CornerRadii::same(3.0f), theme.text.scaled(0.07f * opacity));
        stroke_rect_inside(dl, w, CornerRadii::same(3.0f), 1.0f, theme.border.scaled(opacity));
    }
}

}  // namespace tavrik
