#pragma once
// The properties panel of the note in front, and carrying out what the user did there: edits of
// its front matter, removals (kept so a notice can put them back), a property's remembered type,
// and links and addresses followed. A note open only to read takes no edits.

#include <cstddef>
#include <string_view>
#include <vector>

#include "ui/pages/inspector.h"
#include "ui/views/property_types/property_spec.h"

namespace tavrik {

struct App;

// Removed properties kept for their notices, at most.
inline constexpr std::size_t kRemovedPropertiesKept = 16;

PropertySpec property_spec_of(std::string_view name, std::string_view type);

// The types offered for a vault's properties: the vault's own, in order, then those of
// `further` whose name (A-Z folded) the vault's own don't have, in order.
std::vector<PropertySpec> offered_property_types(const std::vector<PropertySpec>& own,
                                                 const std::vector<PropertySpec>& further);

void apply_property_actions(App& app, std::size_t note_index, std::vector<InspectorAction> actions, double now);

// Draws the properties of the note at `note_index` in the current region through the inspector
// and carries out what the user did. The parsed properties are kept until the note in front or
// its text changes; the specs until the suggested properties change.
void properties_panel(App& app, std::size_t note_index, double now);

}  // namespace tavrik
