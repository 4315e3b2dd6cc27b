#include "ui/kit/widgets/markdown_view.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <string>

#include "core/markdown/columns.h"
#include "core/markdown/parse.h"
#include "ui/kit/fonts/font_registry.h"
#include "ui/kit/text/galley_paint.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/markdown_lines.h"

namespace tavrik {

namespace {

constexpr std::size_t kCacheEntries = 16;
constexpr std::size_t kMaxChars = 20000;
constexpr std::size_t kMaxLines = 500;

struct ParsedText {
    std::uint64_t hash = 0;
    std::size_t length = 0;
    std::string text;  // cut to the first kMaxChars characters
    std::vector<ParsedLine> lines;
    std::vector<BlockGroup> groups;
};

struct ParsedTextCache {
    std::deque<std::shared_ptr<const ParsedText>> entries;
    std::size_t misses = 0;
};

ParsedTextCache& parsed_text_cache() {
    thread_local ParsedTextCache cache;
    return cache;
}

std::uint64_t hash_text(std::string_view text) {
    // FNV-1a, 64 bits.
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::size_t byte_of_char(std::string_view text, std::size_t chars) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (seen == chars) return i;
            ++seen;
        }
    }
    return text.size();
}

std::shared_ptr<const ParsedText> parsed(std::string_view text) {
    ParsedTextCache& cache = parsed_text_cache();
    const std::uint64_t h = hash_text(text);
    for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it) {
        if ((*it)->hash == h && (*it)->length == text.size()) {
            auto entry = *it;
            cache.entries.erase(it);
            cache.entries.push_back(entry);
            return entry;
        }
    }
    ++cache.misses;
    auto entry = std::make_shared<ParsedText>();
    entry->hash = h;
    entry->length = text.size();
    entry->text = std::string(text.substr(0, byte_of_char(text, kMaxChars)));
    entry->lines = parse_markdown(entry->text, default_parse_options());
    entry->groups = pair_block_markers(entry->lines);
    cache.entries.push_back(entry);
    if (cache.entries.size() > kCacheEntries) cache.entries.pop_front();
    return entry;
}

bool is_blank_text(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
    });
}

bool on_boundary(std::string_view s, std::size_t at) {
    return at == s.size() || (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) != 0x80);
}

std::vector<float> shares_of(const BlockGroup& group) {
    ColumnBlock block;
    for (const BlockItem& item : group.items)
        block.columns.push_back(ColumnEntry{static_cast<std::size_t>(item.first),
                                            static_cast<std::size_t>(item.end), item.width});
    return column_shares(block);
}

// Runs the content with the region's right edge moved to `right`.
template <typename F>
void with_right_edge(float right, F&& content) {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    const float work = w->WorkRect.Max.x, region = w->ContentRegionRect.Max.x;
    w->WorkRect.Max.x = right;
    w->ContentRegionRect.Max.x = right;
    content();
    w->WorkRect.Max.x = work;
    w->ContentRegionRect.Max.x = region;
}

void draw_columns(const KitContext& kit, std::span<const ParsedLine> lines,
                  std::span<const std::string_view> texts, std::span<const BlockGroup> groups,
                  const BlockGroup& group) {
    const Theme& t = kit.theme;
    const std::vector<float> shares = shares_of(group);
    const std::size_t n = group.items.size();
    const float w = available_width();
    const float usable = w - 24.0f * static_cast<float>(n > 0 ? n - 1 : 0);
    auto trimmed_range = [&](const BlockItem& item) {
        std::size_t a = static_cast<std::size_t>(item.first), b = static_cast<std::size_t>(item.end);
        b = std::min(b, texts.size());
        while (a < b && is_blank_text(texts[a])) ++a;
        while (b > a && is_blank_text(texts[b - 1])) --b;
        return std::pair{a, b};
    };
    const bool stacked = std::any_of(shares.begin(), shares.end(), [&](float s) { return s * usable < 140.0f; });
    if (stacked) {
        for (std::size_t c = 0; c < n; ++c) {
            if (c > 0) {
                Response row = allocate_hover(w, 13.0f);
                const float y = row.rect.GetCenter().y;
                line(region_painter(), {row.rect.Min.x, y}, {row.rect.Max.x, y}, 1.0f, t.border);
            }
            auto [a, b] = trimmed_range(group.items[c]);
            render_markdown_lines(kit, lines, texts, groups, a, b - a);
        }
        return;
    }
    const ImVec2 top = ImGui::GetCursorScreenPos();
    float x = top.x, tallest = 0.0f;
    std::vector<float> gaps;
    for (std::size_t c = 0; c < n; ++c) {
        const float cw = c < shares.size() ? shares[c] * usable : 0.0f;
        ImGui::SetCursorScreenPos(ImVec2(x, top.y));
        ImGui::BeginGroup();
        with_right_edge(x + cw, [&] {
            auto [a, b] = trimmed_range(group.items[c]);
            render_markdown_lines(kit, lines, texts, groups, a, b - a);
        });
        ImGui::EndGroup();
        tallest = std::max(tallest, std::min(ImGui::GetItemRectMax().y - top.y, 100000.0f));
        x += cw;
        if (c + 1 < n) {
            gaps.push_back(std::trunc(x + 12.0f) + 0.5f);
            x += 24.0f;
        }
    }
    for (float gx : gaps) line(region_painter(), {gx, top.y}, {gx, top.y + tallest}, 1.0f, t.border);
    ImGui::SetCursorScreenPos(top);
    allocate_rect(w, tallest);
}

