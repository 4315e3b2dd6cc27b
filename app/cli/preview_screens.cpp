#include "app/cli/preview_screens.h"

#include <array>
#include <utility>

namespace tavrik {

std::optional<PreviewScreen> preview_screen_by_name(std::string_view name) {
    using K = PreviewKind;
    static const std::array<std::pair<std::string_view, PreviewScreen>, 26> whole = {{
        {"empty", {K::Empty}},
        {"hello", {K::Empty}},
        {"empty-vault", {K::EmptyVault}},
        {"settings", {K::Settings}},
        {"palette", {K::Palette}},
        {"notices", {K::Notices}},
        {"dashboard", {K::Dashboard}},
        {"properties", {K::Properties}},
        {"markdown", {K::Markdown}},
        {"math", {K::Math}},
        {"table", {K::Table}},
        {"template", {K::Template}},
        {"canvas", {K::Canvas}},
        {"drawing", {K::Drawing}},
        {"welcome", {K::Welcome}},
        {"release-notes", {K::ReleaseNotes}},
        {"connect", {K::Connect, std::nullopt, false}},
        {"connect-vaults", {K::Connect, std::nullopt, true}},
        {"toggles", {K::Toggles}},
        {"tabs", {K::Tabs}},
        {"history", {K::History, std::nullopt, false, false}},
        {"history-compare", {K::History, std::nullopt, true, false}},
        {"history-now", {K::History, std::nullopt, true, true}},
        {"panels", {K::Panels}},
        {"plugin-review", {K::PluginReview}},
        {"update", {K::Update, std::nullopt, false}},
    }};
    for (const auto& [key, screen] : whole) {
        if (key == name) return screen;
    }
    constexpr std::string_view settings = "settings:";
    if (name.size() > settings.size() && name.starts_with(settings)) {
        return PreviewScreen{K::Settings, std::string(name.substr(settings.size()))};
    }
    constexpr std::string_view panels = "panels:";
    if (name.starts_with(panels)) return PreviewScreen{K::Panels, std::string(name.substr(panels.size()))};
    return std::nullopt;
}

}  // namespace tavrik
