#include "core/document/text_color.h"

#include <algorithm>

#include "core/document/color_spans.h"
#include "core/document/document.h"
#include "core/document/edit_text.h"
#include "core/document/format_segments.h"
#include "core/document/replacement.h"
#include "shared/utf8.h"
#include "core/markdown/parse.h"
#include "core/markdown/style_tags.h"
#include "core/markdown/unicode_text.h"

namespace tavrik {

namespace {

constexpr std::string_view kClose = "</span>";

using ByteRange = std::pair<std::size_t, std::size_t>;

}  // namespace

bool is_acceptable_color_name(std::string_view name) {
    if (name.empty()) return false;
    if (name[0] == '#') {
        std::string_view hex = name.substr(1);
        std::size_t n = hex.size();
        if (n != 3 && n != 4 && n != 6 && n != 8) return false;
        return std::all_of(hex.begin(), hex.end(),
                           [](char c) { return mdtext::is_ascii_hex_digit(c); });
    }
    return std::all_of(name.begin(), name.end(), [](char c) { return mdtext::is_ascii_alpha(c); });
}

std::string color_open_tag(std::string_view color) {
    return "<span style=\"color: " + std::string(color) + "\">";
}

ColorLineKind color_line_kind(const ParsedLine* parsed, std::string_view text) {
    std::string_view trimmed = mdtext::trim_white_start(text);
    if (!parsed) {
        if (trimmed.starts_with("|"))
            return is_table_delimiter_row(text) ? ColorLineKind::Skip : ColorLineKind::TableRow;
        return ColorLineKind::Text;
    }
    auto kind = static_cast<std::uint8_t>(parsed->kind);
    if (kind == 4 || kind == 5 || kind == 6 || kind == 7 || kind == 9) return ColorLineKind::Skip;
    if (kind == 8)
        return is_table_delimiter_row(text) ? ColorLineKind::Skip : ColorLineKind::TableRow;
    auto role = static_cast<std::uint8_t>(parsed->role.code);
    if (role == 17) return ColorLineKind::Skip;
    if (is_colon_block_role(role))
        return trimmed.starts_with(":::") ? ColorLineKind::Skip : ColorLineKind::Text;
    return ColorLineKind::Text;
}

std::string text_without_ranges(std::string_view text, const std::vector<ByteRange>& removals,
                                std::size_t from, std::size_t to) {
    std::vector<ByteRange> kept;
    for (const auto& r : removals) {
        if (r.first >= from && r.second <= to) kept.push_back(r);
    }
    std::sort(kept.begin(), kept.end());
    std::string out;
    std::size_t at = from;
    for (const auto& r : kept) {
        if (r.first > at) out.append(text.substr(at, r.first - at));
        at = std::max(at, r.second);
    }
    if (to > at) out.append(text.substr(at, to - at));
    return out;
}

RecoloredText recolor_range(std::string_view text, std::size_t from, std::size_t to,
                            const std::optional<std::string>& color) {
    auto pairs = find_style_tags(text);
    std::size_t m =
        utf8_byte_of_char(text, std::min(markup_prefix_chars(text), utf8_char_count(text)));
    auto strictly_inside = [&](std::size_t at, const TagRange& r) {
        return r.start < at && at < r.end;
    };
    for (const auto& p : pairs) {
        if (strictly_inside(from, p.open)) from = p.open.start;
        if (strictly_inside(from, p.close)) from = p.close.start;
    }
    std::size_t v = std::min(text.size(), std::max(from, m));
    for (const auto& p : pairs) {
        if (strictly_inside(to, p.open)) to = p.open.end;
        if (strictly_inside(to, p.close)) to = p.close.end;
    }
    std::size_t w = std::min(text.size(), std::max(to, v));

    std::vector<std::string> closing, reopening;
    std::vector<ByteRange> marked;
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
        if (it->close.end <= v || it->open.start >= w) continue;
        if (it->open.start < v && it->open.end <= v)
            closing.emplace_back(text.substr(it->close.start, it->close.end - it->close.start));
        else
            marked.emplace_back(it->open.start, it->open.end);
        if (it->close.start > w)
            reopening.emplace_back(text.substr(it->open.start, it->open.end - it->open.start));
        else
            marked.emplace_back(it->close.start, it->close.end);
    }
    std::reverse(reopening.begin(), reopening.end());
    std::string middle = text_without_ranges(text, marked, v, w);
    RecoloredText out;
    out.text = text_without_ranges(text, marked, 0, v);
    for (const auto& c : closing) out.text += c;
    if (color && !is_blank_text(middle)) {
        out.text += color_open_tag(*color);
        out.content_from = out.text.size();
        out.text += middle;
        out.content_to = out.text.size();
        out.text += kClose;
    } else {
        out.content_from = out.text.size();
        out.text += middle;
        out.content_to = out.text.size();
    }
    for (const auto& r : reopening) out.text += r;
    out.text += text_without_ranges(text, marked, w, text.size());
    return out;
}