void markdown_text_line(const KitContext& kit, const ParsedLine& pl, std::string_view text) {
    const Theme& t = kit.theme;
    const std::uint8_t code = static_cast<std::uint8_t>(pl.role.code);
    const bool heading = pl.kind == LineKind::Heading || code == 8;
    const int level = pl.kind == LineKind::Heading ? pl.level : pl.role.arg;
    const bool quote = pl.kind == LineKind::Quote;
    const float size = heading ? heading_size(level) : 14.0f;
    const TaskState task = task_state(text);
    const bool done = task == TaskState::Done;

    // Runs, with any stretch no run covers taken as plain text.
    std::vector<StyleRun> runs;
    std::size_t at = 0;
    for (const StyleRun& r : pl.runs) {
        if (r.start < at || r.end < r.start || r.end > text.size() || !on_boundary(text, r.start) ||
            !on_boundary(text, r.end))
            continue;
        if (r.start > at) runs.push_back({at, r.start, 0});
        runs.push_back(r);
        at = r.end;
    }
    if (at < text.size()) runs.push_back({at, text.size(), 0});

    std::vector<TextSpan> spans;
    std::optional<ListMarker> marker;
    for (const StyleRun& r : runs) {
        const std::string_view piece = text.substr(r.start, r.end - r.start);
        if (r.mask & MARKER) {
            // The marker's indent counts the line's white space before it, whichever run holds it.
            const std::size_t lead = text.find_first_not_of(" \t");
            marker = list_marker(text.substr(0, r.end));
            marker->indent = 8.0f * static_cast<float>(lead == std::string_view::npos ? 0 : std::min(lead, r.end));
            spans.clear();  // only white space comes before a marker
            continue;
        }
        if (r.mask & SYNTAX) continue;
        if (task != TaskState::None && (piece == "[ ]" || piece == "[x]" || piece == "[X]")) continue;
        TextSpan s;
        s.text = piece;
        if (done)
            s.color = t.text_faint;
        else if (r.mask & TAG)
            s.color = t.tag;
        else if (r.mask & (LINK | URL | WIKILINK))
            s.color = t.link;
        else if (r.mask & CODE)
            s.color = t.code_text;
        else
            s.color = heading ? t.heading : (quote ? t.text_muted : t.text);
        s.weight = heading ? 650.0f : ((r.mask & STRONG) ? 650.0f : 420.0f);
        if (r.mask & CODE) {
            s.background = t.code_bg;
            s.monospace = true;
        } else if (r.mask & HIGHLIGHT) {
            s.background = t.highlight_bg;
        }
        s.strike = (r.mask & STRIKE) || done;
        s.italic = (r.mask & EMPHASIS) != 0;
        spans.push_back(s);
    }
    const bool list_item = pl.kind == LineKind::ListItem || marker.has_value() || task != TaskState::None;
    const float indent = marker ? marker->indent : 0.0f;
    const float inset = indent + (list_item ? 20.0f : 0.0f) + (quote ? 14.0f : 0.0f);
    const float w = available_width();
    GalleyPtr galley = text_galley(kit, spans, unlimited_rows, size, w - inset);
    const float pad = heading ? 8.0f : 1.0f;
    const ImRect row = allocate_rect(w, height_of(galley) + 3.0f + pad);
    const float text_top = row.Min.y + pad;
    ImDrawList* dl = region_painter();
    float left = row.Min.x;
    if (quote) {
        fill(dl, ImRect(row.Min.x, row.Min.y, row.Min.x + 3.0f, row.Max.y), 1.0f, t.quote_bar);
        left += 14.0f;
    }
    if (task != TaskState::None) {
        const float cy = text_top + 0.62f * size;
        const ImRect box(left + indent + 1.0f, cy - 6.0f, left + indent + 13.0f, cy + 6.0f);
        outline(dl, box, 3.0f, 1.2f, done ? t.accent : t.text_faint);
        if (done) {
            ImRect inner = box;
            inner.Expand(-1.0f);
            kit_icon(t, dl, kit_icons::check, inner, t.accent);
        }
    } else if (marker) {
        GalleyPtr m = face_text(kit, marker->text, size, 420.0f, t.text_muted, 40.0f);
        draw_text(dl, m, {left + indent, text_top}, t.text_muted);
    }
    paint_galley_at(dl, galley, {row.Min.x + inset, text_top}, t.text);
}

}  // namespace

