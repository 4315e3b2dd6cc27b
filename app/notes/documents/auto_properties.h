#pragma once
// The automatic properties: the suggested properties whose type fills them in by itself,
// at creation ("created") or at every save ("updated").

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/views/property_types/property_spec.h"
#include "ui/views/property_types/property_type.h"

namespace tavrik {

struct App;

// The value the application fills in itself for the suggested property, made by the first
// registered type named by the property's type and whose kind is `wanted`: (name, value), or
// none when no such type makes one.
std::optional<std::pair<std::string, std::string>> automatic_property(const PropertySpec& property, AutoKind wanted,
                                                                      const App& app);

// (name, value now) of every suggested property whose type is automatic at that moment
// (1 at creation, 2 at save), in the settings' order.
std::vector<std::pair<std::string, std::string>> automatic_values(const App& app, std::uint8_t moment);

// (name, value now) of the properties the application fills in itself: those set at creation,
// then those set at every save.
std::vector<std::pair<std::string, std::string>> auto_property_specs(const App& app);

// The front matter of a new note: the properties set at creation, then those set at save;
// empty when there are none.
std::string auto_properties_block(const App& app);

}  // namespace tavrik
