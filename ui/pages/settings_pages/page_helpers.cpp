#include "ui/pages/settings_pages/page_helpers.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/daily/daily_note.h"
#include "shared/text_case.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/pages/settings/number_settings.h"
#include "ui/pages/settings_pages/page_place.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/setting_rows.h"

namespace tavrik {
namespace {

// A setting row holding a 150 by 30 text field at the right end of a 160-point control area.
std::optional<std::string> text_row(PageContext& context, Icon icon, std::string_view title,
                                    std::string_view description, Id id, std::string_view value,
                                    std::string_view placeholder) {
    const KitContext kit = context.kit();
    const ImRect c = setting_row(kit, icon, title, description, 160.0f);
    const float cy = c.GetCenter().y;
    return text_field_at(kit, ImRect(c.Max.x - 150.0f, cy - 15.0f, c.Max.x, cy + 15.0f), id, value, placeholder);
}

bool is_font_file(std::string_view value) {
    return value.find('/') != std::string_view::npos || value.find('\\') != std::string_view::npos;
}

}  // namespace

std::optional<std::string> preset_or_custom_row(PageContext& context, const PresetChoice& choice,
                                                std::string_view value) {
    const KitContext kit = context.kit();
    GuiContext& g = gui();
    const Id base = make_id(choice.id_source);
    const Id flag_id = id_with(base, "custom");
    bool flag = false;
    if (const bool* kept = g.memory().get<bool>(flag_id)) flag = *kept;
    std::optional<std::size_t> matching;
    for (std::size_t i = 0; i < choice.presets.size(); ++i) {
        if (choice.presets[i].value == value) {
            matching = i;
            break;
        }
    }
    const bool custom = !matching || flag;
    const std::string description =
        custom ? choice.description + " " + choice.custom_sentence : choice.description;
    const ImRect c = setting_row(kit, choice.icon, choice.title, description, custom ? 340.0f : 160.0f);
    const float cy = c.GetCenter().y;
    const ImRect drop(c.Max.x - 150.0f, cy - 14.0f, c.Max.x, cy + 14.0f);
    std::vector<std::string> labels;
    for (const Preset& p : choice.presets) labels.push_back(p.label);
    labels.push_back("Custom");
    std::optional<std::string> result;
    const std::size_t shown = custom ? choice.presets.size() : *matching;
    if (std::optional<std::size_t> chosen = dropdown(kit, drop, id_with(base, "choice"), labels, shown)) {
        if (*chosen < choice.presets.size()) {
            result = choice.presets[*chosen].value;
            flag = false;
        } else {
            flag = true;
        }
    }
    g.memory().insert<bool>(flag_id, flag);
    if (custom) {
        const ImRect field(c.Min.x, cy - 15.0f, drop.Min.x - 8.0f, cy + 15.0f);
        if (std::optional<std::string> typed = text_field_at(kit, field, id_with(base, "text"), value, choice.placeholder)) {
            result = std::move(typed);
        }
    }
    return result;
}

bool period_section(PageContext& context, const PeriodSpec& spec, std::string& folder, std::string& format,
                    std::string& template_path) {
    const KitContext kit = context.kit();
    std::optional<std::string> name = daily_note_name(folder, format, spec.date);
    const std::string preview = name ? spec.noun_phrase + " goes in " + *name : "The format doesn't make a file name.";
    if (button_row(kit, builtin_icon_or_none("calendar"), spec.name + " notes", preview, "Open") && name) {
        context.push(settings_action::Run{spec.command});
    }
    const std::string lower = lower_text(spec.name);
    bool changed = false;
    if (std::optional<std::string> typed = text_row(context, builtin_icon_or_none("folder"), "Folder", "Empty puts them at the vault's top.",
                                                    id_with(make_id("period-folder"), lower), folder, "Vault top")) {
        if (daily_note_name(*typed, format, spec.date)) {
            folder = std::move(*typed);
            changed = true;
        }
    }
    if (std::optional<std::string> typed =
            text_row(context, builtin_icon_or_none("calendar"), "Name",
                     "Written for the week's Monday or the month's first: GGGG the week's year, WW its number.",
                     id_with(make_id("period-format"), lower), format, "YYYY-MM")) {
        if (daily_note_name(folder, *typed, spec.date)) {
            format = std::move(*typed);
            changed = true;
        }
    }
    if (std::optional<std::string> typed =
            text_row(context, builtin_icon_or_none("file"), "Template", "The note each new one starts from. Empty starts it blank.",
                     id_with(make_id("period-template"), lower), template_path, "Templates/Weekly.md")) {
        template_path = std::move(*typed);
        changed = true;
    }
    return changed;
}

bool font_choice_row(PageContext& context, Icon icon, std::string_view title, std::string_view description,
                     std::string& value, bool monospaced_only) {
    const KitContext kit = context.kit();
    const bool file = is_font_file(value);
    bool found = value.empty();
    if (file) {
        std::error_code ec;
        found = std::filesystem::is_regular_file(std::filesystem::path(value), ec);
    } else {
        for (const FontOffer& f : context.font_families) found = found || f.name == value;
    }
    const std::string shown_description =
        found ? std::string(description) : value + " isn't on this computer, so tavrik's own is used.";
    const ImRect c = setting_row(kit, icon, title, shown_description, 220.0f);
    const float cy = c.GetCenter().y;

    std::vector<DropdownOption> options;
    options.push_back(DropdownOption{.label = "Automatic"});
    options.push_back(DropdownOption{.label = "Font file\u2026"});
    std::optional<std::size_t> shown = value.empty() ? std::optional<std::size_t>(0) : std::nullopt;
    const std::size_t first_family = file ? 3 : 2;
    if (file) {
        options.push_back(DropdownOption{.label = std::filesystem::path(value).filename().string()});
        shown = 2;
    }
    std::vector<const FontOffer*> families;
    for (const FontOffer& f : context.font_families) {
        if (monospaced_only && !f.monospaced) continue;
        if (!file && f.name == value) shown = first_family + families.size();
        families.push_back(&f);
        DropdownOption o{.label = f.name};
        if (f.monospaced && !monospaced_only) o.detail = "monospaced";
        options.push_back(std::move(o));
    }
    const Id id = id_with(make_id("font"), monospaced_only ? "mono" : "any");
    // The kit's list marks no option when none matches: past the end.
    std::optional<std::size_t> chosen =
        search_dropdown(kit, ImRect(c.Min.x, cy - 15.0f, c.Max.x, cy + 15.0f), id, options,
                        shown.value_or(options.size()), "Search fonts");
    if (!chosen) return false;
    if (*chosen == 0) {
        if (value.empty()) return false;
        value.clear();
        return true;
    }
    if (*chosen == 1) {
        context.push(settings_action::PickFont{monospaced_only});
        return false;
    }
    if (file && *chosen == 2) return false;
    const std::string& family = families[*chosen - first_family]->name;
    if (family == value) return false;
    value = family;
    return true;
}

bool percent_slider_row(const KitContext& kit, const ImRect& rect, std::string_view id_text, float& value) {
    const float cy = rect.GetCenter().y;
    const std::string label = std::to_string(static_cast<int>(std::lround(value * 100.0f))) + "%";
    GalleyPtr text = face_text(kit, label, 12.5f, 520.0f, kit.theme.text_muted, 70.0f);
    draw_text(region_painter(), text, {rect.Max.x - width_of(text), cy - height_of(text) / 2}, kit.theme.text_muted);
    const ImRect track(rect.Min.x, cy - 12.0f, rect.Max.x - 52.0f, cy + 12.0f);
    return slider(kit, track, make_id(id_text), value, 0.3f, 1.0f, 0.05f);
}

TypeOptions property_type_options(const std::vector<PropertyTypeOffer>& types, std::string_view current) {
    TypeOptions out;
    for (std::size_t i = 0; i < types.size(); ++i) {
        DropdownOption o{.icon = types[i].icon, .label = types[i].label};
        if (types[i].automatic) o.detail = "Automatic";
        o.separator_above = i > 0 && types[i].group != types[i - 1].group;
        out.options.push_back(std::move(o));
        if (!out.shown && types[i].name == current) out.shown = i;
    }
    return out;
}

PropertyRowAreas property_row(const KitContext& kit, Icon icon, std::string_view name,
                              std::optional<std::string_view> subtitle, bool first) {
    const Theme& t = kit.theme;
    const float w = available_width();
    if (first) allocate_rect(w, 2.0f);
    const ImRect r = allocate_rect(w, 50.0f);
    ImDrawList* dl = region_painter();
    const float cy = r.GetCenter().y;
    const ImRect tile = centred({r.Min.x + 28.0f, cy}, 28.0f, 28.0f);
    fill(dl, tile, 8.0f, t.hover);
    kit_icon(t, dl, icon, tile, t.text_muted);
    const float left = tile.Max.x + 12.0f;
    const float wrap = std::max(r.Max.x - 170.0f - 44.0f - 12.0f - left, 40.0f);
    GalleyPtr head = face_text(kit, name, 14.0f, 540.0f, t.text, wrap);
    GalleyPtr sub = subtitle ? face_text(kit, *subtitle, 12.0f, 450.0f, t.text_faint, wrap) : nullptr;
    const float h = height_of(head) + (sub ? height_of(sub) : 0.0f);
    draw_text(dl, head, {left, cy - h / 2}, t.text);
    if (sub) draw_text(dl, sub, {left, cy - h / 2 + height_of(head)}, t.text_faint);
    PropertyRowAreas areas;
    areas.row = r;
    areas.remove_slot = ImRect(r.Max.x - 44.0f, r.Min.y, r.Max.x, r.Max.y);
    areas.type_slot = ImRect(r.Max.x - 44.0f - 170.0f, cy - 15.0f, r.Max.x - 44.0f, cy + 15.0f);
    return areas;
}

std::optional<std::string> property_kind_note(const PropertySpec& spec, const std::vector<PropertyTypeOffer>&) {
    if (spec.type == "created") return "Filled in with the time a note is made";
    if (spec.type == "updated") return "Set to the time of every save";
    if (spec.type == "choice") {
        if (spec.choices.empty()) return "No options yet";
        if (spec.choices.size() == 1) return "1 option";
        return std::to_string(spec.choices.size()) + " options";
    }
    return std::nullopt;
}

void toggle_settings_zoom(GuiContext& g, Settings& settings, bool unzoom, ImVec2 current) {
    const Id remembered = make_id("settings-size-before-zoom");
    if (!unzoom) {
        g.memory().insert<ImVec2>(remembered, current);
        settings.settings_size = SettingsSize{100000.0f, 100000.0f};
        return;
    }
    ImVec2 back(800.0f, 580.0f);
    if (const ImVec2* kept = g.memory().get<ImVec2>(remembered)) back = *kept;
    settings.settings_size = SettingsSize{back.x, back.y};
}

ImVec2 grip_size(GripDirection d, const ImRect& window, ImVec2 pointer, ImVec2 smallest, ImVec2 largest) {
    const bool horizontal = d != GripDirection::Top && d != GripDirection::Bottom;
    const bool vertical = d != GripDirection::Left && d != GripDirection::Right;
    const ImVec2 c = window.GetCenter();
    float w = horizontal ? 2.0f * std::abs(pointer.x - c.x) : window.GetWidth();
    float h = vertical ? 2.0f * std::abs(pointer.y - c.y) : window.GetHeight();
    return ImVec2(std::clamp(w, smallest.x, largest.x), std::clamp(h, smallest.y, largest.y));
}

GripResult settings_grip(const ImRect& r, ImVec2 smallest, ImVec2 largest) {
    struct Handle {
        GripDirection direction;
        ImRect rect;
        CursorIcon cursor;
    };
    const float k = 14.0f, e = 6.0f;
    // The toolkit has no diagonal cursors: corners show the horizontal one.
    const Handle handles[] = {
        {GripDirection::Left, ImRect(r.Min.x, r.Min.y + k, r.Min.x + e, r.Max.y - k), CursorIcon::ResizeHorizontal},
        {GripDirection::Right, ImRect(r.Max.x - e, r.Min.y + k, r.Max.x, r.Max.y - k), CursorIcon::ResizeHorizontal},
        {GripDirection::Top, ImRect(r.Min.x + k, r.Min.y, r.Max.x - k, r.Min.y + e), CursorIcon::ResizeVertical},
        {GripDirection::Bottom, ImRect(r.Min.x + k, r.Max.y - e, r.Max.x - k, r.Max.y), CursorIcon::ResizeVertical},
        {GripDirection::TopLeft, ImRect(r.Min.x, r.Min.y, r.Min.x + k, r.Min.y + k), CursorIcon::ResizeHorizontal},
        {GripDirection::TopRight, ImRect(r.Max.x - k, r.Min.y, r.Max.x, r.Min.y + k), CursorIcon::ResizeHorizontal},
        {GripDirection::BottomLeft, ImRect(r.Min.x, r.Max.y - k, r.Min.x + k, r.Max.y), CursorIcon::ResizeHorizontal},
        {GripDirection::BottomRight, ImRect(r.Max.x - k, r.Max.y - k, r.Max.x, r.Max.y), CursorIcon::ResizeHorizontal},
    };
    GripResult out;
    for (const Handle& h : handles) {
        Response resp = interact(h.rect, id_with(make_id("settings-grip"), static_cast<std::uint64_t>(h.direction)),
                                 Sense::click_and_drag());
        if (resp.hovered || resp.dragged) gui().set_cursor(h.cursor);
        if (resp.dragged) {
            if (std::optional<ImVec2> p = pointer_position()) out.resized = grip_size(h.direction, r, *p, smallest, largest);
        }
        if (resp.drag_stopped) out.drag_ended = true;
        if (h.direction == GripDirection::Top && resp.double_clicked) out.double_clicked = true;
    }
    return out;
}

bool number_setting_row(const KitContext& kit, Icon icon, std::string_view title,
                        std::optional<std::string_view> description, Settings& settings,
                        float Settings::*field) {
    const NumberSettingRow& row = number_row_of(field);
    return stepper_row(kit, icon, title, description, settings.*field, row.unit, row.step, row.low, row.high);
}

}  // namespace tavrik
