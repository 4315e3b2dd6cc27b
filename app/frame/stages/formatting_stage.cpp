#include "app/frame/stages/formatting_stage.h"

#include "app/frame/stage_trace.h"

#include <algorithm>
#include <charconv>

#include "app/commands/runner/command_runner.h"
#include "app/notes/documents/note_tabs.h"
#include "app/area/editors/show_editors.h"
#include "app/panels/empty_area.h"
#include "app/frame/regions/regions_state.h"
#include "app/area/editors/formatting_bar.h"
#include "app/plugins/plugin_items.h"
#include "app/plugins/plugin_table.h"
#include "app/process/record/app.h"
#include "app/frame/regions/window_regions.h"
#include "app/process/timing_seam.h"
#include "core/markdown/table.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {
namespace {

constexpr std::string_view kTableItem = "table.new:";
constexpr std::string_view kColourItem = "text-color:";

std::optional<std::size_t> table_number(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::size_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return n < 1 ? 1 : n;
}

// The bar's state as of the text, selections and undo history it was read from: most frames
// change none of them, and reading it walks the selected lines.
struct FormattingMemo {
    Rope::TreeToken tree;
    std::vector<Selection> selections;
    bool live_preview = false;
    bool can_undo = false;
    bool can_redo = false;
    FormattingState state;
};

const FormattingState& remembered_formatting_state(Id id, const Document& doc, bool live_preview) {
    FormattingMemo& memo = gui().memory().get_or_insert<FormattingMemo>(id);
    const bool can_undo = !doc.undo_stack().empty();
    const bool can_redo = !doc.redo_stack().empty();
    const std::vector<Selection>& selections = doc.selections();
    const bool same = doc.rope().has_tree(memo.tree) && memo.live_preview == live_preview &&
                      memo.can_undo == can_undo && memo.can_redo == can_redo &&
                      std::equal(selections.begin(), selections.end(), memo.selections.begin(), memo.selections.end(),
                                 [](const Selection& a, const Selection& b) { return a.same_range(b); });
    if (!same) {
        memo.state = formatting_state(doc, live_preview);
        memo.tree = doc.rope().tree_token();
        memo.selections = selections;
        memo.live_preview = live_preview;
        memo.can_undo = can_undo;
        memo.can_redo = can_redo;
    }
    return memo.state;
}

bool editor_popup_open(const NoteEditor& editor) {
    return editor.slash_menu.phase != SlashMenuPhase::Closed || editor.link_menu.phase != LinkMenuPhase::Closed;
}

}  // namespace

FormattingState formatting_state(const Document& doc, bool live_preview) {
    FormattingState s;
    s.bold = doc.marker_active("**");
    s.italic = doc.marker_active("*");
    s.strikethrough = doc.marker_active("~~");
    s.highlight = doc.marker_active("==");
    s.inline_code = doc.marker_active("`");
    s.quote = doc.has_line_prefix("> ");
    s.bullet = doc.has_line_prefix("- ");
    s.numbered = doc.numbered_list_active();
    s.task = doc.has_line_prefix("- [x] ") || doc.has_line_prefix("- [ ] ");
    s.heading = doc.heading_level();
    s.text_color = doc.color_at_cursor();
    s.can_undo = !doc.undo_stack().empty();
    s.can_redo = !doc.redo_stack().empty();
    s.source = !live_preview;
    return s;
}

float bar_target_opacity(FormattingBar setting, bool editor_popup, double since_change) {
    if (editor_popup) return 0.0f;
    switch (setting) {
    case FormattingBar::Never: return 0.0f;
    case FormattingBar::Always: return 1.0f;
    case FormattingBar::WhileIdle: return since_change > 0.35 ? 1.0f : 0.0f;
    }
    return 0.0f;
}

std::optional<TableSize> table_item_size(std::string_view item) {
    if (!item.starts_with(kTableItem)) return std::nullopt;
    item.remove_prefix(kTableItem.size());
    const std::size_t x = item.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const std::optional<std::size_t> rows = table_number(item.substr(0, x));
    const std::optional<std::size_t> columns = table_number(item.substr(x + 1));
    if (!rows || !columns) return std::nullopt;
    return TableSize{*rows, *columns};
}

