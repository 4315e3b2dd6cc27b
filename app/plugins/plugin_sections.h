#pragma once
// The sidebar sections plugins' scripts add: registered as "plugin/key", their rows read from
// what the script sets, what each takes on drop, and drops handed to the plugin's script.

#include <string_view>
#include <vector>

#include "core/value/value.h"
#include "script/runtime/host_request.h"
#include "ui/shell/commands/plugin_section.h"
#include "ui/shell/sidebar/sidebar_action.h"

namespace tavrik {

struct App;

// Appends a section, or retitles the one with that id keeping its rows, rules and place.
// False for the sidebar's own ids.
bool insert_sidebar_section(App& app, std::string_view id, std::string_view title);
// Takes the section out; nothing for an unknown id.
void remove_sidebar_section(App& app, std::string_view id);

// The rows of the plugin's section, read from the script's list; note paths are read inside
// the open vault. A plugin that may not read notes keeps only "items" in each row's drop list.
void set_plugin_section_items(App& app, std::string_view plugin, const script::req::SectionItems& set);
// What the plugin's section takes on drop. Without notes.read only "items" is kept, and the
// plugin's log says why when more was asked.
void set_plugin_section_drops(App& app, std::string_view plugin, const script::req::SectionDrops& set);

// The sections in the order first added.
const std::vector<commands::PluginSection>& plugin_sidebar_sections(const App& app);

// Hands `told` (what the plugin is told of the drop) to the running script of the section's
// plugin when the section, or the row it landed in, accepts what was dragged; false when
// nothing was handed on.
bool deliver_section_drop(App& app, const sidebar_action::DropOnSection& drop, PlainData told);

// A click on a row of the plugin's section "{plugin}/{name}": its plugin hears "sidebar.item"
// with the name and the row's id when it listens for it. Other plugins are not told; nothing
// for a section id without a valid plugin id.
void tell_section_item_clicked(App& app, std::string_view section, std::string_view item);

}  // namespace tavrik
