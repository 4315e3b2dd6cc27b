#pragma once
// The 14 kinds of a note property, their table (key, label, icon, group, list, automatic), and
// the interface through which the application handles a kind.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/kit_context.h"
#include "ui/paint/icon.h"
#include "ui/property_types/property_spec.h"
#include "ui/shell/list_matchers.h"

namespace tavrik {

enum class PropertyType : std::uint8_t {
    Text,
    Number,
    Checkbox,
    Date,
    DateTime,
    List,
    Tags,
    Link,
    Url,
    Color,
    Icon,
    Choice,
    Created,
    Updated,
};

inline constexpr std::size_t property_type_count = 14;

struct PropertyTypeRow {
    std::string_view key;
    std::string_view label;
    std::string_view icon;  // built-in icon name
    std::string_view group;
    bool list = false;
    std::uint8_t automatic = 0;  // 1: set once when the note is made; 2: on every save
};

const std::array<PropertyTypeRow, property_type_count>& property_type_table();
const PropertyTypeRow& property_type_row(PropertyType type);
std::optional<PropertyType> property_type_from_key(std::string_view key);
// The entry the type picker's search reads.
PropertyKindEntry property_kind_entry(PropertyType type);

class PropertyKind {
public:
    virtual ~PropertyKind() = default;
    virtual std::string_view key() const = 0;
    virtual std::string_view label() const = 0;
    virtual tavrik::Icon icon() const = 0;
    virtual bool is_list() const = 0;
    virtual std::string_view group() const = 0;
    // A list kind starts with an empty list: an empty vector and `list` set.
    struct Value {
        std::string text;
        std::vector<std::string> items;
        bool list = false;
        friend bool operator==(const Value&, const Value&) = default;
    };
    virtual Value initial_value(const PropertySpec& spec, std::string_view timestamp_format) const = 0;
    virtual std::uint8_t automatic() const = 0;
    virtual std::optional<std::string> automatic_value(std::string_view timestamp_format) const = 0;
    // The inspector's value editor; true when the value changed.
    virtual bool edit_value(const KitContext& kit, Value& value) const = 0;
};

// The kinds in table order, one object each.
std::vector<std::unique_ptr<PropertyKind>> builtin_property_kinds();
std::unique_ptr<PropertyKind> property_kind(PropertyType type);

}  // namespace tavrik
