#pragma once
// What plugins add to the sidebar: sections, section actions, cards and openers, read from the
// plugin bridge each frame. Plugins do not run in this build; the stand-in has none of each.

#include <map>
#include <string>
#include <vector>

#include "ui/shell/sidebar/sidebar_state.h"

namespace tavrik {

class SidebarPluginBridge {
public:
    virtual ~SidebarPluginBridge() = default;
    virtual std::vector<commands::PluginSection> sections() = 0;
    virtual std::vector<PluginSectionAction> section_actions() = 0;
    virtual std::vector<PluginCardContribution> cards() = 0;
    virtual std::map<std::string, std::string> openers() = 0;
};

// Answers every question with an empty list.
SidebarPluginBridge& sidebar_plugins_stand_in();

// Puts the bridge's lists into the context.
void fill_plugin_lists(SidebarContext& ctx, SidebarPluginBridge& bridge);

}  // namespace tavrik