namespace {

struct ColorChange {
    TextChange change;
    std::size_t sel_from, sel_to;  // characters of the replacement
};

std::optional<ColorChange> one_line_rewrite(const Document& doc, LineIdx line, ColorLineKind kind,
                                            CharIdx from, CharIdx to,
                                            const std::optional<std::string>& color) {
    if (kind == ColorLineKind::Skip) return std::nullopt;
    const Rope& rope = doc.rope();
    CharIdx ls = doc.line_start(line);
    CharIdx content_end = doc.line_content_end(line);
    CharIdx end = std::min(to, std::max(from, content_end));
    std::string text = rope.line(line);
    std::string content = line_text(rope, line);
    auto at = [&](std::size_t b) { return ls + chars_in_bytes(text, b); };
    if (end <= content_end) {
        auto pairs = find_style_tags(text);
        for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
            if (!(at(it->open.end) <= from && end <= at(it->close.start))) continue;
            CharIdx cs = at(it->open.end);
            std::string inner = text.substr(it->open.end, it->close.start - it->open.end);
            std::size_t off_a = from - cs, off_b = end - cs;
            TextChange change{"", at(it->open.start), at(it->close.end)};
            if (color) {
                std::string open = color_open_tag(*color);
                change.text = open + inner + std::string(kClose);
                std::size_t k = utf8_char_count(open);
                return ColorChange{std::move(change), k + off_a, k + off_b};
            }
            change.text = inner;
            return ColorChange{std::move(change), off_a, off_b};
        }
    }
    if (from == end) {
        if (!color) return std::nullopt;
        std::string open = color_open_tag(*color);
        std::size_t k = utf8_char_count(open);
        return ColorChange{TextChange{open + std::string(kClose), from, from}, k, k};
    }
    std::size_t a = utf8_byte_of_char(content, from - ls);
    std::size_t b = utf8_byte_of_char(content, end - ls);
    RecoloredText r = recolor_range(content, a, b, color);
    if (r.text == content) return std::nullopt;
    std::u32string c = to_u32(content), n = to_u32(r.text);
    std::size_t max_p = chars_in_bytes(r.text, r.content_from);
    std::size_t p = 0;
    while (p < c.size() && p < n.size() && p < max_p && c[p] == n[p]) ++p;
    std::size_t max_s = std::min(c.size() - p, n.size() - chars_in_bytes(r.text, r.content_to));
    std::size_t s = 0;
    while (s < max_s && c[c.size() - 1 - s] == n[n.size() - 1 - s]) ++s;
    TextChange change{to_utf8(std::u32string_view(n).substr(p, n.size() - s - p)), ls + p,
                      ls + (c.size() - s)};
    return ColorChange{std::move(change), chars_in_bytes(r.text, r.content_from) - p,
                       chars_in_bytes(r.text, r.content_to) - p};
}

