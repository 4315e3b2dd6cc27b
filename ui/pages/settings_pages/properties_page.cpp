// The Properties page: the user's suggested properties, the property types and suggested
// properties plugins bring, and the pattern of automatic dates.

#include <algorithm>

#include "core/dates/dates.h"
#include "core/dates/time_pattern.h"
#include "shared/text_case.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/pages/settings_pages/builtin_pages.h"
#include "ui/pages/settings_pages/page_helpers.h"
#include "ui/pages/settings_pages/page_place.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/chips_field.h"
#include "ui/kit/widgets/dropdown.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/text_fields.h"

namespace tavrik {
namespace {

const PropertyTypeOffer& type_of(const std::vector<PropertyTypeOffer>& types, std::string_view kind) {
    for (const PropertyTypeOffer& t : types) {
        if (t.name == kind) return t;
    }
    for (const PropertyTypeOffer& t : types) {
        if (t.name == "text") return t;
    }
    static const PropertyTypeOffer kText{"text", "Text", Icon{}, "basic", false, std::nullopt};
    return kText;
}

bool holds_any(std::string_view text, std::string_view characters) {
    return text.find_first_of(characters) != std::string_view::npos;
}

// Keeps the panel behind a list as tall as the rows drawn over it, from the last frame.
void remember_height(Id id, float top, float bottom) {
    GuiContext& g = gui();
    const float height = bottom - top;
    const float* kept = g.memory().get<float>(id);
    if (!kept || std::abs(*kept - height) > 0.5f) {
        g.memory().insert<float>(id, height);
        g.request_repaint();
    }
}

void panel_behind(const KitContext& kit, Id id) {
    if (const float* kept = gui().memory().get<float>(id); kept && *kept > 0.0f) {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        paint_panel(kit, ImRect(at.x, at.y, at.x + available_width(), at.y + *kept));
    }
}

}  // namespace

// Whether a typed property name may join the list: no "," or ":", no name already there
// (ASCII letters compared without case).
bool property_name_allowed(const std::vector<PropertySpec>& specs, std::string_view name) {
    if (name.empty() || holds_any(name, ",:")) return false;
    return std::none_of(specs.begin(), specs.end(), [&](const PropertySpec& s) { return same_spec_name(s.name, name); });
}

// Whether an option may be added to a choice: none of ",", ":", "=", "|", and not there yet.
bool property_option_allowed(const std::vector<std::string>& options, std::string_view option) {
    if (option.empty() || holds_any(option, ",:=|")) return false;
    return std::find(options.begin(), options.end(), option) == options.end();
}

namespace {

class PropertiesPage final : public SettingsPage {
public:
    std::string id() const override { return "properties"; }
    std::string title() const override { return "Properties"; }
    Icon icon() const override { return builtin_icon_or_none("general"); }

