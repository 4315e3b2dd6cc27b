#pragma once
// Pieces several settings pages share: a preset choice with a "Custom" escape, the section of
// one kind of periodic note, the font row, the percentage slider row, the property rows of the
// Properties page and their notes, the window's zoom and resize handles, and two pieces of the
// Logs page (its sub-path and its line filter).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dates/civil_date.h"
#include "ui/pages/settings_pages/settings_page.h"
#include "ui/kit/widgets/dropdown.h"

namespace tavrik {

struct Preset {
    std::string label;
    std::string value;
};

struct PresetChoice {
    Icon icon;
    std::string title;
    std::string description;
    std::string custom_sentence;  // added to the description in custom mode
    std::vector<Preset> presets;
    std::string placeholder;
    std::string id_source;
};

// A new value when the user chose a preset or typed a custom one.
std::optional<std::string> preset_or_custom_row(PageContext& context, const PresetChoice& choice,
                                                std::string_view value);

struct PeriodSpec {
    std::string name;         // "Weekly"
    std::string noun_phrase;  // "This week's"
    commands::Command command = commands::Command::OpenThisWeek;
    CivilDate date;           // the day the current note is named for
};

// Whether the period's folder, format or template changed; the caller pushes Changed.
bool period_section(PageContext& context, const PeriodSpec& spec, std::string& folder, std::string& format,
                    std::string& template_path);

// The stepper row of a number setting, stepping by its step within its range, with its unit.
bool number_setting_row(const KitContext& kit, Icon icon, std::string_view title,
                        std::optional<std::string_view> description, Settings& settings,
                        float Settings::*field);

// Whether the font value changed; "Font file…" pushes PickFont.
bool font_choice_row(PageContext& context, Icon icon, std::string_view title, std::string_view description,
                     std::string& value, bool monospaced_only);

bool percent_slider_row(const KitContext& kit, const ImRect& rect, std::string_view id_text, float& value);

struct TypeOptions {
    std::vector<DropdownOption> options;
    std::optional<std::size_t> shown;
};
TypeOptions property_type_options(const std::vector<PropertyTypeOffer>& types, std::string_view current);

// The areas of a property row's two control slots: the 170-point type slot and the 44-point
// remove slot at the right.
struct PropertyRowAreas {
    ImRect row;
    ImRect type_slot;
    ImRect remove_slot;
};
PropertyRowAreas property_row(const KitContext& kit, Icon icon, std::string_view name,
                              std::optional<std::string_view> subtitle, bool first);

// "Filled in with the time a note is made", "Set to the time of every save", or the number of
// a choice's options; nothing otherwise.
std::optional<std::string> property_kind_note(const PropertySpec& spec, const std::vector<PropertyTypeOffer>& types);

// The Properties page's refusals: a name with "," or ":" or one already listed (A-Z folded);
// an option with ",", ":", "=" or "|" or one already there.
bool property_name_allowed(const std::vector<PropertySpec>& specs, std::string_view name);
bool property_option_allowed(const std::vector<std::string>& options, std::string_view option);

// Whether a daily template setting names a note inside the vault: relative, no "..".
std::optional<std::filesystem::path> daily_template_path(const std::filesystem::path& vault, std::string_view setting);

// Zooming remembers the size (under "settings-size-before-zoom") and asks for the largest one;
// un-zooming puts the remembered size back, or 800 by 580.
void toggle_settings_zoom(GuiContext& gui, Settings& settings, bool unzoom, ImVec2 current);

enum class GripDirection : std::uint8_t { Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };
struct GripResult {
    std::optional<ImVec2> resized;
    bool double_clicked = false;
    bool drag_ended = false;
};
// The new size for a handle dragged to the pointer: the window stays centred.
ImVec2 grip_size(GripDirection direction, const ImRect& window, ImVec2 pointer, ImVec2 smallest, ImVec2 largest);
GripResult settings_grip(const ImRect& window, ImVec2 smallest, ImVec2 largest);

}  // namespace tavrik
