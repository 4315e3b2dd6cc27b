#include "app/launch/preview/demo_panels.h"

#include "app/launch/preview/sample_sync_view.h"
#include "app/plugins/plugin_surfaces.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <string>

#include "app/process/area_state/open_note.h"
#include "app/launch/preview/note_facts.h"
#include "app/process/record/app.h"
#include "core/dates/dates.h"
#include "core/vault/vault_index.h"
#include "fs/vault_path.h"
#include "ui/shell/chrome/side_panel.h"
#include "ui/kit/gui/region.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/widgets/charts.h"
#include "ui/kit/widgets/chips_field.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/list_rows.h"
#include "ui/kit/widgets/setting_rows.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace tavrik {
namespace {

void space(float points) { ImGui::Dummy(ImVec2(0.0f, points)); }

bool no_note(const KitContext& kit, const DemoPanelContext& context, std::string_view icon_name,
             std::string_view text) {
    if (context.note && context.text) return false;
    (void)empty_state(EmptyState{.icon = builtin_icon_or_none(icon_name), .kit = kit, .title = "No note open", .description = text});
    return true;
}

std::string demo_stem_text(const std::filesystem::path& path) {
    const std::string name = path.has_filename() ? path_component_text(path.filename()) : std::string();
    return std::string(file_stem_of(name));
}

// The note file's age on disk, or "Not yet" when it can't be read or is from before 1970.
std::string saved_text(const std::filesystem::path& note, std::uint64_t now) {
    struct stat st {};
    if (::stat(note.c_str(), &st) != 0 || st.st_mtime < 0) return "Not yet";
    return relative_time_text(static_cast<std::uint64_t>(st.st_mtime), now);
}

struct DemoPanel {
    std::string_view id;
    std::string_view title;
    std::string_view icon;
    void (*draw)(const KitContext&, const DemoPanelContext&);
};

constexpr std::array<DemoPanel, 3> kDemoPanels = {{
    {"demo.info", "Note info", "info", note_info_panel},
    {"demo.goals", "Writing goals", "bulb", writing_goal_panel},
    {"demo.tasks", "Tasks", "check", tasks_panel},
}};

const DemoPanel* demo_panel(std::string_view id) {
    for (const DemoPanel& p : kDemoPanels)
        if (p.id == id) return &p;
    return nullptr;
}

DemoPanelContext context_of(const App& app) {
    DemoPanelContext context;
    context.index = &app.index;
    context.vault = app.vault_path;
    context.now = unix_now();
    if (app.current_note && *app.current_note < app.notes.size()) {
        const OpenNote& note = app.notes[*app.current_note];
        context.note = note.path;
    }
    return context;
}

void draw_demo_panel(App& app, const DemoPanel& demo) {
    DemoPanelContext context = context_of(app);
    std::string text;
    if (context.note) {
        text = app.notes[*app.current_note].editor.doc.rope().to_string();
        context.text = text;
    }
    demo.draw(KitContext{app.theme, app.face}, context);
}

}  // namespace

void note_info_panel(const KitContext& kit, const DemoPanelContext& context) {
    if (no_note(kit, context, "info", "Open a note to see its words, links and tags.")) return;
    const NoteCounts counts = count_note(*context.text);
    std::string title = context.index ? note_title(*context.index, *context.note).value_or("") : "";
    if (title.empty()) title = demo_stem_text(*context.note);
    std::string subtitle = "The vault";
    if (context.vault) {
        if (std::optional<std::string> inside = vault_path_of(*context.vault, context.note->parent_path())) {
            if (!inside->empty()) subtitle = *inside;
        }
    }
    icon_summary(kit, builtin_icon_or_none("file"), kit.theme.accent, title, std::string_view(subtitle));
    space(4);
    const std::array<StatTile, 3> tiles = {{
        {std::to_string(counts.words), "words"},
        {std::to_string(minutes_to_read(counts.words)) + " min", "to read"},
        {std::to_string(counts.headings), "headings"},
    }};
    stat_tiles(kit, tiles);
    space(6);
    section_title(kit, "THIS NOTE", 0.0f);
    fact_row(kit, builtin_icon_or_none("link"), "Links out", std::to_string(counts.links_out));
    fact_row(kit, builtin_icon_or_none("list"), "Lines", std::to_string(counts.lines));
    fact_row(kit, builtin_icon_or_none("clock"), "Saved", saved_text(*context.note, context.now));
    if (!context.index) return;
    const std::vector<std::string>& tags = note_tags(*context.index, *context.note);
    if (tags.empty()) return;
    space(6);
    section_title(kit, "TAGS", 0.0f);
    std::vector<Chip> chips;
    for (const std::string& tag : tags) chips.push_back(Chip{.label = tag, .plain = true});
    (void)chips_field(kit, make_id("demo-info-tags"), chips, 0.0f);
}