std::size_t parsed_text_cache_size() { return parsed_text_cache().entries.size(); }
std::size_t parsed_text_cache_misses() { return parsed_text_cache().misses; }

void paint_galley_at(ImDrawList* painter, const GalleyPtr& galley, ImVec2 pos, Color32 color) {
    if (galley) paint_galley(painter, pos, galley, color);
}

void code_block_view(const KitContext& kit, std::span<const std::string_view> code_lines) {
    const Theme& t = kit.theme;
    std::string joined;
    for (std::size_t i = 0; i < code_lines.size(); ++i) {
        if (i > 0) joined += '\n';
        joined += code_lines[i];
    }
    const float w = available_width();
    TextSpan span{.text = joined, .color = t.code_text, .weight = 420.0f, .monospace = true};
    GalleyPtr g = text_galley(kit, std::span<const TextSpan>(&span, 1), unlimited_rows, 12.5f, w - 20.0f);
    const ImRect rect = allocate_rect(w, height_of(g) + 16.0f);
    ImDrawList* dl = region_painter();
    fill(dl, rect, 6.0f, t.code_bg);
    paint_galley_at(dl, g, {rect.Min.x + 10.0f, rect.Min.y + 8.0f}, t.code_text);
    ImGui::Dummy(ImVec2(0, 4));
}

void render_markdown_lines(const KitContext& kit, std::span<const ParsedLine> lines,
                           std::span<const std::string_view> texts, std::span<const BlockGroup> groups,
                           std::size_t skip, std::size_t count) {
    const Theme& t = kit.theme;
    std::vector<std::string_view> code;
    auto flush = [&] {
        if (!code.empty()) code_block_view(kit, code);
        code.clear();
    };
    std::size_t resume = 0;
    const std::size_t end = std::min({skip + count, lines.size(), texts.size()});
    for (std::size_t i = skip; i < end; ++i) {
        if (i < resume) continue;
        std::string_view text = texts[i];
        if (text.ends_with('\r')) text.remove_suffix(1);
        const ParsedLine& pl = lines[i];
        const std::uint8_t role = static_cast<std::uint8_t>(pl.role.code);
        if (view_line(role) == ViewLine::Code) {
            code.push_back(text);
            continue;
        }
        flush();
        auto opens = std::find_if(groups.begin(), groups.end(),
                                  [&](const BlockGroup& g) { return g.open == i; });
        if (opens != groups.end()) {
            draw_columns(kit, lines, texts, groups, *opens);
            resume = static_cast<std::size_t>(opens->close) + 1;
            continue;
        }
        if (pl.kind == LineKind::SetextUnderline || view_line(role) == ViewLine::Hidden) continue;
        if (pl.kind == LineKind::Rule) {
            Response row = allocate_hover(available_width(), 13.0f);
            const float y = row.rect.GetCenter().y;
            line(region_painter(), {row.rect.Min.x, y}, {row.rect.Max.x, y}, 1.0f, t.border);
            continue;
        }
        if (is_blank_text(text)) {
            ImGui::Dummy(ImVec2(0, 6));
            continue;
        }
        markdown_text_line(kit, pl, text);
    }
    flush();
}

void markdown_view(const KitContext& kit, std::string_view text) {
    std::shared_ptr<const ParsedText> entry = parsed(text);
    std::vector<std::string_view> texts;
    std::string_view rest = entry->text;
    while (true) {
        const std::size_t nl = rest.find('\n');
        texts.push_back(rest.substr(0, nl));
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
    }
    render_markdown_lines(kit, entry->lines, texts, entry->groups, 0, std::min(texts.size(), kMaxLines));
}

}  // namespace tavrik