void run_bar_item(App& app, GroupId group, std::string_view item, double now) {
    const EditorGroup* g = find_group(app.groups, group);
    if (!g) return;
    if (group != app.groups.focused && g->current) place_tab(app, *g->current, now);
    app.focus_editor_request = true;
    OpenNote* note = app.current_note && *app.current_note < app.notes.size() ? &app.notes[*app.current_note] : nullptr;
    if (item.starts_with(kColourItem)) {
        if (note && !note->read_only) note->editor.doc.set_text_color(item.substr(kColourItem.size()));
        return;
    }
    if (item.starts_with(kTableItem)) {
        const std::optional<TableSize> size = table_item_size(item);
        if (size && note && !note->read_only) note->editor.doc.insert_block(new_table_markdown(size->rows, size->columns));
        return;
    }
    run_window_command(app, item, now);
}

void tools_stage(App& app, const std::vector<GroupFrame>& frames, double now) {
    SpanGuard span("show_tools");
    GuiContext& g = gui();
    const KitContext kit{app.theme, app.face};
    for (const GroupFrame& f : frames) {
        if (f.bar.GetHeight() <= 0.0f || f.content.GetHeight() <= 0.0f) continue;
        const EditorGroup* group = find_group(app.groups, f.group);
        if (!group || !group->current) continue;
        const std::optional<std::size_t> index = note_index_of_tab(app, *group->current);
        if (!index) continue;
        std::optional<std::string> picked;
        {
            SpanGuard bar_span("show_tools: the bar itself");
            const OpenNote& note = app.notes[*index];
            const FormattingState& state = remembered_formatting_state(
                id_with(make_id("formatting-bar-state"), static_cast<std::uint64_t>(f.group)), note.editor.doc,
                app.settings.live_preview);
            static const ToolItemRegistry none;
            const std::vector<ToolItem> tools = collect_formatting_bar_buttons(
                app.plugins ? app.plugins->formatting_bar_items : none, builtin_tool_items(state, 6), state);
            const float target =
                bar_target_opacity(app.settings.formatting_bar, editor_popup_open(note.editor), now - note.last_edit);
            const float opacity =
                g.animate_value(id_with(make_id("formatting-bar-fade"), static_cast<std::uint64_t>(f.group)), target);
            picked = draw_formatting_bar(kit, f.bar, make_id("formatting-bar"), tools, opacity);
        }
        // The bar hands back the picked button's command: a plugin's button runs its command,
        // the program's own or the plugin's, as a shortcut would.
        if (picked) run_bar_item(app, f.group, *picked, now);
    }
}

void editor_stages(App& app, const WindowRegions& r, const std::vector<GroupFrame>& frames,
                   const std::vector<Divider>& dividers, double now) {
    stage_ran(FrameStage::Tools);
    tools_stage(app, frames, now);
    stage_ran(FrameStage::Editors);
    // The editor area over the groups' content: each pane below its strip and bar.
    EditorAreaLayout layout;
    layout.area = r.editor_area;
    layout.tab_strip_top = r.tab_row.Min.y;
    layout.tab_strip_bottom = r.tab_row.Max.y;
    for (const GroupFrame& f : frames) layout.panes.push_back(GroupRect{f.group, f.content});
    layout.dividers = dividers;
    layout.sidebar_renaming = regions_state(app).sidebar.rename_target.has_value();
    layout.empty_area = [&app, now](const ImRect& area, double seconds) -> std::optional<commands::Command> {
        const auto shortcut = [&](std::string_view command) { return command_shortcut(app, command); };
        if (std::optional<std::string_view> command = empty_editor_area(app, area, seconds, shortcut))
            run_window_command(app, *command, now);
        return std::nullopt;
    };
    CommandGui window;
    show_editors(app, window, KitContext{app.theme, app.face}, layout, now);
}


}  // namespace tavrik
