#include "ui/shell/tabs/tab_strip.h"

#include <algorithm>

#include "ui/shell/chrome/surface.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/shell/tabs/tab_layout.h"
#include "ui/kit/widgets/hover_card.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/overlays.h"

namespace tavrik {

namespace {

Id tab_payload_id() { return make_id("tab-drag-payload"); }
Id scroll_id(std::uint64_t group) { return id_with(make_id("tabs-window"), group); }
Id tab_id(std::uint64_t id) { return id_with(make_id("tab"), id); }

bool contains(const ImRect& r, ImVec2 p) { return p.x >= r.Min.x && p.x < r.Max.x && p.y >= r.Min.y && p.y < r.Max.y; }

// A payload whose drag ended in an earlier pass was dropped nowhere: forget it.
void drop_stale_payload() {
    GuiContext& g = gui();
    auto* slot = g.memory().get<std::optional<TabDragPayload>>(tab_payload_id());
    if (slot && *slot && (*slot)->ended_at_pass && *(*slot)->ended_at_pass < g.pass()) slot->reset();
}

struct TabLook {
    std::optional<Color32> fill;
    std::optional<Color32> outline;
    Color32 icon;
    Color32 title;
};

TabLook tab_look(const Theme& t, const TabView& tab, bool is_current, bool focused, bool hot) {
    const Color32 color = tab.color.value_or(t.accent);
    if (is_current && focused) return {color.scaled(0.16f), color.scaled(0.5f), color, t.heading};
    if (is_current) return {color.scaled(0.07f), std::nullopt, tab.color.value_or(t.text_muted), t.text};
    if (hot) return {t.hover, std::nullopt, tab.color.value_or(t.text_faint), t.text};
    return {std::nullopt, std::nullopt, tab.color.value_or(t.text_faint), t.text_muted};
}

}  // namespace

const TabDragPayload* tab_drag_payload() {
    auto* slot = gui().memory().get<std::optional<TabDragPayload>>(tab_payload_id());
    return slot && *slot ? &**slot : nullptr;
}

std::vector<TabAction> tab_strip(const KitContext& kit, const ImRect& rect, std::span<const TabView> tabs,
                                 std::optional<std::size_t> current, const TabGroupView& group) {
    using namespace tab_action;
    std::vector<TabAction> actions;
    GuiContext& g = gui();
    const Theme& t = kit.theme;
    ImDrawList* dl = region_painter();
    drop_stale_payload();

    fill(dl, rect, 0.0f, surface_fill(theme_key(t, "tab_bar", t.chrome), Surface::Bars));
    line(dl, {rect.Min.x, rect.Max.y - 0.5f}, {rect.Max.x, rect.Max.y - 0.5f}, 1.0f, t.border);
    const float cy = rect.GetCenter().y;
    const std::optional<ImVec2> pointer = pointer_position();
    const bool over_strip = pointer && contains(rect, *pointer);

    std::vector<float> natural;
    natural.reserve(tabs.size());
    for (const TabView& tab : tabs) natural.push_back(natural_tab_width(text_width(kit, tab.title, 13.0f, 500.0f)));
    TabLayoutInput in;
    in.left = rect.Min.x;
    in.right = rect.Max.x;
    in.natural = natural;
    if (current && *current < tabs.size()) {
        in.current = current;
        in.current_id = tabs[*current].id;
    }
    if (over_strip) {
        const ImGuiIO& io = ImGui::GetIO();
        // The input feeder turns 50 points of scrolling into one wheel step.
        in.wheel_delta = strip_wheel_delta(io.MouseWheelH * 50.0f, io.MouseWheel * 50.0f);
    }
    TabStripScroll fresh;
    TabStripScroll* stored = g.memory().get<TabStripScroll>(scroll_id(group.group));
    TabStripScroll scroll = stored ? *stored : fresh;
    const TabLayout layout = layout_tabs(in, scroll);
    if (layout.overflow) g.memory().insert(scroll_id(group.group), scroll);

    std::vector<ImRect> rects;
    float x = layout.x0;
    for (float w : layout.widths) {
        rects.emplace_back(x, cy - 15.0f, x + w, cy + 15.0f);
        x += w + tab_gap;
    }
    const float band_top = rect.Min.y - 16.0f, band_bottom = rect.Max.y + 16.0f;
    bool swapped = false;

    for (std::size_t v = 0; v < rects.size(); ++v) {
        const std::size_t index = layout.first + v;
        const TabView& tab = tabs[index];
        ImRect r = rects[v];
        const Id id = tab_id(tab.id);
        Response resp = interact(r, id, Sense::click_and_drag());
        const bool is_current = current && *current == index;
        report_widget(resp, {.role = AccessRole::Tab, .label = tab.title, .selected = is_current});
        if (tab.detail && !resp.dragged) hover_tip(kit, resp, tab.title + "\n" + *tab.detail);

        const Id grab_id = id_with(id, "grab");
        if (resp.drag_started && pointer) {
            g.memory().insert(grab_id, pointer->x - r.Min.x);
            g.memory().insert(tab_payload_id(), std::optional<TabDragPayload>(TabDragPayload{tab.id, group.group, {}}));
        }
        if (resp.drag_stopped) {
            if (auto* slot = g.memory().get<std::optional<TabDragPayload>>(tab_payload_id()); slot && *slot)
                (*slot)->ended_at_pass = g.pass();
            g.memory().remove<float>(grab_id);
        }
        const bool in_band = resp.dragged && pointer && pointer->x >= rect.Min.x && pointer->x <= rect.Max.x &&
                             pointer->y >= band_top && pointer->y <= band_bottom;
        ImDrawList* painter = dl;
        if (in_band) {
            const float* grab = g.memory().get<float>(grab_id);
            const float offset = grab ? *grab : r.GetWidth() * 0.5f;
            const float lowest = rects.front().Min.x;
            const float highest = std::max(lowest, rects.back().Max.x - r.GetWidth());
            const float left = std::clamp(pointer->x - offset, lowest, highest);
            r = ImRect(left, r.Min.y, left + r.GetWidth(), r.Max.y);
            painter = ImGui::GetForegroundDrawList();
        }
        const bool hovered = pointer && contains(r, *pointer);
        const TabLook look = tab_look(t, tab, is_current, group.focused, hovered || resp.dragged);
        if (look.fill) fill(painter, r, 6.0f, *look.fill);
        if (look.outline) outline(painter, r, 6.0f, 1.0f, *look.outline);
        kit_icon(t, painter, tab.icon, centred({r.Min.x + 18.0f, cy}, 16.0f, 16.0f), look.icon);
        GalleyPtr title = layout_face_text(kit.face, tab.title, look.title, tab.preview, 13.0f,
                                           is_current ? 560.0f : 480.0f, std::max(0.0f, r.GetWidth() - 60.0f));
        draw_text(painter, title, {r.Min.x + 32.0f, cy - height_of(title) * 0.5f}, look.title);

        const ImRect close_area = centred({r.Max.x - 15.0f, cy}, 20.0f, 20.0f);
        const bool over_close = pointer && contains(close_area, *pointer);
        const bool no_button = in_band || (!over_close && !is_current && !hovered) || (!over_close && tab.modified);
        if (no_button) {
            if (tab.modified) circle(painter, close_area.GetCenter(), 3.5f, t.text_muted);
        } else if (icon_button(t, close_area, id_with(id, "close"), builtin_icon_or_none("close")).clicked) {
            actions.push_back(Close{index});
        }

        if (resp.clicked || resp.drag_started) actions.push_back(Activate{index});
        if (tab.preview && (resp.double_clicked || (resp.clicked && is_current))) actions.push_back(Keep{index});
        if (resp.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Middle)) actions.push_back(Close{index});
        if (resp.secondary_clicked) {
            const ImVec2 at = pointer.value_or(r.GetCenter());
            actions.push_back(Menu{index, at.x, at.y});
        }
        if (in_band && !swapped) {
            if (v + 1 < rects.size() && pointer->x > rects[v + 1].GetCenter().x) {
                actions.push_back(Swap{index, index + 1});
                swapped = true;
            } else if (v > 0 && pointer->x < rects[v - 1].GetCenter().x) {
                actions.push_back(Swap{index, index - 1});
                swapped = true;
            }
        }
        if (resp.dragged && !in_band && pointer) {
            drag_ghost(kit, "tab-drag-ghost", tab.icon, tab.color.value_or(t.accent), tab.title, *pointer);
        }
    }

