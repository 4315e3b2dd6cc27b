#pragma once
// Dialogs plugin scripts queue. They wait while the application's own dialog is open and are
// answered strictly oldest first.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <cstdint>

namespace tavrik {

struct PluginDialog {
    std::string plugin;  // the plugin's id
    std::string plugin_name;
    std::string key;  // names the dialog to the script
    std::string title;
    std::string message;
    std::vector<std::string> lines;
    std::vector<std::string> buttons;
    std::uint8_t first_style = 0;  // the first button's: 0 primary, 1 danger, 2 plain
    std::optional<std::string> detail;
};

}  // namespace tavrik
