#include "ui/pages/inspector.h"

#include <algorithm>

#include "core/markdown/unicode_text.h"
#include "shared/text_case.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/popups/property_menu.h"
#include "ui/views/property_types/property_editor.h"
#include "ui/views/property_types/property_inference.h"
#include "ui/views/property_types/value_controls.h"
#include "ui/kit/text_pieces/list_matchers.h"
#include "ui/kit/widgets/chips_field.h"
#include "ui/kit/widgets/dropdown.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/placed_panels.h"
#include "ui/kit/widgets/text_fields.h"

namespace tavrik {
namespace {

// One frame of the inspector: the note's front matter, and the working copy made by the first
// change.
struct Pass {
    InspectorState& state;
    const KitContext& kit;
    const FrontMatter& note;
    std::span<const PropertySpec> specs;
    const PropertyTypes& types;
    std::optional<std::vector<Property>> working = {};
    bool changed = false;
    std::vector<InspectorAction> actions = {};
    std::vector<LinkToOpen> links = {};

    const std::vector<Property>& properties() const { return working ? *working : note.properties; }
    std::vector<Property>& edit() {
        if (!working) working = note.properties;
        return *working;
    }
    bool has_key(std::string_view key) const {
        const auto& ps = properties();
        return std::any_of(ps.begin(), ps.end(), [&](const Property& p) { return p.key == key; });
    }
    void remove(std::string_view key) {
        std::vector<Property>& ps = edit();
        auto it = std::find_if(ps.begin(), ps.end(), [&](const Property& p) { return p.key == key; });
        if (it == ps.end()) return;
        const auto index = static_cast<std::size_t>(it - ps.begin());
        actions.push_back(inspector_action::Removed{*it, index});
        ps.erase(it);
        changed = true;
    }
};

struct InspectorRowResult {
    std::optional<std::string> new_name;
    Response grip;
    std::optional<ImVec2> open_menu;
    bool value_changed = false;
    bool rename_ended = false;
    bool remove = false;
    float top = 0.0f;
    float bottom = 0.0f;
};

const PropertyValue* value_of(const std::vector<Property>& properties, std::string_view key) {
    for (const Property& p : properties) {
        if (p.key == key) return &p.value;
    }
    return nullptr;
}

bool pointer_in(const ImRect& rect) {
    const std::optional<ImVec2> at = pointer_position();
    return at && rect.Contains(*at) && region_clip().Contains(*at) &&
           ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem | ImGuiHoveredFlags_ChildWindows);
}

void nested_badge(const KitContext& kit, const Property& property) {
    const Response r = badge(kit, "Nested YAML");
    if (r.hovered) show_tooltip(kit, r, "Edit it in the note\n" + property.source.value_or(std::string()));
}

InspectorRowResult property_row(Pass& pass, const Property& property, std::size_t index, float width) {
    const KitContext& kit = pass.kit;
    const Theme& t = kit.theme;
    GuiContext& g = gui();
    const std::string& key = property.key;
    const Id base = inspector_row_id(key);
    const PropertyTypeOf of = property_type_of(key, property.value, pass.specs);
    const PropertyType& type = find_property_type(pass.types, of.word);
    InspectorRowResult result;

    const ImVec2 origin = ImGui::GetCursorScreenPos();
    result.top = origin.y;
    const Id height_id = id_with(base, "height");
    const float last_height = g.memory().get_or_insert<float>(height_id, 54.0f);
    const ImRect area(origin.x, origin.y, origin.x + width, origin.y + last_height);
    const bool dragging = pass.state.drag_from == index;
    const bool hovered = pointer_in(area);
    const bool lit = hovered || dragging;
    ImDrawList* dl = region_painter();
    if (lit) fill(dl, ImRect(area.Min.x - 4.0f, area.Min.y - 1.0f, area.Max.x + 4.0f, area.Max.y + 1.0f), 6.0f,
                  t.hover.scaled(0.55f));

    const ImRect line = allocate_rect(width, 26.0f);
    const ImRect grip(line.Min, ImVec2(line.Min.x + 20.0f, line.Max.y));
    result.grip = interact(grip, id_with(base, "grip"), Sense::drags());
    report_widget(result.grip, {.role = AccessRole::Button, .label = "Drag to move it"});
    if (result.grip.hovered) {
        show_tooltip(kit, result.grip, "Drag to move it");
        g.set_cursor(CursorIcon::Grab);
    }
    if (dragging) g.set_cursor(CursorIcon::Grabbing);
    kit_icon(t, dl, lit ? builtin_icon_or_none("grip") : type.icon(), centred(grip.GetCenter(), 14.0f, 14.0f), t.text_faint);

    const bool renaming = pass.state.renaming == key;
    if (renaming) {
        const Id rename = id_with(base, "rename");
        const ImRect field(line.Min.x + 16.0f, line.Min.y, line.Max.x, line.Max.y);
        std::optional<std::string> typed;
        placed_ui(field, [&] { typed = commit_field(kit, rename, key, ""); });
        if (typed && name_allowed(*typed) && *typed != key) result.new_name = std::move(typed);
        if (!g.has_focus(rename)) result.rename_ended = true;
    } else {
        GalleyPtr name = face_text(kit, key, 12.0f, 450.0f, t.text_muted, std::max(width - 48.0f, 10.0f));
        const float text_x = line.Min.x + 22.0f;
        const ImRect click(text_x - 4.0f, line.Min.y + 3.0f, text_x + width_of(name) + 4.0f, line.Min.y + 23.0f);
        const Response r = interact(click, id_with(base, "name"), Sense::clicks());
        report_widget(r, {.role = AccessRole::Button, .label = key});
        point_when_hovered(r);
        if (r.hovered) fill(dl, click, 6.0f, t.hover);
        draw_text(dl, name, {text_x, line.GetCenter().y - height_of(name) / 2}, t.text_muted);
        if (r.clicked) result.open_menu = ImVec2(click.Min.x, click.Max.y + 4.0f);
    }

    if (hovered && !dragging) {
        const ImRect button = centred({line.Max.x - 11.0f, line.GetCenter().y}, 20.0f, 20.0f);
        const Response r = icon_button(t, button, id_with(base, "remove"), builtin_icon_or_none("close"));
        const std::string hint = "Remove " + key;
        if (r.hovered) show_tooltip(kit, r, hint);
        if (r.clicked) result.remove = true;
    }

    ImGui::Indent(16.0f);
    if (property.value.is_unparsed()) {
        nested_badge(kit, property);
    } else {
        EditorContext context{kit, base, of.spec, pass.links};
        if (std::optional<PropertyValue> value = type.editor(context, property.value)) {
            set_property(pass.edit(), key, std::move(*value));
            const PropertyValue* now = value_of(pass.properties(), key);
            result.value_changed = !now || !(*now == property.value);
        }
    }
    ImGui::Unindent(16.0f);

    float bottom = ImGui::GetCursorScreenPos().y;
    if (bottom - origin.y < 28.0f) {
        vertical_gap(origin.y + 28.0f - bottom);
        bottom = origin.y + 28.0f;
    }
    result.bottom = bottom;
    g.memory().insert<float>(height_id, bottom - origin.y);
    return result;
}

void add_property_with_spec(Pass& pass, const PropertySpec& spec) {
    const PropertyType& type = find_property_type(pass.types, spec.type);
    set_property(pass.edit(), spec.name, type.initial_value(&spec, pass.state.timestamp_format));
    pass.changed = true;
    pass.state.focus_next = id_with(inspector_row_id(spec.name), type.is_list() ? "add" : "field");
}

void suggested_chips(Pass& pass) {
    std::vector<const PropertySpec*> offered;
    for (const PropertySpec& spec : pass.specs) {
        if (name_allowed(spec.name) && !pass.has_key(spec.name)) offered.push_back(&spec);
    }
    if (offered.empty()) return;
    vertical_gap(14.0f);
    section_title(pass.kit, "SUGGESTED", 0.0f);
    std::vector<Chip> chips;
    for (const PropertySpec* spec : offered)
        chips.push_back({.icon = find_property_type(pass.types, spec->type).icon(), .label = spec->name});
    const ChipsResponse r = chips_field(pass.kit, make_id("inspector-suggest"), chips, 0.0f);
    if (r.clicked && *r.clicked < offered.size()) add_property_with_spec(pass, *offered[*r.clicked]);
}

void add_property_field(Pass& pass) {
    vertical_gap(12.0f);
    const Id id = make_id("inspector-new");
    const std::optional<std::string> entered = add_item_field(pass.kit, id, "Add a property…");
    if (!entered) return;
    PropertySpec spec = new_property_spec(*entered);
    for (const PropertySpec& suggested : pass.specs) {
        if (same_spec_name(suggested.name, *entered)) {
            spec = suggested;
            break;
        }
    }
    if (!name_allowed(*entered) || pass.has_key(*entered) || pass.has_key(spec.name)) {
        gui().memory().insert<std::string>(id, *entered);  // back for the user to fix
        return;
    }
    add_property_with_spec(pass, spec);
}

void drag_and_drop(Pass& pass, const std::vector<std::size_t>& shown, const std::vector<InspectorRowResult>& rows,
                   bool drag_stopped, float width) {
    InspectorState& state = pass.state;
    if (!state.drag_from) return;
    const auto from = std::find(shown.begin(), shown.end(), *state.drag_from);
    if (from == shown.end()) {
        state.drag_from.reset();
        return;
    }
    const float pointer_y = pointer_position().value_or(ImVec2(0, 0)).y;
    std::size_t slot = rows.size();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if ((rows[i].top + rows[i].bottom) / 2 > pointer_y) {
            slot = i;
            break;
        }
    }
    const float y = slot < rows.size() ? rows[slot].top - 1.0f : rows.back().bottom - 1.0f;
    const float x = ImGui::GetCursorScreenPos().x;
    line(region_painter(), {x, y}, {x + width, y}, 2.0f, pass.kit.theme.accent);

