#pragma once
// Carrying out what the user did in the properties panel of the note in front: edits of its
// front matter, removals (kept so a notice can put them back), a property's remembered type,
// and links and addresses followed. A note open only to read takes no edits.

#include <cstddef>
#include <string_view>
#include <vector>

#include "ui/inspector/inspector.h"
#include "ui/property_types/property_spec.h"

namespace tavrik {

struct App;

// Removed properties kept for their notices, at most.
inline constexpr std::size_t kRemovedPropertiesKept = 16;

PropertySpec property_spec_of(std::string_view name, std::string_view type);

void apply_property_actions(App& app, std::size_t note_index, std::vector<InspectorAction> actions, double now);

}  // namespace tavrik