    void ui(PageContext& context) override {
        const KitContext kit = context.kit();
        const Theme& t = context.theme;
        Settings& s = context.settings;
        const std::vector<PropertyTypeOffer>& types = context.property_types;
        bool changed = false;

        hint_text(kit,
                  "Properties you use often. Each is offered in the properties panel as a one-click add, and a "
                  "property by its name takes its type.",
                  t.text_faint, Icon{});
        allocate_rect(available_width(), 10.0f);
        section_title(kit, "YOUR PROPERTIES", 0.0f);

        const Id panel_id = make_id("property-specs");
        panel_behind(kit, panel_id);
        const float top = ImGui::GetCursorScreenPos().y;
        std::optional<std::size_t> remove;
        for (std::size_t i = 0; i < s.suggested_properties.size(); ++i) {
            PropertySpec& spec = s.suggested_properties[i];
            const PropertyTypeOffer& type = type_of(types, spec.type);
            std::optional<std::string> note = property_kind_note(spec, types);
            PropertyRowAreas areas = property_row(kit, type.icon, spec.name, note, i == 0);
            TypeOptions options = property_type_options(types, type.name);
            if (auto chosen = dropdown_popup(kit, areas.type_slot, id_with(make_id("property-type"), i), options.options,
                                              options.shown.value_or(0))) {
                if (types[*chosen].name != spec.type) {
                    spec.type = types[*chosen].name;
                    changed = true;
                }
            }
            const ImRect trash = centred({areas.row.Max.x - 22.0f, areas.row.GetCenter().y}, 24.0f, 24.0f);
            Response r = tool_button(kit, trash, id_with(make_id("property-remove"), i), builtin_icon_or_none("trash"), false);
            show_tooltip(kit, r, "Remove");
            if (r.clicked) remove = i;
            if (spec.type == "choice") {
                std::vector<Chip> chips;
                for (const std::string& option : spec.choices) chips.push_back(Chip{.label = option, .removable = true});
                ChipsResponse chip = chips_field(kit, id_with(make_id("property-options"), i), chips, 14.0f);
                if (chip.removed && *chip.removed < spec.choices.size()) {
                    spec.choices.erase(spec.choices.begin() + static_cast<std::ptrdiff_t>(*chip.removed));
                    changed = true;
                }
                const ImRect strip = allocate_rect(available_width(), 40.0f);
                const float fw = std::min(strip.GetWidth() - 14.0f, 240.0f);
                std::optional<std::string> added;
                in_rect(ImRect(strip.Min.x + 14.0f, strip.Min.y + 5.0f, strip.Min.x + 14.0f + fw, strip.Min.y + 35.0f),
                        [&] { added = add_item_field(kit, id_with(make_id("property-option-new"), i), "Add an option\u2026"); });
                if (added && property_option_allowed(spec.choices, *added)) {
                    spec.choices.push_back(*added);
                    changed = true;
                }
            }
        }
        if (remove) {
            s.suggested_properties.erase(s.suggested_properties.begin() + static_cast<std::ptrdiff_t>(*remove));
            changed = true;
        }
        if (!s.suggested_properties.empty()) inset_divider(kit, 14.0f);
        changed |= new_property_row(context);
        remember_height(panel_id, top, ImGui::GetCursorScreenPos().y);

        plugin_sections(context);

        allocate_rect(available_width(), 18.0f);
        section_title(kit, "AUTOMATIC DATES", 0.0f);
        const std::int64_t now = static_cast<std::int64_t>(unix_now());
        PresetChoice choice{builtin_icon_or_none("clock"),
                            "Timestamp format",
                            "How automatic dates are written, like " + format_unix_time(now, s.timestamp_format) + ".",
                            "Codes: %Y year, %m month, %d day, %H:%M time, %S seconds, %:z offset from UTC.",
                            {{"ISO 8601", "%Y-%m-%dT%H:%M:%S%:z"}, {"Date", "%Y-%m-%d"}, {"Date and time", "%Y-%m-%d %H:%M"}},
                            "%d.%m.%Y %H:%M",
                            "timestamp-format"};
        if (std::optional<std::string> pattern = preset_or_custom_row(context, choice, s.timestamp_format)) {
            if (is_usable_time_pattern(*pattern) && *pattern != s.timestamp_format) {
                s.timestamp_format = std::move(*pattern);
                changed = true;
            }
        }
        allocate_rect(available_width(), 12.0f);
        if (changed) context.push(settings_action::Changed{});
    }

private:
    static bool new_property_row(PageContext& context) {
        const KitContext kit = context.kit();
        const std::vector<PropertyTypeOffer>& types = context.property_types;
        Settings& s = context.settings;
        GuiContext& g = gui();
        const Id choice_id = make_id("property-new-type");
        std::size_t chosen_type = 0;
        for (std::size_t i = 0; i < types.size(); ++i) {
            if (types[i].name == "text") {
                chosen_type = i;
                break;
            }
        }
        if (const std::size_t* kept = g.memory().get<std::size_t>(choice_id)) chosen_type = *kept;
        if (!types.empty()) chosen_type = std::min(chosen_type, types.size() - 1);
        const ImRect row = allocate_rect(available_width(), 50.0f);
        const float cy = row.GetCenter().y;
        const ImRect drop(row.Max.x - 44.0f - 170.0f, cy - 15.0f, row.Max.x - 44.0f, cy + 15.0f);
        TypeOptions options = property_type_options(types, types.empty() ? "" : types[chosen_type].name);
        if (auto picked = dropdown_popup(kit, drop, id_with(choice_id, "select"), options.options, chosen_type)) {
            chosen_type = *picked;
        }
        g.memory().insert<std::size_t>(choice_id, chosen_type);
        const Id field_id = make_id("property-new");
        std::optional<std::string> name;
        in_rect(ImRect(row.Min.x + 14.0f, cy - 15.0f, drop.Min.x - 10.0f, cy + 15.0f),
                [&] { name = add_item_field(kit, field_id, "Add a property\u2026"); });
        if (!name) return false;
        if (!property_name_allowed(s.suggested_properties, *name)) {
            g.memory().insert<std::string>(field_id, *name);  // back in the field, to be corrected
            return false;
        }
        const std::string& type = types.empty() ? std::string("text") : types[chosen_type].name;
        s.suggested_properties.push_back(type == "text" ? new_property_spec(*name) : PropertySpec{*name, type, {}});
        return true;
    }

