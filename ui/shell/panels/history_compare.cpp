#include "ui/shell/panels/history_compare.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "ui/shell/panels/fixed_row_list.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/hover_card.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/list_builders.h"
#include "ui/kit/widgets/overlays.h"

namespace tavrik {

namespace {

constexpr float kRowHeight = 26.0f;
constexpr std::size_t kShortestFold = 4;

std::string_view without_line_end(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

bool blank_line(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// The lines of a version's text: split at each LF, a final LF starting no further line.
std::vector<std::string_view> text_lines(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t lf = text.find('\n', from);
        if (lf == std::string_view::npos) {
            out.push_back(text.substr(from));
            break;
        }
        out.push_back(text.substr(from, lf - from));
        from = lf + 1;
    }
    return out;
}

Response labelled_button(const KitContext& kit, float right, float centre_y, std::string_view id, Icon icon,
                         std::string_view label, std::string_view tip) {
    const float w = text_width(kit, label, 13.0f, 500.0f) + 50.0f;
    const ImRect rect(right - w, centre_y - 16.0f, right, centre_y + 16.0f);
    Response r = kit_button(kit, rect, make_id(id), icon, label, Tone::Plain);
    hover_tip(kit, r, tip);
    return r;
}

// Buttons at the right of the header, right to left; the left edge they leave.
float header_buttons(const KitContext& kit, const ImRect& card, float cy, const CompareData& data,
                     CompareAnswer& answer) {
    const ImRect close(card.Max.x - 56.0f, cy - 14.0f, card.Max.x - 28.0f, cy + 14.0f);
    Response c = icon_button(kit.theme, close, make_id("hc-close"), Icon(IconKind::Close));
    hover_tip(kit, c, "Close (Esc)");
    if (c.clicked) answer = CompareAnswer::Close;
    Response copy = labelled_button(kit, close.Min.x - 10.0f, cy, "hc-copy", Icon(IconKind::Copy), "Copy",
                                    "Copy this version's text");
    if (copy.clicked) answer = CompareAnswer::Copy;
    const float right = copy.rect.Min.x - 8.0f;
    if (!data.can_restore) return outline_tag(kit, "This is the note now", right, cy, 32.0f);
    Response restore = labelled_button(kit, right, cy, "hc-restore", Icon(IconKind::Reset), "Restore",
                                       "Bring the note back to this version; you can undo it");
    if (restore.clicked) answer = CompareAnswer::Restore;
    return restore.rect.Min.x;
}

void compare_heading(const KitContext& kit, float x, float cy, float width, const CompareData& data) {
    GalleyPtr title = face_text(kit, data.title, 18.0f, 660.0f, kit.theme.text, width);
    GalleyPtr subtitle = face_text(kit, data.subtitle, 12.5f, 450.0f, kit.theme.text_faint, width);
    const float total = height_of(title) + 2.0f + height_of(subtitle);
    ImDrawList* dl = region_painter();
    const float top = cy - total / 2;
    draw_text(dl, title, {x, top}, kit.theme.text);
    draw_text(dl, subtitle, {x, top + height_of(title) + 2.0f}, kit.theme.text_faint);
}

struct QuietText {
    IconKind icon;
    std::string_view title;
    std::string_view description;
};

QuietText quiet_text(QuietChange quiet) {
    switch (quiet) {
    case QuietChange::Made:
        return {IconKind::File, "The note was made",
                "This is the first version kept, before any text was written in it."};
    case QuietChange::Properties:
        return {IconKind::Text, "Only its properties changed",
                "This version changed the properties the note fills in itself, such as its dates; its text stayed."};
    case QuietChange::BlankLines: break;
    }
    return {IconKind::Text, "Only blank lines changed", "This version added or took away empty lines, nothing else."};
}

void switch_mode(CompareMode& mode, OpenedRuns& opened, CompareMode to) {
    mode = to;
    opened.clear();
}

void diff_body(const KitContext& kit, const ImRect& body, Id id, const CompareData& data, CompareMode shown,
               CompareMode& mode, OpenedRuns& opened) {
    const bool any_change = std::any_of(data.lines.begin(), data.lines.end(),
                                        [](const DiffLine& l) { return l.kind != DiffLineKind::Unchanged; });
    if (!any_change) {
        const bool before = shown == CompareMode::AgainstBefore;
        const QuietText said = before ? quiet_text(data.quiet)
                                      : QuietText{IconKind::Clock, "Nothing's changed since then",
                                                  "This version is what the note says now."};
        const EmptyState state{.icon = Icon(said.icon),
                               .kit = kit,
                               .title = said.title,
                               .description = said.description,
                               .button_label = before ? "Compare with now" : "See what it changed"};
        if (empty_state_in(state, body))
            switch_mode(mode, opened, before ? CompareMode::AgainstNow : CompareMode::AgainstBefore);
        return;
    }
    const std::vector<CompareRow> rows = build_compare_rows(data.lines, opened);
    std::optional<std::size_t> open;
    fixed_row_list(id, body, rows.size(), kRowHeight, [&](std::size_t i, const ImRect& rect) {
        if (const auto* line = std::get_if<compare_row::Line>(&rows[i])) {
            diff_line_row(kit, region_painter(), rect, data.lines[line->index], line->old_number, line->new_number);
        } else {
            const auto& run = std::get<compare_row::Folded>(rows[i]);
            if (folded_run_row(kit, rect, id_with(make_id("hc-fold"), run.first), run.count)) open = run.first;
        }
    });
    if (open) opened.insert(*open);
}

void text_body(const KitContext& kit, const ImRect& body, Id id, const CompareData& data) {
    if (data.text.empty()) {
        empty_state_in(EmptyState{.icon = Icon(IconKind::File),
                                  .kit = kit,
                                  .title = "This version is empty",
                                  .description = "The note had no text then."},
                       body);
        return;
    }
    const std::vector<std::string_view> lines = text_lines(data.text);
    fixed_row_list(id, body, lines.size(), kRowHeight, [&](std::size_t i, const ImRect& rect) {
        version_text_row(kit, region_painter(), rect, i + 1, lines[i]);
    });
}

}  // namespace

std::vector<CompareRow> build_compare_rows(const std::vector<DiffLine>& lines, const OpenedRuns& opened) {
    const std::size_t n = lines.size();
    std::vector<bool> changed(n);
    for (std::size_t i = 0; i < n; ++i) changed[i] = lines[i].kind != DiffLineKind::Unchanged;
    // Lines within three of a change are shown; longer unchanged runs fold.
    const std::vector<bool> near = diff_context_lines(changed, 0, n);
    const auto near_change = [&](std::size_t i) { return near[i]; };
    std::vector<std::optional<std::size_t>> old_numbers(n), new_numbers(n);
    std::size_t old_counter = 0, new_counter = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (lines[i].kind != DiffLineKind::Added) old_numbers[i] = ++old_counter;
        if (lines[i].kind != DiffLineKind::Removed) new_numbers[i] = ++new_counter;
    }
    std::vector<CompareRow> rows;
    std::size_t i = 0;
    while (i < n) {
        if (near_change(i)) {
            rows.push_back(compare_row::Line{old_numbers[i], new_numbers[i], i});
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < n && !near_change(end)) ++end;
        if (end - i < kShortestFold || opened.contains(i)) {
            for (std::size_t k = i; k < end; ++k) rows.push_back(compare_row::Line{old_numbers[k], new_numbers[k], k});
        } else {
            rows.push_back(compare_row::Folded{i, end - i});
        }
        i = end;
    }
    return rows;
}

ImVec2 compare_window_size(ImVec2 screen) {
    const float w = std::min(std::max(std::min(screen.x * 0.86f, 1120.0f), 520.0f), screen.x - 24.0f);
    const float h = std::min(std::max(std::min(screen.y * 0.88f, 920.0f), 400.0f), screen.y - 24.0f);
    return {w, h};
}

CompareAnswer compare_window(const KitContext& kit, const CompareData& data, CompareMode& mode, OpenedRuns& opened) {
    if (consume_key_pressed(Key::Escape)) return CompareAnswer::Close;
    CompareAnswer answer = CompareAnswer::Nothing;
    if (modal_backdrop("history-compare-backdrop", kit.theme, Layer::Foreground, 0.92f)) answer = CompareAnswer::Close;
    const ImVec2 screen = gui().screen_size();
    const ImVec2 size = compare_window_size(screen);
    const ImRect card(ImVec2((screen.x - size.x) / 2, (screen.y - size.y) / 2),
                      ImVec2((screen.x + size.x) / 2, (screen.y + size.y) / 2));
    begin_front_window("##history-compare", card);
    history_compare_view(kit, card, data, mode, opened, answer);
    end_front_window();
    return answer;
}

void history_compare_view(const KitContext& kit, const ImRect& card, const CompareData& data, CompareMode& mode,
                          OpenedRuns& opened, CompareAnswer& answer) {
    const Theme& t = kit.theme;
    fill(region_painter(), card, 14.0f, t.bg);
    const float cy = card.Min.y + 40.0f;
    const float buttons_left = header_buttons(kit, card, cy, data, answer);

    const float x = card.Min.x + 28.0f;
    const ImRect before(x, cy - 14.0f, x + 28.0f, cy + 14.0f);
    const ImRect after(before.Max.x + 4.0f, before.Min.y, before.Max.x + 32.0f, before.Max.y);
    if (step_button(kit, before, Icon(IconKind::ArrowLeft), "The version before", data.has_before))
        answer = CompareAnswer::Before;
    if (step_button(kit, after, Icon(IconKind::ArrowRight), "The version after", data.has_after))
        answer = CompareAnswer::After;
    const float heading_x = after.Max.x + 14.0f;
    compare_heading(kit, heading_x, cy, std::max(buttons_left - 16.0f - heading_x, 60.0f), data);

    // The body shows the mode its lines were made for; a change shows from the next frame.
    const CompareMode shown = mode;
    static const std::array<std::string, 3> labels{"What it changed", "Changed since", "The version"};
    const float seg_w = std::min(460.0f, card.GetWidth() - 56.0f);
    const ImRect seg(x, card.Min.y + 84.0f, x + seg_w, card.Min.y + 116.0f);
    if (auto picked = segmented_choice(kit, seg, make_id("hc-mode"), labels, static_cast<std::size_t>(mode));
        picked && *picked != static_cast<std::size_t>(mode) && *picked < labels.size())
        switch_mode(mode, opened, static_cast<CompareMode>(*picked));

    outline(region_painter(), ImRect(card.Min.x + 28.0f, card.Min.y + 130.0f, card.Max.x - 28.0f, card.Max.y - 22.0f),
            10.0f, 1.0f, t.border);
    const ImRect body(card.Min.x + 32.0f, card.Min.y + 136.0f, card.Max.x - 32.0f, card.Max.y - 28.0f);
    const Id body_id = id_with(id_with(make_id("hc-body"), static_cast<std::uint64_t>(shown)), data.title);
    if (shown == CompareMode::Alone) {
        text_body(kit, body, body_id, data);
    } else {
        diff_body(kit, body, body_id, data, shown, mode, opened);
    }
}

void line_number_label(const KitContext& kit, ImDrawList* dl, std::optional<std::size_t> number, float right,
                       float centre_y) {
    if (!number) return;
    GalleyPtr g = face_text(kit, std::to_string(*number), 11.5f, 450.0f, kit.theme.text_faint, 48.0f);
    draw_text(dl, g, {right - width_of(g), centre_y - height_of(g) / 2}, kit.theme.text_faint);
}

void diff_line_row(const KitContext& kit, ImDrawList* dl, const ImRect& row, const DiffLine& line,
                   std::optional<std::size_t> old_number, std::optional<std::size_t> new_number) {
    const Theme& t = kit.theme;
    const float x = row.Min.x, w = row.GetWidth(), cy = row.GetCenter().y;
    const bool added = line.kind == DiffLineKind::Added;
    const bool removed = line.kind == DiffLineKind::Removed;
    if (added || removed) {
        const Color32 c = added ? t.added : t.removed;
        fill(dl, row, 6.0f, c.scaled(0.12f));
        fill(dl, ImRect(x, row.Min.y, x + 2.5f, row.Max.y), 1.0f, c);
        GalleyPtr sign = face_text(kit, added ? "+" : "\u2212", 13.0f, 650.0f, c, 20.0f);
        draw_text(dl, sign, {x + 98.0f, cy - height_of(sign) / 2}, c);
    }
    line_number_label(kit, dl, old_number, x + 44.0f, cy);
    line_number_label(kit, dl, new_number, x + 86.0f, cy);
    const Color32 ink = added ? t.text : t.text_muted;
    const std::string_view text = without_line_end(line.text);
    GalleyPtr g = face_text(kit, text, 13.5f, 420.0f, ink, std::max(w - 128.0f, 1.0f));
    draw_text(dl, g, {x + 116.0f, cy - height_of(g) / 2}, ink);
    if (removed && !blank_line(text))
        tavrik::line(dl, {x + 116.0f, cy}, {x + 116.0f + width_of(g), cy}, 1.0f, ink.scaled(0.8f));
}

bool folded_run_row(const KitContext& kit, const ImRect& row, Id id, std::size_t count) {
    const Theme& t = kit.theme;
    Response r = interact(row, id, Sense::clicks());
    const std::string label = fmt::format("{} unchanged lines", count);
    report_widget(r, {.role = AccessRole::Button, .label = label});
    ImDrawList* dl = region_painter();
    if (r.hovered) {
        fill(dl, row, 4.0f, t.hover.scaled(0.6f));
        gui().set_cursor(CursorIcon::PointingHand);
    }
    const Color32 ink = r.hovered ? t.text_muted : t.text_faint;
    GalleyPtr g = face_text(kit, label, 12.0f, 500.0f, ink, row.GetWidth());
    const ImVec2 c = row.GetCenter();
    const float left = c.x - width_of(g) / 2, right = c.x + width_of(g) / 2;
    draw_text(dl, g, {left, c.y - height_of(g) / 2}, ink);
    if (left - 12.0f > row.Min.x + 12.0f) line(dl, {row.Min.x + 12.0f, c.y}, {left - 12.0f, c.y}, 1.0f, t.border);
    if (right + 12.0f < row.Max.x - 12.0f) line(dl, {right + 12.0f, c.y}, {row.Max.x - 12.0f, c.y}, 1.0f, t.border);
    hover_tip(kit, r, "Show them");
    return r.clicked;
}

void version_text_row(const KitContext& kit, ImDrawList* dl, const ImRect& row, std::size_t number,
                      std::string_view text) {
    const float cy = row.GetCenter().y;
    line_number_label(kit, dl, number, row.Min.x + 44.0f, cy);
    GalleyPtr g = face_text(kit, without_line_end(text), 13.5f, 420.0f, kit.theme.text,
                            std::max(row.GetWidth() - 76.0f, 1.0f));
    draw_text(dl, g, {row.Min.x + 60.0f, cy - height_of(g) / 2}, kit.theme.text);
}

bool step_button(const KitContext& kit, const ImRect& square, Icon icon, std::string_view tip, bool enabled) {
    if (!enabled) {
        ImRect inner = square;
        inner.Expand(-7.0f);
        kit_icon(kit.theme, region_painter(), icon, inner, kit.theme.text_faint.scaled(0.5f));
        return false;
    }
    Response r = icon_button(kit.theme, square, id_with(make_id("hc-step"), tip), icon);
    hover_tip(kit, r, tip);
    return r.clicked;
}

}  // namespace tavrik
