#include "ui/shell/status/status_bar.h"

#include "ui/shell/status/status_items.h"

#include <algorithm>

#include "ui/shell/chrome/surface.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/shell/status/status_texts.h"
#include "ui/kit/widgets/color_math.h"
#include "ui/kit/widgets/hover_card.h"
#include "ui/views/view_parts/plugin_views.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {

namespace {

constexpr float item_gap = 10.0f;

Id status_id(std::string_view word) { return id_with(make_id("status-bar"), word); }

StatusBarItem plugin_item(const Theme& t, const BarStatusItem& item) {
    StatusBarItem out;
    out.label_color = status_color(t, item.color);
    out.icon_tint = status_color(t, item.icon_color);
    if (item.icon) out.mark = *item.icon;
    out.label = item.text;
    out.hint = item.hint.value_or("");
    out.id = id_with(make_id("status-item"), item.id);
    out.card = item.card;
    out.card_plugin = item.card_plugin;
    out.clickable = item.command.has_value();
    return out;
}

float item_width(const KitContext& kit, const StatusBarItem& item) {
    GalleyPtr label = layout_face_text(kit.face, item.label, Color32::placeholder(), false, 12.0f, 500.0f, 420.0f);
    const bool marked = !std::holds_alternative<std::monostate>(item.mark);
    return width_of(label) + (marked ? 15.0f : 0.0f) + 18.0f;
}

}  // namespace

std::optional<Color32> status_color(const Theme& theme, const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return status_item_color(theme, *text);
}

StatusItemResult status_bar_item(const KitContext& kit, const StatusBarItem& item, float right, float cy) {
    const Theme& t = kit.theme;
    GalleyPtr label = layout_face_text(kit.face, item.label, Color32::placeholder(), false, 12.0f, 500.0f, 420.0f);
    const bool marked = !std::holds_alternative<std::monostate>(item.mark);
    const float width = width_of(label) + (marked ? 15.0f : 0.0f) + 18.0f;
    const ImRect rect(right - width, cy - 11.0f, right, cy + 11.0f);
    Response r = interact(rect, item.id, item.clickable ? Sense::clicks() : Sense::hover());
    report_widget(r, {.role = item.clickable ? AccessRole::Button : AccessRole::Label, .label = item.label});
    if (!item.hint.empty()) show_tooltip(kit, r, item.hint);
    ImDrawList* dl = region_painter();
    if (r.hovered) fill(dl, rect, 6.0f, t.hover);
    const Color32 ink = item.label_color.value_or(r.hovered ? t.text : t.text_muted);
    const float x = rect.Min.x + 9.0f;
    if (const auto* dot = std::get_if<StatusDot>(&item.mark)) circle(dl, {x + 4.0f, cy}, 3.5f, dot->color);
    if (const auto* icon = std::get_if<Icon>(&item.mark))
        kit_icon(t, dl, *icon, centred({x + 5.0f, cy}, 12.0f, 12.0f), item.icon_tint.value_or(ink));
    draw_text(dl, label, {marked ? x + 15.0f : x, cy - height_of(label) * 0.5f}, ink);
    if (item.card) {
        HoverCardParams params{.tint = item.label_color, .theme = &t, .owner = item.id, .anchor = rect, .width = 324.0f,
                               .margin = 12.0f};
        hover_card(params, r.hovered, [&] { show_plugin_part_readonly(kit, item.card_plugin, *item.card); });
    }
    return {rect.Min.x, r.clicked && item.clickable};
}