ColorChange line_by_line_rewrite(const Document& doc, const ParsedLines& parse, LineIdx first,
                                 LineIdx last, CharIdx from, CharIdx to,
                                 const std::optional<std::string>& color) {
    const Rope& rope = doc.rope();
    std::string out;
    for (LineIdx l = first; l <= last; ++l) {
        std::string full = rope.line(l);
        std::string content = line_text(rope, l);
        CharIdx ls = doc.line_start(l);
        std::size_t a =
            l == first ? utf8_byte_of_char(content, std::min(from - ls, utf8_char_count(content)))
                       : 0;
        std::size_t b =
            l == last ? utf8_byte_of_char(content, std::min(to - ls, utf8_char_count(content)))
                      : content.size();
        const ParsedLine* rec = l.value < parse.size() ? &parse[l.value] : nullptr;
        switch (color_line_kind(rec, content)) {
            case ColorLineKind::Skip:
                out += content;
                break;
            case ColorLineKind::Text:
                out += recolor_range(content, a, b, color).text;
                break;
            case ColorLineKind::TableRow: {
                std::size_t cursor = 0;
                for (const CellSpan& cell : split_table_row(content)) {
                    out.append(content, cursor, cell.content_start - cursor);
                    std::size_t lo = std::max(cell.content_start, a);
                    std::size_t hi = std::min(cell.content_end, b);
                    std::string_view cell_text = std::string_view(content).substr(
                        cell.content_start, cell.content_end - cell.content_start);
                    if (lo < hi)
                        out += recolor_range(cell_text, lo - cell.content_start,
                                             hi - cell.content_start, color)
                                   .text;
                    else
                        out += cell_text;
                    cursor = cell.content_end;
                }
                out.append(content, cursor);
                break;
            }
        }
        if (l != last) out.append(full, content.size());
    }
    std::size_t chars = utf8_char_count(out);
    return ColorChange{
        TextChange{std::move(out), doc.line_start(first), doc.line_content_end(last)}, 0, chars};
}

}  // namespace

void Document::set_text_color(std::optional<std::string_view> color_name) {
    if (color_name && !is_acceptable_color_name(*color_name)) return;
    std::optional<std::string> color;
    if (color_name) color = std::string(*color_name);
    std::string whole = rope_.to_string();
    ParsedLines parse = parse_markdown(whole, default_parse_options());

    std::vector<TextChange> changes;
    std::vector<std::optional<Selection>> planned(selections_.size());
    std::ptrdiff_t delta = 0;
    for (std::size_t i = 0; i < selections_.size(); ++i) {
        CharIdx from = selections_[i].start(), to = selections_[i].end();
        LineIdx first = rope_.char_to_line(from), last = rope_.char_to_line(to);
        if (last > first && to == line_start(last)) --last;
        std::string text = line_text(rope_, first);
        const ParsedLine* rec = first.value < parse.size() ? &parse[first.value] : nullptr;
        ColorLineKind kind = color_line_kind(rec, text);
        bool crosses_cell =
            kind == ColorLineKind::TableRow && rope_.slice(from, to).find('|') != std::string::npos;
        std::optional<ColorChange> result =
            last > first || crosses_cell ? std::optional<ColorChange>(line_by_line_rewrite(
                                               *this, parse, first, last, from, to, color))
                                         : one_line_rewrite(*this, first, kind, from, to, color);
        if (!result) continue;
        if (!changes.empty() && result->change.from < changes.back().to) continue;
        CharIdx base(static_cast<std::size_t>(
            static_cast<std::ptrdiff_t>(result->change.from.value) + delta));
        planned[i] = Selection{base + result->sel_from, base + result->sel_to, std::nullopt};
        delta += change_shift(result->change);
        changes.push_back(std::move(result->change));
    }
    commit_planned(*this, std::move(changes), planned, StepKind::other);
}

}  // namespace tavrik