    static void plugin_sections(PageContext& context) {
        const KitContext kit = context.kit();
        const Theme& t = context.theme;
        std::vector<std::string> owners;
        for (const PropertyTypeOffer& type : context.property_types) {
            if (type.plugin && std::find(owners.begin(), owners.end(), *type.plugin) == owners.end()) owners.push_back(*type.plugin);
        }
        for (const PluginSpec& spec : context.plugin_specs) {
            if (std::find(owners.begin(), owners.end(), spec.plugin_id) == owners.end()) owners.push_back(spec.plugin_id);
        }
        for (const std::string& owner : owners) {
            allocate_rect(available_width(), 18.0f);
            std::string name = owner;
            for (const PluginLabel& p : context.plugins) {
                if (p.id == owner) name = p.name;
            }
            section_title(kit, upper_text(name), 0.0f);
            std::vector<Chip> chips;
            for (const PropertyTypeOffer& type : context.property_types) {
                if (type.plugin == owner) chips.push_back(Chip{.icon = type.icon, .label = type.label});
            }
            if (!chips.empty()) {
                hint_text(kit, "Types it adds, for any property:", t.text_faint, Icon{});
                (void)chips_field(kit, id_with(make_id("plugin-types"), owner), chips, 0.0f);
                allocate_rect(available_width(), 6.0f);
            }
            std::vector<const PluginSpec*> specs;
            for (const PluginSpec& spec : context.plugin_specs) {
                if (spec.plugin_id == owner) specs.push_back(&spec);
            }
            if (specs.empty()) continue;
            const Id panel_id = id_with(make_id("plugin-specs"), owner);
            panel_behind(kit, panel_id);
            const float top = ImGui::GetCursorScreenPos().y;
            for (std::size_t i = 0; i < specs.size(); ++i) {
                const PropertyTypeOffer& type = type_of(context.property_types, specs[i]->spec.type);
                std::optional<std::string> note = property_kind_note(specs[i]->spec, context.property_types);
                PropertyRowAreas areas = property_row(kit, type.icon, specs[i]->spec.name, note, i == 0);
                const float right = outline_tag(kit, type.label, areas.type_slot.Max.x, areas.row.GetCenter().y, 20.0f);
                (void)right;
                Response tip = interact(areas.type_slot, id_with(panel_id, i), Sense::hover());
                show_tooltip(kit, tip, "Set by its plugin");
            }
            remember_height(panel_id, top, ImGui::GetCursorScreenPos().y);
        }
    }
};

}  // namespace

std::unique_ptr<SettingsPage> make_properties_page() { return std::make_unique<PropertiesPage>(); }

}  // namespace tavrik
