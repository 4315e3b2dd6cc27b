#include "app/area/editors/dashboard.h"

#include <algorithm>
#include <filesystem>

#include <imgui.h>

#include "app/process/area_state/view_context.h"
#include "app/commands/item_lists/short_texts.h"
#include "core/vault/index_queries.h"
#include "core/vault/vault_index.h"
#include "core/vault/vault_tree.h"
#include "fs/vault_path.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/charts.h"
#include "ui/kit/widgets/chips_field.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/list_rows.h"

namespace tavrik {
namespace {

constexpr float kButtonWidth = 120.0f;
constexpr float kButtonHeight = 30.0f;
constexpr std::size_t kShownTags = 24;

std::string row_label(const AreaViewContext& ctx, const std::filesystem::path& path) {
    if (ctx.note_index) {
        if (std::optional<std::string> title = note_title(*ctx.note_index, path); title && !title->empty()) return *title;
    }
    return path.stem().string();
}

}  // namespace

void show_dashboard(const KitContext& kit, AreaViewContext& ctx) {
    const GalleyPtr heading = face_text(kit, "Dashboard", 22.0f, 650.0f, kit.theme.heading, available_width());
    const ImRect heading_rect = allocate_rect(available_width(), height_of(heading) + 8.0f);
    draw_text(region_painter(), heading, heading_rect.Min, kit.theme.heading);

    const ImRect button = allocate_rect(kButtonWidth, kButtonHeight);
    if (kit_button(kit, button, region_id("dashboard-new"), builtin_icon("plus").value_or(Icon{}), "New note",
                   Tone::Primary)
            .clicked)
        ctx.actions.push_back({ViewAction::Kind::RunCommand, "new_note"});

    std::vector<const VaultTreeNode*> notes;
    if (ctx.tree_nodes) collect_note_nodes(*ctx.tree_nodes, notes);
    std::vector<TagCount> tags = ctx.note_index ? sorted_tags(*ctx.note_index) : std::vector<TagCount>{};
    const std::vector<StatTile> tiles{{std::to_string(notes.size()), "notes"},
                                      {std::to_string(tags.size()), "tags"},
                                      {std::to_string(ctx.recent_notes.size()), "opened lately"}};
    stat_tiles(kit, tiles);

    section_title(kit, "OPENED LATELY", 0.0f);
    if (ctx.recent_notes.empty()) hint_text(kit, "Notes you open show up here.", kit.theme.text_faint, Icon{});
    for (std::size_t i = 0; i < ctx.recent_notes.size(); ++i) {
        const std::filesystem::path& path = ctx.recent_notes[i];
        const std::string label = row_label(ctx, path);
        ImGui::PushID(static_cast<int>(i));
        const auto [row, trailing] =
            menu_row({.leading = Leading::of_icon(builtin_icon("file").value_or(Icon{})), .kit = kit, .label = label});
        ImGui::PopID();
        if (!row.clicked || !ctx.vault_root) continue;
        if (std::optional<std::string> inside = vault_path_of(*ctx.vault_root, path))
            ctx.actions.push_back({ViewAction::Kind::Open, std::move(*inside)});
    }

    section_title(kit, "TAGS", 0.0f);
    std::vector<std::string> names;
    for (TagCount& tag : tags) names.push_back(std::move(tag.name));
    std::sort(names.begin(), names.end());
    std::vector<Chip> chips;
    for (std::string& text : dashboard_tag_texts(names, kShownTags)) chips.push_back(Chip{.label = std::move(text)});
    (void)chips_field(kit, region_id("dashboard-tags"), chips, 0.0f);
}

std::shared_ptr<const SyntaxRule> demo_syntax_rule(std::string_view id, std::string_view open, std::string_view close,
                                                   std::string_view look) {
    SyntaxSpec spec;
    spec.name = std::string(id);
    spec.open = std::string(open);
    spec.close = std::string(close);
    spec.color = "accent";
    spec.background = std::string(look);
    spec.bold = true;
    return std::make_shared<PluginSyntaxRule>(std::move(spec));
}

}  // namespace tavrik
