#include "ui/views/property_types/property_editor.h"

#include <cstdio>

#include "core/markdown/unicode_text.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/popups/value_pickers.h"
#include "ui/views/property_types/property_inference.h"
#include "ui/views/property_types/value_controls.h"
#include "ui/kit/theme/color_words.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/chips_field.h"
#include "ui/kit/widgets/dropdown.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/text_fields.h"

namespace tavrik {
namespace {

std::optional<PropertyValue> text_value(std::optional<std::string> text) {
    if (!text) return std::nullopt;
    return PropertyValue::text(std::move(*text));
}

std::optional<std::string> field(EditorContext& c, std::string_view shown, std::string_view placeholder) {
    return inline_edit_field(c.kit, id_with(c.id_base, "field"), shown, placeholder, c.kit.theme.text);
}

// A checked field: the typed text when it is empty or passes the test; none otherwise.
template <typename Accept>
std::optional<PropertyValue> checked_field(EditorContext& c, std::string_view shown, std::string_view placeholder,
                                           Accept accept) {
    std::optional<std::string> typed = field(c, shown, placeholder);
    if (!typed || !(typed->empty() || accept(*typed))) return std::nullopt;
    return PropertyValue::text(std::move(*typed));
}

std::optional<PropertyValue> checkbox_editor(EditorContext& c, std::string_view shown) {
    const std::string word = mdtext::lower_ascii(mdtext::trim_white(shown));
    bool on = word == "true" || word == "yes" || word == "on" || word == "1";
    const ImRect row = allocate_rect(available_width(), 28.0f);
    const ImRect box(row.Min.x + 4.0f, row.Min.y, row.Min.x + 32.0f, row.Min.y + 28.0f);
    if (!tick_box(c.kit, box, id_with(c.id_base, "check"), on)) return std::nullopt;
    return PropertyValue::text(on ? "true" : "false");
}

std::vector<std::string> list_items(const PropertyValue& value) {
    if (const auto* list = std::get_if<PropertyValue::List>(&value.value)) return list->items;
    if (const auto* text = std::get_if<PropertyValue::Text>(&value.value)) {
        const std::string_view t = mdtext::trim_white(text->text);
        if (!t.empty()) return {std::string(t)};
    }
    return {};
}

std::optional<PropertyValue> list_editor(EditorContext& c, const PropertyValue& value, bool tags) {
    std::vector<std::string> items = list_items(value);
    if (!items.empty()) {
        std::vector<Chip> chips;
        for (const std::string& item : items) chips.push_back({.label = item, .removable = true});
        const ChipsResponse r = chips_field(c.kit, id_with(c.id_base, "chips"), chips, 0.0f);
        if (r.removed && *r.removed < items.size()) {
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(*r.removed));
            return PropertyValue::list(std::move(items));
        }
    }
    const std::optional<std::string> entered =
        add_item_field(c.kit, id_with(c.id_base, "add"), tags ? "Add a tag…" : "Add…");
    if (!entered) return std::nullopt;
    return PropertyValue::list(add_list_items(std::move(items), *entered, tags));
}

std::string link_target(std::string_view shown) {
    std::string_view t = mdtext::trim_white(shown);
    while (t.starts_with("[[")) t.remove_prefix(2);
    while (t.ends_with("]]")) t.remove_suffix(2);
    return std::string(t);
}

std::optional<PropertyValue> note_link_editor(EditorContext& c, std::string_view shown) {
    std::optional<LinkToOpen> link;
    if (std::string target = link_target(shown); !target.empty()) link = LinkToOpen{LinkKind::Note, std::move(target)};
    std::optional<std::string> typed = link_field(c, shown, "[[Note]]", link);
    if (!typed) return std::nullopt;
    if (!typed->empty() && !typed->starts_with("[[")) *typed = "[[" + *typed + "]]";
    return PropertyValue::text(std::move(*typed));
}

std::optional<PropertyValue> address_editor(EditorContext& c, std::string_view shown) {
    std::optional<LinkToOpen> link;
    if (shown.starts_with("https://") || shown.starts_with("http://"))
        link = LinkToOpen{LinkKind::Address, std::string(shown)};
    return text_value(link_field(c, shown, "https://", link));
}

// The floating area under a choice button; true when it should close (a press outside it).
template <typename Body>
bool popup_under(EditorContext& c, const ChoiceButton& button, Id area, ImVec2 size, Body body) {
    const ImVec2 pos(button.response.rect.Min.x, button.response.rect.Max.y + 4.0f);
    const FloatingPopup popup = floating_popup({area, pos, size}, button.response.rect, c.kit, 10.0f, 8.0f, body);
    return popup.dismissed;
}

// Whether this pass's press fell inside the floating card with that id.
bool pressed_inside_card(Id card) {
    const std::optional<ImVec2> at = pointer_pressed_at();
    if (!at) return false;
    char name[40];
    std::snprintf(name, sizeof name, "##floating-%08x", card);
    const ImGuiWindow* window = ImGui::FindWindowByName(name);
    return window && window->WasActive && ImRect(window->Pos, window->Pos + window->Size).Contains(*at);
}

std::optional<PropertyValue> colour_editor(EditorContext& c, std::string_view shown) {
    const std::optional<Color32> colour = color_from_name_or_hex(shown);
    const ChoiceButton button = choice_button(c, "swatches", shown, Icon{}, colour);
    if (!button.open) return std::nullopt;
    const Id area = id_with(button.id, "area");
    std::optional<std::string> answer;
    const bool dismissed = popup_under(c, button, area, ImVec2(156.0f, 72.0f),
                                       [&] { colour_picker_body(c.kit, area, shown, answer); });
    const bool in_picker = pressed_inside_card(id_with(id_with(area, "custom"), "popup"));
    if (answer || (dismissed && !in_picker)) set_choice_open(button.id, false);
    return text_value(std::move(answer));
}

// Every usable icon: the built-in ones, then the registered custom icons.
std::vector<NamedIcon> all_icons() {
    std::vector<NamedIcon> icons = builtin_named_icons();
    for (std::size_t i = 0; i < custom_icon_count(); ++i) {
        const std::string_view name = custom_icon_name(static_cast<std::uint32_t>(i));
        icons.push_back({Icon(static_cast<std::int32_t>(IconKind::Named), static_cast<std::uint32_t>(i)), std::string(name)});
    }
    return icons;
}

std::optional<PropertyValue> icon_editor(EditorContext& c, std::string_view shown) {
    const std::optional<Icon> icon = parse_icon_value(shown);
    const ChoiceButton button = choice_button(c, "icons", shown, icon.value_or(Icon{}));
    const Id search_id = id_with(button.id, "search");
    if (!button.open) return std::nullopt;
    const Id area = id_with(button.id, "area");
    std::string& search = gui().memory().get_or_insert<std::string>(search_id, std::string());
    const std::vector<NamedIcon> icons = all_icons();
    std::optional<std::string> answer;
    const bool dismissed = popup_under(c, button, area, ImVec2(256.0f, 370.0f), [&] {
        icon_picker_body(c.kit, {.popup = area,
                                 .query = search,
                                 .icons = icons,
                                 .default_group = "Icons",
                                 .current = icon,
                                 .allow_clear = !shown.empty()},
                         answer);
    });
    if (answer || dismissed) {
        set_choice_open(button.id, false);
        gui().memory().remove<std::string>(search_id);
    }
    return text_value(std::move(answer));
}

std::optional<PropertyValue> choice_editor(EditorContext& c, std::string_view shown) {
    if (!c.spec || c.spec->choices.empty()) return text_value(field(c, shown, "Empty"));
    const std::vector<std::string> options = choice_options(c.spec->choices, shown);
    std::size_t selected = 0;
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i] == shown) selected = i;
    }
    const ImRect rect = allocate_rect(available_width(), 30.0f);
    const std::optional<std::size_t> picked = dropdown(c.kit, rect, id_with(c.id_base, "choice"), options, selected);
    if (!picked || *picked >= options.size()) return std::nullopt;
    return PropertyValue::text(options[*picked]);
}

