#include "ui/shell/palette/palette_overlay.h"

#include <algorithm>
#include <cmath>

#include "ui/kit/gui/gui_context.h"
#include "ui/kit/gui/region.h"
#include "ui/kit/basics/raised.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/shell/palette/palette_body.h"
#include "ui/kit/widgets/floating_card.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/list_rows.h"
#include "ui/kit/widgets/overlays.h"
#include "ui/kit/widgets/text_input.h"

namespace tavrik {
namespace {

constexpr double palette_opening_seconds = 0.16;

Color32 half(Color32 c) {
    auto h = [](std::uint8_t v) { return static_cast<std::uint8_t>((v + 1) / 2); };
    return {h(c.r), h(c.g), h(c.b), h(c.a)};
}

Id query_id() {
    return make_id("palette-query");
}

// The ImGui id of the single-line editor inside the kit's field with that id.
ImGuiID editor_id(Id field) {
    ImGui::PushOverrideID(field);
    const ImGuiID id = ImGui::GetCurrentWindow()->GetID("##text-edit");
    ImGui::PopID();
    return id;
}

}  // namespace

Id titlebar_search_at_id() {
    return make_id("titlebar-search-at");
}

PalettePlacement palette_placement(ImVec2 screen, float e, const TitlebarSearchAt* titlebar) {
    PalettePlacement p;
    if (titlebar) {
        p.top_left = titlebar->rect.Min;
        p.width = titlebar->rect.GetWidth();
        p.query_height = titlebar->rect.GetHeight();
        p.radii = {7.0f, 7.0f, 8.0f, 8.0f};
        p.backdrop = 0.0f;
        return p;
    }
    p.top_left =
        ImVec2(screen.x / 2.0f - 310.0f, std::max(0.14f * screen.y, 56.0f) + (1.0f - e) * 10.0f);
    return p;
}

void palette_query(const KitContext& kit, PaletteState& state, Icon icon, Color32 tint,
                   std::string_view placeholder, float row_height) {
    GuiContext& g = gui();
    const Theme& t = kit.theme;
    const ImRect row = allocate_rect(available_width(), row_height);
    ImDrawList* dl = region_painter();
    fill_rect(dl, row, {7.0f, 7.0f, 0.0f, 0.0f}, half(t.active));
    kit_icon(t, dl, icon, centred({row.Min.x + 16.0f, row.GetCenter().y}, 14.0f, 14.0f), tint);

    const Id id = query_id();
    const ImGuiID editor = editor_id(id);
    if (!state.caret_placed) {
        // A rewritten query reaches an editor only when it starts editing again.
        if (ImGui::GetActiveID() == editor) ImGui::ClearActiveID();
        // A deactivated field keeps its edited text to write back when next drawn: the new
        // query wins over the text an earlier palette was editing.
        ImGuiContext& ig = *ImGui::GetCurrentContext();
        if (ig.InputTextDeactivatedState.ID == editor) ig.InputTextDeactivatedState.ID = 0;
        g.request_focus(id);
        g.request_repaint();
    }
    const std::string before = state.query;
    const ImRect field(row.Min.x + 30.0f, row.Min.y, row.Max.x - 8.0f, row.Max.y);
    // A composition shows where the placeholder would: the placeholder gives way to it.
    if (state.query.empty() && !placeholder.empty() && !(g.composition() && g.has_focus(id))) {
        GalleyPtr hint = face_text(kit, placeholder, 13.5f, 450.0f, t.text_faint, field.GetWidth());
        draw_text(dl, hint, {field.Min.x, field.GetCenter().y - height_of(hint) / 2.0f},
                  t.text_faint);
    }
    const RegionLayout saved = save_layout();
    place_text_edit(field, id, state.query, {.size = 13.5f, .weight = 450.0f, .color = t.heading});
    restore_layout(saved);
    report_widget({.id = id, .rect = field},
                  {.role = AccessRole::TextInput, .label = "Search", .value = state.query});
    // Only once the field edits this query: the editing state left by an earlier palette
    // still holds that palette's text and caret.
    if (!state.caret_placed && ImGui::GetActiveID() == editor)
        if (ImGuiInputTextState* edit = ImGui::GetInputTextState(editor)) {
            edit->SetSelection(edit->TextLen, edit->TextLen);
            state.caret_placed = true;
        }
    if (state.query != before) {
        state.selected = 0;
        state.keyboard_moved = true;
        state.enter_waiting = false;
    }
}

PaletteResult palette_overlay(PaletteState& state, const PaletteSources& sources,
                               const KitContext& kit) {
    GuiContext& g = gui();
    const double now = g.time();
    if (!state.opened_at) state.opened_at = now;
    const double t = std::clamp((now - *state.opened_at) / palette_opening_seconds, 0.0, 1.0);
    const auto e = static_cast<float>(1.0 - std::pow(1.0 - t, 3.0));
    if (e < 1.0f) g.request_repaint();

    const std::vector<PaletteItem> rows = palette_results(state, sources);
    if (state.results.scoring) g.request_repaint();
    const std::string picker_id = state.picker ? state.picker->id : std::string();

    const SelectionStep step = step_selection(state.selected, rows.size());
    if (step.arrow) {
        state.keyboard_moved = true;
        state.enter_waiting = false;
    }
    state.selected = step.index;
    if (step.escape) return palette_outcome::Close{};
    state.first_visible = palette_window_first(state.first_visible, state.selected, rows.size());
    // A Notes query's rows are complete once the notes are listed and scored; Return before
    // that is kept for then, so it opens the note named rather than the best scored so far.
    const bool rows_coming = !state.picker && palette_mode_of(state.query) == PaletteMode::Notes &&
                             (state.results.scoring || sources.notes_listing);
    if (step.enter && rows_coming) state.enter_waiting = true;
    if ((step.enter || state.enter_waiting) && !rows_coming) {
        state.enter_waiting = false;
        if (state.selected < rows.size()) return build_palette_choice(picker_id, rows[state.selected]);
    }
    if (state.enter_waiting) g.request_repaint();

    const auto* titlebar = g.memory().get<TitlebarSearchAt>(titlebar_search_at_id());
    if (titlebar && titlebar->pass != g.pass()) titlebar = nullptr;
    const PalettePlacement place = palette_placement(g.screen_size(), e, titlebar);

    PaletteResult outcome;
    if (modal_backdrop("palette-backdrop", kit.theme, Layer::Middle, place.backdrop * e))
        outcome = palette_outcome::Close{};

    const PaletteMode mode = palette_mode_of(state.query);
    const Color32 colour = state.picker ? kit.theme.accent : palette_mode_colour(kit.theme, mode);
    const PaletteBodySources body_sources{sources.recent_notes.size(), sources.search_reading,
                                          sources.search != nullptr, sources.search_failure};
    std::optional<PaletteChoice> clicked;
    floating_card(
        FloatingCard{.name = "##palette",
                     .top_left = place.top_left,
                     .width = place.width,
                     .padding = ImVec2(0, 0),
                     .line_gap = 0.0f,
                     .flags = ImGuiWindowFlags_NoNav,
                     .opacity = std::clamp(e, 0.0f, 1.0f)},
        [&] { clicked = palette_body(kit, place.width, state, colour, mode, rows, body_sources, place.query_height); },
        [&](ImDrawList* dl, const ImRect& laid) {
            const ImRect panel(laid.Min, ImVec2(laid.Max.x, laid.Max.y + 6.0f));
            card_frame_corners(kit.theme, 2, kit.theme.raised, place.radii, 0.0f).paint(dl, panel);
            remember_area_rect(make_id("palette"), panel);
        });

    if (clicked) return *clicked;
    if (state.keyboard_moved && state.picker && state.selected < rows.size())
        if (const auto* item = std::get_if<palette_row::Picker>(&rows[state.selected]))
            if (state.previewed_key != item->key) {
                state.previewed_key = item->key;
                return palette_outcome::Preview{state.picker->id, item->key};
            }
    return outcome;
}

}  // namespace tavrik
