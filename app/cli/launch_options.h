#pragma once
// What the command line asks of a windowed start; handed unchanged from the run function to
// the application record.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavrik {

struct LaunchOptions {
    std::vector<std::filesystem::path> preview_plugin_folders;
    std::optional<std::filesystem::path> vault;
    std::optional<std::filesystem::path> record;
    std::optional<std::string> multi;
    // The preview screen's name; previews are not in this build, so this stays empty.
    std::optional<std::string> preview;
    std::optional<long> after_update;
    bool trust = false;
    bool dev = false;
};

}  // namespace tavrik
