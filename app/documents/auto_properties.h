#pragma once
// The automatic properties: the suggested properties whose type fills them in by itself,
// at creation ("created") or at every save ("updated").

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tavrik {

struct App;

// (name, value now) of every suggested property whose type is automatic at that moment
// (1 at creation, 2 at save), in the settings' order.
std::vector<std::pair<std::string, std::string>> automatic_values(const App& app, std::uint8_t moment);

// The front matter of a new note: the properties set at creation, then those set at save;
// empty when there are none.
std::string auto_properties_block(const App& app);

}  // namespace tavrik
