#include "ui/property_types/property_type.h"

#include "core/dates/dates.h"
#include "ui/paint/icon_names.h"

namespace tavrik {

namespace {

constexpr std::array<PropertyTypeRow, property_type_count> table{{
    {"text", "Text", "text", "basic", false, 0},
    {"number", "Number", "number", "basic", false, 0},
    {"checkbox", "Checkbox", "check", "basic", false, 0},
    {"date", "Date", "calendar", "dates", false, 0},
    {"datetime", "Date and time", "calendar", "dates", false, 0},
    {"list", "List", "list", "lists", true, 0},
    {"tags", "Tags", "tag", "lists", true, 0},
    {"link", "Link to a note", "link", "links", false, 0},
    {"url", "Web address", "link", "links", false, 0},
    {"color", "Color", "appearance", "other", false, 0},
    {"icon", "Icon", "bulb", "other", false, 0},
    {"choice", "Choice", "list", "other", false, 0},
    {"created", "Created", "calendar", "automatic", false, 1},
    {"updated", "Updated", "clock", "automatic", false, 2},
}};

class TypeKind final : public PropertyKind {
public:
    explicit TypeKind(PropertyType type) : type_(type), row_(property_type_row(type)) {}

    std::string_view key() const override { return row_.key; }
    std::string_view label() const override { return row_.label; }
    tavrik::Icon icon() const override { return builtin_icon(row_.icon).value_or(tavrik::Icon{}); }
    bool is_list() const override { return row_.list; }
    std::string_view group() const override { return row_.group; }
    std::uint8_t automatic() const override { return row_.automatic; }

    Value initial_value(const PropertySpec& spec, std::string_view timestamp_format) const override {
        Value v;
        switch (type_) {
        case PropertyType::List:
        case PropertyType::Tags: v.list = true; break;
        case PropertyType::Checkbox: v.text = "false"; break;
        case PropertyType::Created:
        case PropertyType::Updated: v.text = *automatic_value(timestamp_format); break;
        case PropertyType::Choice:
            if (!spec.choices.empty()) v.text = spec.choices.front();
            break;
        default: break;
        }
        return v;
    }

    std::optional<std::string> automatic_value(std::string_view timestamp_format) const override {
        if (row_.automatic == 0) return std::nullopt;
        return format_unix_time(static_cast<std::int64_t>(unix_now()), timestamp_format);
    }

    // The inspector's value editors are not in this build: nothing is drawn or changed.
    bool edit_value(const KitContext&, Value&) const override { return false; }

private:
    PropertyType type_;
    const PropertyTypeRow& row_;
};

}  // namespace

const std::array<PropertyTypeRow, property_type_count>& property_type_table() { return table; }

const PropertyTypeRow& property_type_row(PropertyType type) {
    return table[static_cast<std::size_t>(type)];
}

std::optional<PropertyType> property_type_from_key(std::string_view key) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].key == key) return static_cast<PropertyType>(i);
    }
    return std::nullopt;
}

PropertyKindEntry property_kind_entry(PropertyType type) {
    const PropertyTypeRow& row = property_type_row(type);
    return {std::string(row.key), std::string(row.label), builtin_icon(row.icon).value_or(Icon{}),
            std::string(row.group)};
}

std::unique_ptr<PropertyKind> property_kind(PropertyType type) { return std::make_unique<TypeKind>(type); }

std::vector<std::unique_ptr<PropertyKind>> builtin_property_kinds() {
    std::vector<std::unique_ptr<PropertyKind>> kinds;
    for (std::size_t i = 0; i < property_type_count; ++i) kinds.push_back(property_kind(static_cast<PropertyType>(i)));
    return kinds;
}

}  // namespace tavrik
