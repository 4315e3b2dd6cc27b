#include "app/process/command_line/run_options.h"

#include <array>

namespace tavrik {
namespace {

constexpr std::array<const char*, 27> kSceneNames = {
    "Empty", "EmptyVault", "Settings", "Palette", "Notices", "Dashboard", "Properties", "Markdown", "Math",
    "Table", "Template", "Canvas", "Drawing", "Welcome", "ReleaseNotes", "Connect", "Toggles", "Tabs",
    "History", "Panels", "PluginReview", "PluginPage", "View", "Panel", "Plugin", "Timings", "Update",
};

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string optional_text(const std::optional<std::string>& text) {
    return text ? "Some(" + quoted(*text) + ")" : "None";
}

const char* yes(bool b) { return b ? "true" : "false"; }

}  // namespace

std::string scene_debug_text(const PreviewScene& scene) {
    std::string name = kSceneNames[static_cast<std::size_t>(scene.kind)];
    switch (scene.kind) {
    case SceneKind::Settings:
    case SceneKind::Panels:
    case SceneKind::PluginReview:
    case SceneKind::PluginPage: return name + "(" + optional_text(scene.text) + ")";
    case SceneKind::View:
    case SceneKind::Panel: return name + "(" + quoted(scene.text.value_or("")) + ")";
    case SceneKind::Welcome:
        return name + "(" + (scene.slide ? "Some(" + std::to_string(*scene.slide) + ")" : std::string("None")) + ")";
    case SceneKind::Connect: return name + "(" + yes(scene.vaults) + ")";
    case SceneKind::History:
        return name + " { compare: " + yes(scene.compare) + ", now: " + yes(scene.now) + " }";
    case SceneKind::Plugin: return name + " { plugin: " + quoted(scene.plugin) + ", name: " + quoted(scene.name) + " }";
    case SceneKind::Update: return name + " { settings: " + yes(scene.settings) + " }";
    default: return name;
    }
}

}  // namespace tavrik