    // A tab of another group over this strip: the drop marker, and the drop on release.
    if (const TabDragPayload* payload = tab_drag_payload(); payload && over_strip) {
        const bool own = std::any_of(tabs.begin(), tabs.end(), [&](const TabView& tv) { return tv.id == payload->tab_id; });
        if (!own) {
            std::size_t slot = 0;
            for (const ImRect& r : rects)
                if (r.GetCenter().x < pointer->x) ++slot;
            float marker = rect.Min.x + 10.0f;
            if (slot < rects.size()) marker = rects[slot].Min.x - 1.0f;
            else if (!rects.empty()) marker = rects.back().Max.x + 2.0f;
            fill(dl, rect, 0.0f, t.accent.scaled(0.05f));
            line(dl, {marker, cy - 12.0f}, {marker, cy + 12.0f}, 2.0f, t.accent);
            const ImGuiIO& io = ImGui::GetIO();
            if (io.MouseReleased[0] || io.MouseReleased[1] || io.MouseReleased[2]) {
                actions.push_back(Receive{payload->tab_id, slot + layout.first});
                g.memory().insert(tab_payload_id(), std::optional<TabDragPayload>());
            }
        }
    }

    float next = rects.empty() ? layout.x0 : rects.back().Max.x + tab_gap;
    if (layout.hidden() > 0) {
        std::string text = std::to_string(layout.hidden());
        text.insert(text.begin(), '+');
        GalleyPtr label = face_text(kit, text, 13.0f, 560.0f, Color32::placeholder(), 40.0f);
        const ImRect b(next, cy - 15.0f, next + std::min(width_of(label) + 32.0f, 58.0f), cy + 15.0f);
        Response more = interact(b, id_with(make_id("tabs-more"), group.group), Sense::clicks());
        report_widget(more, {.role = AccessRole::Button, .label = "Every tab here"});
        const bool lit = group.list_open || more.hovered;
        fill(dl, b, 6.0f, lit ? t.hover : t.hover.scaled(0.5f));
        outline(dl, b, 6.0f, 1.0f, t.border);
        const Color32 ink = lit ? t.heading : t.text_muted;
        draw_text(dl, label, {b.Min.x + 9.0f, cy - height_of(label) * 0.5f}, ink);
        kit_icon(t, dl, builtin_icon_or_none("chevron-down"), centred({b.Max.x - 11.0f, cy}, 10.0f, 10.0f), ink);
        if (more.hovered && !group.list_open) show_tooltip(kit, more, "Every tab here");
        if (more.clicked) actions.push_back(ToggleList{b.Min.x, cy + 21.0f});
        else if (group.list_open) actions.push_back(AnchorList{b.Min.x, cy + 21.0f});
        next = b.Max.x + tab_gap;
    }
    const ImRect plus(next, cy - 15.0f, next + 30.0f, cy + 15.0f);
    if (plus.Max.x <= rect.Max.x) {
        Response r = icon_button(t, plus, id_with(make_id("tabs-new"), group.group), builtin_icon_or_none("plus"));
        if (r.hovered) show_tooltip(kit, r, "New note");
        if (r.clicked) actions.push_back(NewNoteHere{});
    }
    return actions;
}

}  // namespace tavrik
