#include "editor/popups/menu_lists.h"

#include <algorithm>

#include "editor/popups/caret_menu.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/gui/response.h"
#include "ui/kit/basics/kit_text.h"
#include "ui/kit/basics/raised.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/theme/theme.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {

namespace {

// One row: selected by a moving pointer, chosen by a click.
struct RowFrame {
    ImRect rect;
    bool chosen = false;
};

RowFrame menu_row(Id id, float w, float h, std::size_t index, std::size_t& selected, bool scroll_to) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImRect rect(at, ImVec2(at.x + w, at.y + h));
    const Response r = interact(rect, id_with(id, static_cast<std::uint64_t>(index)), Sense::clicks());
    ImGui::Dummy(ImVec2(w, h));
    const ImVec2 moved = ImGui::GetIO().MouseDelta;
    if (r.hovered && (moved.x != 0.0f || moved.y != 0.0f)) selected = index;
    if (scroll_to && index == selected) ImGui::SetScrollHereY(0.5f);
    point_when_hovered(r);
    return {rect, r.clicked};
}

void empty_line(const KitContext& kit, std::string_view text, float w, float h, float wrap) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(w, h));
    GalleyPtr g = layout_face_text(kit.face, text, kit.theme.text_faint, false, 13.0f, 450.0f, wrap);
    draw_text(ImGui::GetWindowDrawList(), g, ImVec2(at.x + 12.0f, at.y + (h - height_of(g)) * 0.5f),
              kit.theme.text_faint);
}

// Rows inside a scroll area of at most `max_height` when they do not fit.
template <class Body>
void rows_area(Id id, std::size_t count, float row_h, std::size_t shown, float w, Body&& body) {
    const bool scrolls = count > shown;
    if (scrolls) {
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::BeginChild(id_with(id, "scroll"), ImVec2(w, row_h * static_cast<float>(shown)), false,
                          ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar);
    }
    body();
    if (scrolls) {
        ImGui::EndChild();
        ImGui::PopStyleVar();
    }
}

MenuOutcome outcome_of(std::optional<std::size_t> chosen, bool dismissed) {
    if (chosen) return {MenuOutcome::Kind::Chosen, *chosen};
    if (dismissed) return {MenuOutcome::Kind::Dismissed, 0};
    return {};
}

}  // namespace

Color32 slash_row_colour(const Theme& theme, const SlashItem& item) {
    if (item.callout_color)
        if (auto c = theme_color_by_key(theme, *item.callout_color)) return *c;
    return theme.accent;
}

MenuOutcome slash_menu(const KitContext& kit, const ImRect& caret, const std::vector<const SlashItem*>& rows,
                       SlashMenuState& state) {
    const Theme& t = kit.theme;
    const Id id = caret_menu_id(CaretMenu::Slash);
    if (!rows.empty()) state.selected = std::min(state.selected, rows.size() - 1);
    const bool scroll_to = state.phase == SlashMenuPhase::OpenScrollToSelected;
    std::optional<std::size_t> chosen;
    const CaretMenuFrame frame = caret_menu_popup(CaretMenu::Slash, t, caret, rows.size(), [&] {
        if (rows.empty()) {
            empty_line(kit, "No block matches that", 308.0f, 44.0f, 320.0f);
            return false;
        }
        rows_area(id, rows.size(), 44.0f, 7, 308.0f, [&] {
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const SlashItem& item = *rows[i];
                const RowFrame row = menu_row(id, 308.0f, 44.0f, i, state.selected, scroll_to);
                if (row.chosen) chosen = i;
                ImDrawList* dl = ImGui::GetWindowDrawList();
                const Color32 colour = slash_row_colour(t, item);
                const bool selected = i == state.selected;
                if (selected) fill(dl, row.rect, 6.0f, colour.scaled(0.14f));
                const float mid = row.rect.GetCenter().y;
                const ImRect tile = centred(ImVec2(row.rect.Min.x + 22.0f, mid), 30.0f, 30.0f);
                icon_tile(kit, dl, tile, icon_from_name(item.icon).value_or(Icon{}), colour);
                const float x = tile.Max.x + 12.0f;
                const float wrap = row.rect.Max.x - 8.0f - x;
                GalleyPtr title = layout_face_text(kit.face, item.title, selected ? t.heading : t.text, false,
                                                   13.5f, 540.0f, wrap);
                GalleyPtr detail = item.description.empty()
                                       ? nullptr
                                       : layout_face_text(kit.face, item.description, t.text_faint, false,
                                                          11.5f, 440.0f, wrap);
                const float h = height_of(title) + height_of(detail);
                draw_text(dl, title, ImVec2(x, mid - h * 0.5f), selected ? t.heading : t.text);
                if (detail) draw_text(dl, detail, ImVec2(x, mid - h * 0.5f + height_of(title)), t.text_faint);
            }
        });
        return chosen.has_value();
    });
    if (state.phase == SlashMenuPhase::OpenScrollToSelected) state.phase = SlashMenuPhase::Open;
    return outcome_of(chosen, frame.dismissed);
}

