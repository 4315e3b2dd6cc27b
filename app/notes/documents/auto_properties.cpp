#include "app/notes/documents/auto_properties.h"

#include "app/process/record/app.h"
#include "core/markdown/properties.h"
#include "ui/views/property_types/property_type.h"

namespace tavrik {

std::optional<std::pair<std::string, std::string>> automatic_property(const PropertySpec& property, AutoKind wanted,
                                                                      const App& app) {
    for (const auto& type : builtin_property_types()) {
        if (type->name() != property.type || type->auto_kind() != wanted) continue;
        std::optional<std::string> value = type->auto_value(app.settings.timestamp_format);
        if (!value) return std::nullopt;
        return std::make_pair(property.name, std::move(*value));
    }
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> automatic_values(const App& app, std::uint8_t moment) {
    std::vector<std::pair<std::string, std::string>> values;
    for (const PropertySpec& spec : app.settings.suggested_properties) {
        if (auto entry = automatic_property(spec, static_cast<AutoKind>(moment), app)) values.push_back(std::move(*entry));
    }
    return values;
}

std::vector<std::pair<std::string, std::string>> auto_property_specs(const App& app) {
    std::vector<std::pair<std::string, std::string>> values = automatic_values(app, 1);
    for (auto& entry : automatic_values(app, 2)) values.push_back(std::move(entry));
    return values;
}

std::string auto_properties_block(const App& app) {
    std::vector<Property> properties;
    for (auto& [name, value] : auto_property_specs(app)) set_property(properties, name, PropertyValue::text(std::move(value)));
    return format_properties(properties);
}

}  // namespace tavrik