std::optional<PropertyValue> automatic_editor(EditorContext& c, std::string_view shown, bool created) {
    const Response r = badge(c.kit, shown.empty() ? std::string_view("Not yet") : shown);
    if (r.hovered) show_tooltip(c.kit, r, created ? "Set when tavrik makes the note" : "Set on every save");
    return std::nullopt;
}

}  // namespace

std::string value_display_text(const PropertyValue& value) {
    if (const auto* text = std::get_if<PropertyValue::Text>(&value.value)) return text->text;
    std::string out;
    if (const auto* list = std::get_if<PropertyValue::List>(&value.value)) {
        for (std::size_t i = 0; i < list->items.size(); ++i) {
            if (i) out += ", ";
            out += list->items[i];
        }
    }
    return out;
}

std::vector<std::string> add_list_items(std::vector<std::string> items, std::string_view entered, bool tags) {
    std::size_t from = 0;
    while (from <= entered.size()) {
        std::size_t comma = entered.find(',', from);
        if (comma == std::string_view::npos) comma = entered.size();
        std::string_view piece = mdtext::trim_white(entered.substr(from, comma - from));
        from = comma + 1;
        if (tags) {
            while (piece.starts_with('#')) piece.remove_prefix(1);
        }
        if (piece.empty()) continue;
        bool present = false;
        for (const std::string& item : items) present = present || item == piece;
        if (!present) items.emplace_back(piece);
    }
    return items;
}

std::vector<std::string> choice_options(std::span<const std::string> choices, std::string_view shown) {
    std::vector<std::string> options(choices.begin(), choices.end());
    bool listed = false;
    for (const std::string& choice : choices) listed = listed || choice == shown;
    if (!shown.empty() && !listed) options.emplace_back(shown);
    return options;
}

std::optional<PropertyValue> edit_property_value(BuiltinType number, EditorContext& c, const PropertyValue& value) {
    const std::string shown = value_display_text(value);
    switch (number) {
    case BuiltinType::Text: return text_value(field(c, shown, "Empty"));
    case BuiltinType::Number: return checked_field(c, shown, "0", parses_as_number);
    case BuiltinType::Checkbox: return checkbox_editor(c, shown);
    case BuiltinType::Date: return checked_field(c, shown, "YYYY-MM-DD", looks_like_date);
    case BuiltinType::DateTime: return checked_field(c, shown, "YYYY-MM-DD HH:MM", looks_like_datetime);
    case BuiltinType::List: return list_editor(c, value, false);
    case BuiltinType::Tags: return list_editor(c, value, true);
    case BuiltinType::Link: return note_link_editor(c, shown);
    case BuiltinType::Url: return address_editor(c, shown);
    case BuiltinType::Color: return colour_editor(c, shown);
    case BuiltinType::Icon: return icon_editor(c, shown);
    case BuiltinType::Choice: return choice_editor(c, shown);
    case BuiltinType::Created: return automatic_editor(c, shown, true);
    case BuiltinType::Updated: return automatic_editor(c, shown, false);
    }
    return std::nullopt;
}

}  // namespace tavrik