MenuOutcome link_menu(const KitContext& kit, const ImRect& caret, const std::vector<LinkCandidate>& rows,
                      const std::optional<std::string>& new_note, LinkMenuState& state) {
    const Theme& t = kit.theme;
    const Id id = caret_menu_id(CaretMenu::Link);
    const std::size_t count = rows.size() + (new_note ? 1 : 0);
    if (count > 0) state.selected = std::min(state.selected, count - 1);
    const bool scroll_to = state.phase == LinkMenuPhase::OpenScrollToSelected;
    std::optional<std::size_t> chosen;
    const CaretMenuFrame frame = caret_menu_popup(CaretMenu::Link, t, caret, count, [&] {
        if (count == 0) {
            empty_line(kit, "No notes yet", 348.0f, 30.0f, 360.0f);
            return false;
        }
        rows_area(id, count, 30.0f, 8, 348.0f, [&] {
            for (std::size_t i = 0; i < count; ++i) {
                const RowFrame row = menu_row(id, 348.0f, 30.0f, i, state.selected, scroll_to);
                if (row.chosen) chosen = i;
                ImDrawList* dl = ImGui::GetWindowDrawList();
                const bool selected = i == state.selected;
                if (selected) fill(dl, row.rect, 6.0f, t.active);
                const float mid = row.rect.GetCenter().y;
                const bool extra = i >= rows.size();
                Color32 icon_tint = t.text_muted;
                if (extra) icon_tint = t.accent;
                else if (rows[i].color) icon_tint = Color32::from_color(*rows[i].color);
                const Icon icon = builtin_icon(extra ? "new-note" : "file").value_or(Icon{});
                kit_icon(t, dl, icon, centred(ImVec2(row.rect.Min.x + 20.0f, mid), 18.0f, 18.0f), icon_tint);
                const float x = row.rect.Min.x + 38.0f;
                const float wrap = row.rect.Max.x - 8.0f - x;
                const std::string label = extra ? new_note_row_label(*new_note) : rows[i].title;
                GalleyPtr title = layout_face_text(kit.face, label, t.text, false, 13.0f, 500.0f, wrap);
                GalleyPtr folder = !extra && !rows[i].folder.empty()
                                       ? layout_face_text(kit.face, rows[i].folder, t.text_faint, false, 11.5f,
                                                          450.0f, std::max(wrap - width_of(title) - 10.0f, 0.0f))
                                       : nullptr;
                draw_text(dl, title, ImVec2(x, mid - height_of(title) * 0.5f), t.text);
                if (folder)
                    draw_text(dl, folder, ImVec2(x + width_of(title) + 10.0f, mid - height_of(folder) * 0.5f),
                              t.text_faint);
            }
        });
        return chosen.has_value();
    });
    if (state.phase == LinkMenuPhase::OpenScrollToSelected) state.phase = LinkMenuPhase::Open;
    return outcome_of(chosen, frame.dismissed);
}

}  // namespace tavrik
