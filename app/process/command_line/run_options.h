#pragma once
// What the command-line entry hands to the run function for a window, and the scene a
// preview window shows in place of the user's session.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavrik {

enum class SceneKind : std::uint8_t {
    Empty, EmptyVault, Settings, Palette, Notices, Dashboard, Properties, Markdown, Math, Table, Template,
    Canvas, Drawing, Welcome, ReleaseNotes, Connect, Toggles, Tabs, History, Panels, PluginReview,
    PluginPage, View, Panel, Plugin, Timings, Update,
};

struct PreviewScene {
    SceneKind kind = SceneKind::Empty;
    // Settings: the page; Panels: which; PluginReview, PluginPage: the id; View, Panel: the key.
    std::optional<std::string> text;
    std::optional<std::uint64_t> slide;  // Welcome
    bool vaults = false;                 // Connect: at picking a vault
    bool compare = false;                // History
    bool now = false;                    // History
    bool settings = false;               // Update
    std::string plugin;                  // Plugin: the plugin's id
    std::string name;                    // Plugin: the preview's name
    friend bool operator==(const PreviewScene&, const PreviewScene&) = default;
};

// The variant's name followed by its values, like History { compare: true, now: false }; a
// scene's temporary folder is named after its hash.
std::string scene_debug_text(const PreviewScene& scene);

struct RunOptions {
    std::vector<std::filesystem::path> plugins;
    std::optional<std::filesystem::path> vault;
    std::optional<std::filesystem::path> record;
    std::optional<std::string> multi;
    std::optional<PreviewScene> preview;
    std::optional<std::uint32_t> after_update;
    bool trust = false;
    bool dev = false;
};

}  // namespace tavrik
