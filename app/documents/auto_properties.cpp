#include "app/documents/auto_properties.h"

#include "app/record/app.h"
#include "core/markdown/properties.h"
#include "ui/property_types/property_type.h"

namespace tavrik {

std::vector<std::pair<std::string, std::string>> automatic_values(const App& app, std::uint8_t moment) {
    std::vector<std::pair<std::string, std::string>> values;
    for (const PropertySpec& spec : app.settings.suggested_properties) {
        const PropertyType& type = find_property_type(builtin_property_types(), spec.type);
        if (static_cast<std::uint8_t>(type.auto_kind()) != moment) continue;
        std::optional<std::string> value = type.auto_value(app.settings.timestamp_format);
        if (value) values.emplace_back(spec.name, std::move(*value));
    }
    return values;
}

std::string auto_properties_block(const App& app) {
    std::vector<Property> properties;
    for (std::uint8_t moment : {std::uint8_t{1}, std::uint8_t{2}}) {
        for (auto& [name, value] : automatic_values(app, moment))
            set_property(properties, name, PropertyValue::text(std::move(value)));
    }
    return format_properties(properties);
}

}  // namespace tavrik