    const bool held = ImGui::IsMouseDown(ImGuiMouseButton_Left) || ImGui::IsMouseDown(ImGuiMouseButton_Right) ||
                      ImGui::IsMouseDown(ImGuiMouseButton_Middle);
    if (!drag_stopped && held) return;
    const std::size_t dragged = static_cast<std::size_t>(from - shown.begin());
    const std::size_t full_from = *state.drag_from;
    state.drag_from.reset();
    if (slot == dragged || slot == dragged + 1 || pass.changed) return;
    const std::size_t to = slot < shown.size() ? shown[slot] : shown.back() + 1;
    move_property(pass.edit(), full_from, to);
    pass.changed = true;
}

void inspector_panel(Pass& pass) {
    InspectorState& state = pass.state;
    const KitContext& kit = pass.kit;
    const float width = std::max(available_width() - 12.0f, 40.0f);
    vertical_gap(6.0f);
    if (state.focus_next) {
        gui().request_focus(*state.focus_next);
        state.focus_next.reset();
    }
    if (pass.note.unclosed) {
        hint_text(kit, "This note's front matter has no closing ---, so it's left as written.", kit.theme.text_faint,
                  Icon{});
        vertical_gap(16.0f);
        return;
    }
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < pass.note.properties.size(); ++i) {
        if (!pass.note.properties[i].key.empty()) shown.push_back(i);
    }
    if (shown.empty())
        hint_text(kit, "No properties yet: add tags, a status, a date, or anything else.", kit.theme.text_faint, Icon{});

    std::vector<InspectorRowResult> rows;
    bool drag_stopped = false;
    for (std::size_t index : shown) {
        const Property& property = pass.note.properties[index];
        InspectorRowResult r = property_row(pass, property, index, width);
        if (r.grip.drag_started) state.drag_from = index;
        if (r.grip.drag_stopped) drag_stopped = true;
        if (r.open_menu) state.menu_for = InspectorMenu{property.key, *r.open_menu};
        if (r.new_name) {
            state.renaming.reset();
            if (rename_property(pass.edit(), property.key, *r.new_name)) pass.changed = true;
        } else if (r.rename_ended) {
            state.renaming.reset();
        }
        if (r.remove) pass.remove(property.key);
        if (r.value_changed) pass.changed = true;
        rows.push_back(std::move(r));
    }
    drag_and_drop(pass, shown, rows, drag_stopped, width);
    suggested_chips(pass);
    add_property_field(pass);
    vertical_gap(10.0f);
    hint_text(kit, "Double-click the properties line in the note to write them as YAML.", kit.theme.text_faint,
              Icon{});
    vertical_gap(16.0f);
}

