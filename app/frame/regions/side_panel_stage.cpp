#include "app/frame/regions/side_panel_stage.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "app/plugins/plugin_surfaces.h"
#include "app/commands/item_lists/palette_rows.h"
#include "app/commands/runner/note_actions.h"
#include "app/panels/history_panel.h"
#include "app/panels/links_panel.h"
#include "app/panels/outline.h"
#include "app/panels/properties_panel.h"
#include "app/process/record/app.h"
#include "app/frame/regions/notices_panel.h"
#include "app/frame/regions/regions_state.h"
#include "app/frame/regions/window_regions.h"
#include "app/frame/regions/workspace_calls.h"
#include "app/panels/panel_toggle.h"
#include "app/process/timing_seam.h"
#include "core/dates/dates.h"
#include "ui/shell/chrome/side_panel.h"
#include "ui/kit/gui/id.h"
#include "ui/kit/gui/region.h"
#include "ui/shell/notices/notice_cards.h"
#include "ui/shell/notices/notices_panel.h"
#include "ui/kit/widgets/labels.h"

namespace tavrik {
namespace {

// The empty state under the panel's own icon.
void empty_panel(App& app, const ImRect& content, const PanelKind& kind, std::string_view title, std::string_view text) {
    const ImRect block(content.Min.x, content.Min.y + 24.0f, content.Max.x, content.Min.y + 24.0f + 240.0f);
    (void)empty_state_in(
        EmptyState{.icon = kind.icon, .kit = KitContext{app.theme, app.face}, .title = title, .description = text},
        block);
}

}  // namespace

std::optional<std::string_view> side_panel_empty_text(std::string_view id) {
    if (id == "links") return "Open a note to see what links to it, and where it links.";
    if (id == "outline") return "Open a note to see its headings.";
    if (id == "history") return "Open a note to see its versions.";
    if (id == "properties") return "Open a note to see its properties.";
    if (id == "notices") return std::nullopt;
    return "Open a note to see its versions.";
}

std::vector<PanelKind> pinned_panel_kinds(const App& app) {
    const std::vector<PanelKind> kinds = panel_kinds(app);
    std::vector<PanelKind> out;
    for (const std::string& id : app.settings.pinned_panels) {
        const PanelKind* kind = find_panel(kinds, id);
        const bool twice = std::any_of(out.begin(), out.end(), [&](const PanelKind& k) { return k.id == id; });
        if (kind && !twice) out.push_back(*kind);
    }
    return out;
}

std::optional<std::string> shown_side_panel(App& app) {
    if (app.shown_panel && !find_panel(panel_kinds(app), *app.shown_panel)) app.shown_panel.reset();
    return app.shown_panel;
}

void toggle_panel_picker(App& app, const ImRect& anchor) {
    RegionsState& state = regions_state(app);
    if (state.panel_picker) {
        state.panel_picker.reset();
        return;
    }
    state.panel_picker = PanelPickerState{anchor, app.groups.focused};
    state.picker_at_switch = false;
}

void run_side_panel_stage(App& app, const std::optional<ImRect>& area, double now) {
    SpanGuard span("show_side_panel");
    RegionsState& state = regions_state(app);
    if (!shown_side_panel(app) || !area) return;
    const std::vector<PanelKind> kinds = panel_kinds(app);
    const PanelKind* found = find_panel(kinds, *app.shown_panel);
    if (!found) return;
    const PanelKind& kind = *found;
    const KitContext kit{app.theme, app.face};
    const bool picker_here = state.panel_picker && state.picker_at_switch;
    const PanelHeaderResult header = side_panel_frame(kit, *area, kind, picker_here);
    const ImRect& content = header.content;
    const std::optional<std::size_t> note =
        app.current_note && *app.current_note < app.notes.size() ? app.current_note : std::nullopt;
    const auto inside = [&](std::string_view name, const std::function<void()>& body) {
        (void)child_region(content, id_with(make_id("side-panel"), name), RegionOptions{.scroll_y = true, .padding = {12, 8}},
                           body);
    };
    if (kind.plugin) {
        // A plugin's own panel, drawn from its script's view.
        (void)show_plugin_panel(app, kind, content);
    } else if (kind.id == "notices") {
        age_notices(app.notices, now);
        state.notices_panel_was_shown = true;
        if (std::optional<NoticePanelRequest> request =
                notices_side_panel(content, app.notices.listed, app.notices.muted, now, kit))
            apply_notices_request(app, *request, now);
    } else if (!note) {
        empty_panel(app, content, kind, "No note open", side_panel_empty_text(kind.id).value_or(""));
    } else if (kind.id == "links") {
        show_links_panel(app, content, *note, now);
    } else if (kind.id == "outline") {
        outline_side_panel(app, content, *note);
    } else if (kind.id == "properties") {
        inside(kind.id, [&] { properties_panel(app, *note, now); });
    } else if (kind.id == "history") {
        history_panel(app, content, *note, unix_now());
    }
    float width = app.side_panel_width;
    if (side_panel_resize_edge(kit, *area, width)) save_workspace_of(app);
    app.side_panel_width = width;
    if (header.switcher_clicked) {
        if (picker_here) {
            state.panel_picker.reset();
        } else {
            state.panel_picker = PanelPickerState{header.switcher, app.groups.focused};
            state.picker_at_switch = true;
        }
    }
    if (header.close_clicked) {
        state.panel_picker.reset();
        app.shown_panel.reset();
        app.focus_editor_request = true;
    }
}

void run_panel_picker(App& app) {
    RegionsState& state = regions_state(app);
    if (!state.panel_picker) return;
    const KitContext kit{app.theme, app.face};
    const std::vector<PanelKind> kinds = panel_kinds(app);
    std::vector<std::string> details;
    for (std::optional<std::string>& key : panel_key_texts(kinds, app.settings.bindings)) details.push_back(key.value_or(""));
    const std::vector<std::string> pinned = app.settings.pinned_panels;
    const PanelPickerAnswer answer = panel_picker(state.panel_picker->anchor, kit, kinds, details, pinned, app.shown_panel);
    if (const auto* open = std::get_if<panel_pick::Open>(&answer)) {
        state.panel_picker.reset();
        toggle_plugin_panel(app, open->id);
    } else if (const auto* pin = std::get_if<panel_pick::SetPinned>(&answer)) {
        run_item_action(app, note_action::PinPanel{pin->id, pin->pinned}, 0.0);
    } else if (std::holds_alternative<panel_pick::Close>(answer)) {
        state.panel_picker.reset();
    }
}

}  // namespace tavrik
