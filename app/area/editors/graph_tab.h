#pragma once
// The graph as a view tab: the vault's notes and links drawn by the graph view, a clicked dot
// opening its note. Registered under the graph's view kind when the application starts.

#include <memory>
#include <string_view>
#include <vector>

#include "app/process/area_state/view_kinds.h"

namespace tavrik {

// The graph view over its saved state ("around:1" starts around the current note).
std::unique_ptr<PluginView> make_graph_tab(std::string_view state);
// Registers the graph's view kind, so "view.open.tavrik.graph" opens it in a tab.
void register_graph_view_kind(std::vector<ViewKind>& kinds);

}  // namespace tavrik
