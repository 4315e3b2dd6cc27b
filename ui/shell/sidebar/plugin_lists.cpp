#include "ui/shell/sidebar/plugin_lists.h"

namespace tavrik {
namespace {

class NoSidebarPlugins final : public SidebarPluginBridge {
public:
    std::vector<commands::PluginSection> sections() override { return {}; }
    std::vector<PluginSectionAction> section_actions() override { return {}; }
    std::vector<PluginCardContribution> cards() override { return {}; }
    std::map<std::string, std::string> openers() override { return {}; }
};

}  // namespace

SidebarPluginBridge& sidebar_plugins_stand_in() {
    static NoSidebarPlugins bridge;
    return bridge;
}

void fill_plugin_lists(SidebarContext& ctx, SidebarPluginBridge& bridge) {
    ctx.plugin_sections = bridge.sections();
    ctx.section_actions = bridge.section_actions();
    ctx.plugin_cards = bridge.cards();
    ctx.openers = bridge.openers();
}

}  // namespace tavrik
