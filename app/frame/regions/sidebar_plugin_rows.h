#pragma once
// What the sidebar shows of the plugins besides their sections: the buttons on section
// headings and the opener each kind of file goes to. Built again only when the plugins' places,
// the plugin table, the open vault, the running scripts, the sections or the opener settings
// moved on since the last build (plugin_rows_stage.h builds them).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/shell/sidebar/sidebar_state.h"

namespace tavrik {

struct SidebarPluginRows {
    std::vector<PluginSectionAction> section_actions;
    std::map<std::string, std::string> openers;  // file kind name -> opener's display name
    // What they were built from.
    bool built = false;
    std::uint64_t generation = 0;
    std::optional<std::filesystem::path> vault;
    std::vector<std::string> running;
    std::vector<std::string> sections;
    std::map<std::string, std::string, std::less<>> open_with;
    std::uint64_t builds = 0;
};

}  // namespace tavrik
