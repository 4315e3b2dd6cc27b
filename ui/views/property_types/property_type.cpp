#include "ui/views/property_types/property_type.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "core/dates/dates.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/views/property_types/property_editor.h"

namespace tavrik {
namespace {

struct Row {
    std::string_view name;
    std::string_view label;
    std::string_view icon;  // built-in icon name
    std::string_view group;
    bool list;
    AutoKind automatic;
};

constexpr std::array<Row, builtin_type_count> rows{{
    {"text", "Text", "text", "basic", false, AutoKind::None},
    {"number", "Number", "number", "basic", false, AutoKind::None},
    {"checkbox", "Checkbox", "check", "basic", false, AutoKind::None},
    {"date", "Date", "calendar", "dates", false, AutoKind::None},
    {"datetime", "Date and time", "calendar", "dates", false, AutoKind::None},
    {"list", "List", "list", "lists", true, AutoKind::None},
    {"tags", "Tags", "tag", "lists", true, AutoKind::None},
    {"link", "Link to a note", "link", "links", false, AutoKind::None},
    {"url", "Web address", "link", "links", false, AutoKind::None},
    {"color", "Color", "appearance", "other", false, AutoKind::None},
    {"icon", "Icon", "bulb", "other", false, AutoKind::None},
    {"choice", "Choice", "list", "other", false, AutoKind::None},
    {"created", "Created", "calendar", "automatic", false, AutoKind::Created},
    {"updated", "Updated", "clock", "automatic", false, AutoKind::Updated},
}};

const Row& row_of(BuiltinType number) { return rows[static_cast<std::size_t>(number)]; }

}  // namespace

std::string_view BuiltinPropertyType::name() const { return row_of(number_).name; }
std::string_view BuiltinPropertyType::label() const { return row_of(number_).label; }
Icon BuiltinPropertyType::icon() const { return builtin_icon(row_of(number_).icon).value_or(Icon{}); }
bool BuiltinPropertyType::is_list() const { return row_of(number_).list; }
std::string_view BuiltinPropertyType::group() const { return row_of(number_).group; }
AutoKind BuiltinPropertyType::auto_kind() const { return row_of(number_).automatic; }

PropertyValue BuiltinPropertyType::initial_value(const PropertySpec* spec,
                                                 std::string_view timestamp_format) const {
    return initial_property_value(number_, spec, timestamp_format);
}

std::optional<std::string> BuiltinPropertyType::auto_value(std::string_view timestamp_format) const {
    return automatic_property_value(auto_kind(), timestamp_format);
}

std::optional<PropertyValue> BuiltinPropertyType::editor(EditorContext& context,
                                                         const PropertyValue& value) const {
    return edit_property_value(number_, context, value);
}

PropertyValue initial_property_value(BuiltinType number, const PropertySpec* spec,
                                     std::string_view timestamp_format) {
    switch (number) {
    case BuiltinType::List:
    case BuiltinType::Tags: return PropertyValue::list({});
    case BuiltinType::Checkbox: return PropertyValue::text("false");
    case BuiltinType::Created:
    case BuiltinType::Updated:
        return PropertyValue::text(*automatic_property_value(row_of(number).automatic, timestamp_format));
    case BuiltinType::Choice:
        return PropertyValue::text(spec && !spec->choices.empty() ? spec->choices.front() : std::string());
    default: return PropertyValue::text({});
    }
}

std::optional<std::string> automatic_property_value(AutoKind kind, std::string_view timestamp_format) {
    if (kind == AutoKind::None) return std::nullopt;
    return format_unix_time(static_cast<std::int64_t>(unix_now()), timestamp_format);
}

PropertyTypes property_types() {
    PropertyTypes types;
    for (std::size_t i = 0; i < builtin_type_count; ++i)
        types.push_back(std::make_unique<BuiltinPropertyType>(static_cast<BuiltinType>(i)));
    return types;
}

const PropertyTypes& builtin_property_types() {
    static const PropertyTypes types = property_types();
    return types;
}

const PropertyType& find_property_type(const PropertyTypes& types, std::string_view word) {
    const PropertyType* text = nullptr;
    for (const auto& type : types) {
        if (type->name() == word) return *type;
        if (!text && type->name() == "text") text = type.get();
    }
    if (!text) {
        std::fputs("text is built in\n", stderr);
        std::abort();
    }
    return *text;
}

PropertyKindEntry property_kind_entry(const PropertyType& type) {
    return {std::string(type.name()), std::string(type.label()), type.icon(), std::string(type.group())};
}

}  // namespace tavrik
