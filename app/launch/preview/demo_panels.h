#pragma once
// The demo's side panels (Note info, Writing goals, Tasks), which read the current note's live
// text every frame, the Pinned sidebar section's items, and their registration among the
// plugins' side panels of a preview window.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "ui/shell/chrome/side_panel.h"
#include "app/launch/preview/demo_vault.h"
#include "ui/shell/commands/plugin_section.h"
#include "ui/kit/basics/kit_context.h"

namespace tavrik {

struct App;
struct VaultIndex;

// What a demo panel reads each frame; note and text are absent when no note tab is current.
struct DemoPanelContext {
    const VaultIndex* index = nullptr;
    std::optional<std::filesystem::path> note;
    std::optional<std::string_view> text;
    std::optional<std::filesystem::path> vault;
    std::uint64_t now = 0;  // Unix seconds, for the Saved row
};

void note_info_panel(const KitContext& kit, const DemoPanelContext& context);
void writing_goal_panel(const KitContext& kit, const DemoPanelContext& context);
void tasks_panel(const KitContext& kit, const DemoPanelContext& context);

// "notes" (the written files as children, keyed by their disk path, their count as detail)
// and "settings" (runs the settings command).
std::vector<commands::SectionItem> pinned_section_items(const WrittenFiles& written);

// The demo's panels, in the order they are offered: demo.info, demo.goals, demo.tasks.
std::vector<PanelKind> demo_panel_kinds(const std::vector<std::string_view>& ids);

// Registers the given demo panels among the plugins' side panels, each with its toggle command:
// the three above drawn by the program, the sample sync panel from its plugin's view.
void register_demo_panels(App& app, const std::vector<std::string_view>& ids);

}  // namespace tavrik