std::optional<std::string> note_status_badge(const KitContext& kit, const ImRect& rect,
                                           const std::optional<StatusBarInfo>& info) {
    const Theme& t = kit.theme;
    ImDrawList* dl = region_painter();
    fill(dl, rect, 0.0f, surface_fill(theme_key(t, "status_bar", t.chrome), Surface::Bars));
    if (!info) return std::nullopt;
    const float cy = rect.GetCenter().y;
    std::optional<std::string> chosen;
    float x = rect.Max.x - 20.0f;
    float last_left = x;
    bool first = true;
    auto place = [&](const StatusBarItem& item) {
        const float right = first ? x : last_left - item_gap;
        first = false;
        StatusItemResult got = status_bar_item(kit, item, right, cy);
        last_left = got.left;
        return got;
    };
    auto pill_behind = [&](const StatusBarItem& item, Color32 color) {
        const float right = first ? x : last_left - item_gap;
        const float w = item_width(kit, item);
        fill(dl, ImRect(right - w, cy - 11.0f, right, cy + 11.0f), 6.0f, color);
    };

    // Save state: a board's or a note's; with nothing open there is nothing to save.
    const bool note = !info->board;
    if (!info->nothing_open) {
        const SaveStateText s = note ? save_state_text(info->read_only, info->saving, info->edited)
                                     : save_state_text(false, false, info->edited);
        StatusBarItem item;
        item.label = std::string(s.label);
        item.hint = std::string(s.tooltip);
        item.id = status_id("save");
        const bool accent_dot = s.state == SaveState::Saving || s.state == SaveState::Edited;
        item.mark = StatusDot{accent_dot ? t.accent : t.text_faint};
        if (s.pill) {
            item.label_color = t.accent;
            pill_behind(item, t.accent_soft);
        }
        place(item);
    }
    if (note && info->notices_command && info->notice_count > 0) {
        StatusBarItem item;
        item.label = notice_count_text(info->notice_count);
        item.hint = notice_tooltip(info->notice_count);
        item.mark = builtin_icon_or_none("bell");
        item.label_color = info->notice_color;
        item.icon_tint = info->notice_color;
        item.id = status_id("notices");
        item.clickable = true;
        pill_behind(item, info->notice_color.scaled(0.16f));
        if (place(item).clicked) chosen = *info->notices_command;
    }
    if (info->board) {
        StatusBarItem counts;
        counts.label = board_counts_text(info->board->cards, info->board->arrows);
        counts.hint = "What's on the board";
        counts.id = status_id("board");
        place(counts);
        StatusBarItem zoom;
        zoom.label = zoom_text(info->board->zoom);
        zoom.hint = "How far in it's zoomed";
        zoom.id = status_id("zoom");
        place(zoom);
    } else if (!info->path.empty()) {
        // The count and the caret are a note's: with nothing open there are none.
        StatusBarItem count;
        count.id = status_id("count");
        if (info->line_count) {
            count.label = line_count_text(*info->line_count);
            count.hint = "Lines in the file";
        } else {
            count.label = word_count_text(info->words);
            count.hint = status_reading_time(info->words);
        }
        place(count);
        StatusBarItem caret;
        caret.label = caret_text(info->caret_line, info->caret_column, info->selected);
        caret.hint = "Where the caret is";
        caret.id = status_id("caret");
        place(caret);
        if (info->cursor_count >= 2) {
            StatusBarItem cursors;
            cursors.label = cursors_text(info->cursor_count);
            cursors.mark = builtin_icon_or_none("caret");
            cursors.hint = "Typing goes to every cursor";
            cursors.id = status_id("cursors");
            place(cursors);
        }
    }
    for (auto it = info->items.rbegin(); it != info->items.rend(); ++it) {
        if (!it->right) continue;
        if (last_left < rect.Min.x + 0.4f * rect.GetWidth()) break;
        if (place(plugin_item(t, *it)).clicked && it->command) chosen = *it->command;
    }

    // Left side.
    float limit = last_left - 16.0f;
    if (info->message) limit = std::max(limit - 200.0f, rect.Min.x + 120.0f);
    kit_icon(t, dl, builtin_icon_or_none(info->board ? "canvas" : "file"), centred({rect.Min.x + 18.0f, cy}, 14.0f, 14.0f),
             info->color.value_or(t.text_faint));
    float lx = rect.Min.x + 31.0f;
    std::vector<std::string> segments = breadcrumb_segments(info->path);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (lx + 24.0f > limit) break;
        const bool last = i + 1 == segments.size();
        const Color32 ink = last ? t.text : t.text_faint;
        GalleyPtr seg = layout_face_text(kit.face, segments[i], ink, false, 12.0f, last ? 560.0f : 460.0f, limit - lx);
        draw_text(dl, seg, {lx, cy - height_of(seg) * 0.5f}, ink);
        lx += width_of(seg);
        if (!last) {
            kit_icon(t, dl, builtin_icon_or_none("chevron-right"), centred({lx + 7.0f, cy}, 10.0f, 10.0f), t.text_faint);
            lx += 14.0f;
        }
    }
    for (const BarStatusItem& it : info->items) {
        if (it.right) continue;
        StatusBarItem item = plugin_item(t, it);
        const float w = item_width(kit, item);
        if (lx + 16.0f + w > limit) break;
        if (status_bar_item(kit, item, lx + 16.0f + w, cy).clicked && it.command) chosen = *it.command;
        lx += 16.0f + w;
    }
    if (info->message) {
        kit_icon(t, dl, builtin_icon_or_none("info"), centred({lx + 16.0f + 6.0f, cy}, 12.0f, 12.0f), t.accent);
        GalleyPtr text = layout_face_text(kit.face, *info->message, t.accent, false, 11.5f, 520.0f,
                                          std::max(0.0f, last_left - 16.0f - (lx + 16.0f) - 18.0f));
        draw_text(dl, text, {lx + 16.0f + 18.0f, cy - height_of(text) * 0.5f}, t.accent);
    }
    return chosen;
}

}  // namespace tavrik
