#include "ui/shell/tabs/tab_list.h"

#include <algorithm>

#include "ui/shell/chrome/surface.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/popups/popup_body.h"
#include "ui/shell/tabs/tab_list_filter.h"
#include "ui/kit/widgets/dropdown.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/list_rows.h"
#include "ui/kit/widgets/placed_panels.h"
#include "ui/kit/widgets/text_input.h"

namespace tavrik {

std::optional<TabListState> toggle_tab_list(const std::optional<TabListState>& state, std::uint64_t group,
                                            ImVec2 corner, double now) {
    if (state && state->group == group) return std::nullopt;
    TabListState fresh;
    fresh.group = group;
    fresh.anchor = corner;
    fresh.opened_at = now;
    return fresh;
}

namespace {

struct TabRowResult {
    bool activate = false;
    bool close = false;
    bool take_selection = false;
};

TabRowResult tab_list_row(const KitContext& kit, const TabView& row, const ImRect& r, bool selected, bool reveal) {
    const Theme& t = kit.theme;
    TabRowResult out;
    const Id id = id_with(make_id("tab-list-row"), row.id);
    // The close button drawn over the row later in the frame takes the pointer from it.
    ImGui::SetNextItemAllowOverlap();
    Response resp = interact(r, id, Sense::clicks());
    report_widget(resp, {.role = AccessRole::ListItem, .label = row.title, .selected = selected});
    if (row.detail) show_tooltip(kit, resp, *row.detail);
    if (selected && reveal) ImGui::ScrollToRect(ImGui::GetCurrentWindow(), r);
    ImDrawList* dl = region_painter();
    const float cy = r.GetCenter().y;
    const ImRect close_area = centred({r.Max.x - 15.0f, cy}, 20.0f, 20.0f);
    const std::optional<ImVec2> pointer = pointer_position();
    const bool over_close = pointer && close_area.Contains(*pointer);
    if (selected || resp.hovered || over_close) fill(dl, r, 6.0f, t.hover);
    const Color32 color = row.color.value_or(t.accent);
    if (row.current) {
        fill(dl, r, 6.0f, color.scaled(0.12f));
        fill(dl, ImRect(r.Min.x, r.Min.y, r.Min.x + 2.5f, r.Max.y), 1.0f, color);
    }
    kit_icon(t, dl, row.icon, centred({r.Min.x + 16.0f, cy}, 16.0f, 16.0f),
             row.color.value_or(row.current ? t.accent : t.text_faint));
    const float room = r.GetWidth() - 64.0f;
    const Color32 ink = row.current ? t.heading : t.text;
    GalleyPtr title = face_text(kit, row.title, 13.5f, row.current ? 560.0f : 460.0f, ink, row.detail ? room * 0.7f : room);
    draw_text(dl, title, {r.Min.x + 32.0f, cy - height_of(title) * 0.5f}, ink);
    const float detail_room = room - width_of(title) - 10.0f;
    if (row.detail && detail_room > 24.0f) {
        GalleyPtr detail = face_text(kit, *row.detail, 11.5f, 450.0f, t.text_faint, detail_room);
        draw_text(dl, detail, {r.Min.x + 32.0f + width_of(title) + 10.0f, cy - height_of(detail) * 0.5f}, t.text_faint);
    }
    if (selected || resp.hovered || over_close) {
        Response close = icon_button(t, close_area, id_with(make_id("tab-list-close"), row.id), builtin_icon_or_none("close"));
        show_tooltip(kit, close, "Close");
        out.close = close.clicked;
    } else if (row.modified) {
        circle(dl, close_area.GetCenter(), 3.5f, t.text_muted);
    }
    const ImVec2 moved = ImGui::GetIO().MouseDelta;
    if (resp.hovered && !selected && (moved.x != 0.0f || moved.y != 0.0f)) out.take_selection = true;
    else if (resp.clicked && !out.close) out.activate = true;
    return out;
}

}  // namespace

void tab_list_rows(const KitContext& kit, std::span<const TabView> rows, std::span<const std::size_t> listed,
                   std::size_t& highlighted, bool scroll_to_highlight, std::optional<TabListRequest>& request) {
    if (listed.empty()) {
        muted_row(kit, "No tab by that name.");
        return;
    }
    for (std::size_t k = 0; k < listed.size(); ++k) {
        const TabView& row = rows[listed[k]];
        const ImRect r = allocate_rect(available_width(), tab_list_row_height);
        const TabRowResult got = tab_list_row(kit, row, r, k == highlighted, scroll_to_highlight);
        if (got.close) request = TabListRequest{TabListRequest::Close, row.id};
        else if (got.take_selection) highlighted = k;
        else if (got.activate) request = TabListRequest{TabListRequest::Open, row.id};
    }
}

TabListOutcome show_tab_list(TabListState& state, const KitContext& kit, std::span<const TabView> rows, double now) {
    using namespace tab_list_outcome;
    const ImVec2 screen = gui().screen_size();
    const std::string find_at_start = state.find;
    std::vector<TabListText> texts;
    texts.reserve(rows.size());
    for (const TabView& r : rows)
        texts.push_back({r.title, r.detail ? std::optional<std::string_view>(*r.detail) : std::nullopt});
    std::vector<std::size_t> listed = tab_list_filter(state.find, texts);

    std::size_t selected = 0;
    if (state.remembered) {
        selected = state.selected;
    } else {
        auto cur = std::find_if(listed.begin(), listed.end(), [&](std::size_t i) { return rows[i].current; });
        selected = cur == listed.end() ? 0 : static_cast<std::size_t>(cur - listed.begin());
    }
    if (!listed.empty()) selected = std::min(selected, listed.size() - 1);

    TabListOutcome outcome = StayOpen{};
    const Id popup_id = make_id("tab-list");
    FloatingPlacement placement{popup_id, ImVec2(tab_list_left(state.anchor.x, 0.0f, screen.x), state.anchor.y),
                                std::nullopt};
    Response card = floating_card(placement, kit, 12.0f, 8.0f, [&] {
        popup_body({.width = tab_list_width - 16.0f, .popup = popup_id}, [&] {
            const Id field = make_id("tab-list-find");
            if (state.focus_find) {
                gui().request_focus(field);
                state.focus_find = false;
            }
            text_input({.kit = kit, .id = field, .buffer = state.find, .placeholder = "Find a tab…", .height = 30.0f});
            allocate_rect(1.0f, 8.0f);
            section_title(kit, tab_list_heading(state.find, listed.size(), rows.size()), 0.0f);
            SelectionStep step = step_selection(selected, listed.size());
            if (step.moved) state.reveal = true;
            selected = step.index;
            if (step.escape) outcome = ClosePopup{};
            else if (step.enter && selected < listed.size()) outcome = Activate{rows[listed[selected]].id};
            const float height = tab_list_rows_height(screen.y, state.anchor.y, listed.size());
            const float width = available_width();
            const ImRect area = allocate_rect(width, height);
            scroll_panel(area, make_id("tab-list-rows"), 0.0f, [&] {
                std::optional<TabListRequest> request;
                tab_list_rows(kit, rows, listed, selected, state.reveal, request);
                state.reveal = false;
                if (request && request->kind == TabListRequest::Close) outcome = CloseTab{request->tab_id};
                else if (request) outcome = Activate{request->tab_id};
            });
        });
    });
    const bool no_answer = std::holds_alternative<StayOpen>(outcome);
    if (no_answer) {
        std::optional<ImVec2> pressed = pointer_pressed_at();
        if (pressed && !card.rect.Contains(*pressed) && now - state.opened_at > 0.15) outcome = ClosePopup{};
    }
    state.remembered = state.find == find_at_start;
    state.selected = selected;
    return outcome;
}

}  // namespace tavrik