void close_menu(InspectorState& state, Id popup, Id search) {
    state.menu_for.reset();
    gui().memory().remove<std::string>(search);
    gui().memory().remove<bool>(id_with(id_with(popup, "field"), "focused"));
}

void property_menu_popup(Pass& pass) {
    InspectorState& state = pass.state;
    if (!state.menu_for) return;
    const InspectorMenu menu = *state.menu_for;
    const Id popup = make_id("inspector-menu");
    const Id search_id = make_id("inspector-menu-search");
    std::string current = "text";
    for (const Property& p : pass.properties()) {
        if (p.key == menu.key) {
            current = property_type_of(p.key, p.value, pass.specs).word;
            break;
        }
    }
    const float screen_h = gui().screen_size().y;
    const float list_h = std::clamp(screen_h - 8.0f - menu.pos.y - 150.0f, 120.0f, 320.0f);
    float y = menu.pos.y;
    if (y + 150.0f + list_h > screen_h - 8.0f) y = screen_h - 8.0f - 150.0f - list_h;
    y = std::max(y, 8.0f);

    std::vector<PropertyKindEntry> kinds;
    for (const auto& type : pass.types) kinds.push_back(property_kind_entry(*type));
    std::string& query = gui().memory().get_or_insert<std::string>(search_id, std::string());
    PropertyMenuAction answer;
    const FloatingPopup shown =
        floating_popup({popup, ImVec2(menu.pos.x, y), ImVec2(230.0f, 150.0f + list_h)}, ImRect(), pass.kit, 10.0f,
                       6.0f, [&] {
                           property_menu_body(pass.kit,
                                              {.property = menu.key,
                                               .popup = popup,
                                               .query = query,
                                               .kinds = kinds,
                                               .current = current,
                                               .list_height = list_h},
                                              answer);
                       });
    if (std::holds_alternative<property_menu::Rename>(answer)) {
        state.renaming = menu.key;
        state.focus_next = id_with(inspector_row_id(menu.key), "rename");
    } else if (std::holds_alternative<property_menu::Remove>(answer)) {
        pass.remove(menu.key);
    } else if (const auto* set = std::get_if<property_menu::SetType>(&answer)) {
        pass.actions.push_back(inspector_action::SetType{menu.key, set->key});
    } else if (!shown.dismissed) {
        return;
    }
    close_menu(state, popup, search_id);
}

}  // namespace

bool name_allowed(std::string_view name) { return is_new_property_key(name, {}); }

Id inspector_row_id(std::string_view key) { return id_with(make_id("inspector-row"), key); }

std::vector<InspectorAction> show_inspector(InspectorState& state, const KitContext& kit, const FrontMatter& note,
                                            std::span<const PropertySpec> suggested, const PropertyTypes& types) {
    Pass pass{state, kit, note, suggested, types};
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    scroll_panel(ImRect(pos, pos + avail), make_id("inspector-scroll"), 0.0f, [&] { inspector_panel(pass); });
    property_menu_popup(pass);
    if (pass.changed && pass.working)
        pass.actions.push_back(inspector_action::ReplaceFrontMatter{format_properties(*pass.working), note.span});
    for (LinkToOpen& link : pass.links) {
        if (link.kind == LinkKind::Note)
            pass.actions.push_back(inspector_action::OpenNote{std::move(link.text)});
        else
            pass.actions.push_back(inspector_action::OpenAddress{std::move(link.text)});
    }
    return pass.actions;
}

}  // namespace tavrik