void writing_goal_panel(const KitContext& kit, const DemoPanelContext& context) {
    if (no_note(kit, context, "bulb", "Open a note to count its words toward the goal.")) return;
    const GoalProgress goal = goal_progress(count_note(*context.text).words);
    const Color32 colour = goal.met ? kit.theme.success : kit.theme.accent;
    const std::string subtitle = std::to_string(kWordGoal) + " words in this note";
    icon_summary(kit, builtin_icon_or_none("bulb"), colour, "Today's goal", std::string_view(subtitle));
    space(8);
    progress_bar(kit, goal.fraction, colour);
    space(4);
    const std::array<StatTile, 3> tiles = {{
        {std::to_string(goal.written), "written"},
        {std::to_string(goal.to_go), "to go"},
        {std::to_string(goal.percent) + "%", "of the goal"},
    }};
    stat_tiles(kit, tiles);
    space(4);
    hint_text(kit,
              goal.met ? "Goal met. Anything more is a head start on tomorrow."
                       : "The count follows along as you type, before the note is saved.",
              kit.theme.text_faint, Icon{});
}

void tasks_panel(const KitContext& kit, const DemoPanelContext& context) {
    if (no_note(kit, context, "check", "Open a note to see its tasks.")) return;
    const std::vector<TaskLine> tasks = note_tasks(*context.text);
    if (tasks.empty()) {
        (void)empty_state(EmptyState{.icon = builtin_icon_or_none("check"), .kit = kit, .title = "No tasks here",
                                     .description = "Lines like - [ ] call Wenmo show up here, done or not."});
        return;
    }
    const auto done = static_cast<std::size_t>(std::count_if(tasks.begin(), tasks.end(), [](const TaskLine& t) { return t.done; }));
    const std::size_t open = tasks.size() - done;
    const std::array<StatTile, 2> tiles = {{{std::to_string(open), "to do"}, {std::to_string(done), "done"}}};
    stat_tiles(kit, tiles);
    space(2);
    progress_bar(kit, static_cast<float>(done) / static_cast<float>(tasks.size()), kit.theme.success);
    for (const bool group_done : {false, true}) {
        const std::size_t count = group_done ? done : open;
        if (count == 0) continue;
        section_title(kit, std::string(group_done ? "DONE" : "TO DO") + "  \u00b7  " + std::to_string(count), 0.0f);
        for (const TaskLine& task : tasks) {
            if (task.done != group_done) continue;
            ListRow row{.icon_tint = group_done ? std::nullopt : std::optional(kit.theme.accent),
                        .leading = Leading::of_icon(builtin_icon_or_none(group_done ? "check" : "arrow-right")),
                        .kit = kit,
                        .label = task.text,
                        .muted = group_done};
            (void)menu_row(row);
        }
    }
}

std::vector<commands::SectionItem> pinned_section_items(const WrittenFiles& written) {
    commands::SectionItem notes;
    notes.key = "notes";
    notes.label = "Notes";
    notes.icon = builtin_icon_or_none("folder");
    notes.detail = std::to_string(written.size());
    std::vector<commands::SectionItem> children;
    for (const std::filesystem::path& path : written) {
        commands::SectionItem child;
        child.key = path.string();
        child.label = demo_stem_text(path);
        child.target = {commands::ItemTarget::Kind::Path, path.string()};
        children.push_back(std::move(child));
    }
    notes.children = std::move(children);
    commands::SectionItem settings;
    settings.key = "settings";
    settings.label = "Settings";
    settings.icon = builtin_icon_or_none("settings");
    settings.target = {commands::ItemTarget::Kind::Command, "settings"};
    return {std::move(notes), std::move(settings)};
}

std::vector<PanelKind> demo_panel_kinds(const std::vector<std::string_view>& ids) {
    std::vector<PanelKind> kinds;
    for (const DemoPanel& p : kDemoPanels) {
        if (std::find(ids.begin(), ids.end(), p.id) == ids.end()) continue;
        kinds.push_back(PanelKind{std::string(p.id), std::string(p.title), builtin_icon_or_none(p.icon), "panel.toggle." + std::string(p.id),
                                  std::string("demo")});
    }
    if (std::find(ids.begin(), ids.end(), kSampleSyncPanel) != ids.end())
        kinds.push_back(PanelKind{std::string(kSampleSyncPanel), "Wenmo Sync", builtin_icon_or_none("clock"),
                                  "panel.toggle." + std::string(kSampleSyncPanel), std::string(kSampleSyncPlugin)});
    return kinds;
}

void register_demo_panels(App& app, const std::vector<std::string_view>& ids) {
    for (PanelKind& kind : demo_panel_kinds(ids)) {
        ExtraCommand toggle;
        toggle.id = kind.command;
        toggle.group = "Toggle";
        toggle.title = kind.label;
        toggle.plugin = "demo";
        app.registry.commands.push_back(std::move(toggle));
        std::function<void(App&)> draw;
        if (const DemoPanel* demo = demo_panel(kind.id)) draw = [demo](App& a) { draw_demo_panel(a, *demo); };
        else if (kind.id == kSampleSyncPanel) draw = draw_sample_sync_panel;
        register_drawn_panel(app, std::move(kind), std::move(draw));
    }
}

}  // namespace tavrik
