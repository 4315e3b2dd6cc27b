#pragma once
// The formatting bar above each group's note: the state at the note's selection, the bar's fade,
// and what a picked item does (a text colour, a new table, or a command).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/frame/regions/region_layout.h"
#include "ui/shell/chrome/tool_items.h"
#include "ui/pages/settings/settings.h"

namespace tavrik {

struct App;
class Document;

// What the bar shows for the primary selection: the inline marks around it, the line's markup,
// the heading level, the text colour at the caret and whether undo and redo have a step.
FormattingState formatting_state(const Document& doc, bool live_preview);

// The opacity the bar fades toward: hidden while the editor holds a popup; else by the setting,
// where "while idle" shows it only once more than 0.35 s passed since the note last changed.
float bar_target_opacity(FormattingBar setting, bool editor_popup, double since_change);

// "table.new:{rows}x{columns}": unsigned decimals, an optional leading "+", below 1 counts as 1.
// None when either number can't be read.
struct TableSize {
    std::size_t rows = 1;
    std::size_t columns = 1;
    friend bool operator==(const TableSize&, const TableSize&) = default;
};
std::optional<TableSize> table_item_size(std::string_view item);

// Carries out an item the bar of `group` reported: the group's tab comes to the front first.
void run_bar_item(App& app, GroupId group, std::string_view item, double now);

// Draws the bar of every group that has one and carries out what was picked.
void tools_stage(App& app, const std::vector<GroupFrame>& frames, double now);

// The window's stages between the tab strips and the side panel: the formatting bars, then the
// editor area over the groups' content (the hello greeting when nothing is open).
void editor_stages(App& app, const WindowRegions& regions, const std::vector<GroupFrame>& frames,
                   const std::vector<Divider>& dividers, double now);

}  // namespace tavrik
