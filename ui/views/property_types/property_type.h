#pragma once
// The type of a note property: which editor draws its value, its icon, what a new property
// starts with and whether the application fills it in by itself. The fourteen built-in types
// share one implementation whose whole state is the type number; the registry lists them in
// number order and answers "text" for a word no type has.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/markdown/properties.h"
#include "ui/kit/paint/icon.h"
#include "ui/views/property_types/property_spec.h"
#include "ui/kit/text_pieces/list_matchers.h"

namespace tavrik {

struct EditorContext;

enum class AutoKind : std::uint8_t { None = 0, Created = 1, Updated = 2 };

class PropertyType {
public:
    virtual ~PropertyType() = default;
    virtual std::string_view name() const = 0;
    virtual std::string_view label() const = 0;
    virtual Icon icon() const = 0;
    virtual bool is_list() const = 0;
    // The type menu puts a divider between types of different groups.
    virtual std::string_view group() const = 0;
    virtual PropertyValue initial_value(const PropertySpec* spec, std::string_view timestamp_format) const = 0;
    virtual AutoKind auto_kind() const = 0;
    virtual std::optional<std::string> auto_value(std::string_view timestamp_format) const = 0;
    // Draws the value's editor; a new value when the user changed it, else none.
    virtual std::optional<PropertyValue> editor(EditorContext& context, const PropertyValue& value) const = 0;
};

// The built-in type numbers.
enum class BuiltinType : std::uint8_t {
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
inline constexpr std::size_t builtin_type_count = 14;

class BuiltinPropertyType final : public PropertyType {
public:
    explicit BuiltinPropertyType(BuiltinType number) : number_(number) {}
    BuiltinType number() const { return number_; }

    std::string_view name() const override;
    std::string_view label() const override;
    Icon icon() const override;
    bool is_list() const override;
    std::string_view group() const override;
    PropertyValue initial_value(const PropertySpec* spec, std::string_view timestamp_format) const override;
    AutoKind auto_kind() const override;
    std::optional<std::string> auto_value(std::string_view timestamp_format) const override;
    std::optional<PropertyValue> editor(EditorContext& context, const PropertyValue& value) const override;

private:
    BuiltinType number_;
};

using PropertyTypes = std::vector<std::unique_ptr<const PropertyType>>;

// The registry: the fourteen built-in types in number order.
PropertyTypes property_types();
// The process's one registry, built on first use.
const PropertyTypes& builtin_property_types();

// The first type whose name is exactly the word, else "text" (which a registry always holds).
const PropertyType& find_property_type(const PropertyTypes& types, std::string_view word);

// Operation 6 of the built-in types: empty text, "false", an empty list, the property spec's first
// choice, or the current time for the automatic types.
PropertyValue initial_property_value(BuiltinType number, const PropertySpec* spec,
                                     std::string_view timestamp_format);
// For created and updated, the current time written with the pattern; none for other kinds.
std::optional<std::string> automatic_property_value(AutoKind kind, std::string_view timestamp_format);

// The entry the type picker's search reads.
PropertyKindEntry property_kind_entry(const PropertyType& type);

}  // namespace tavrik
