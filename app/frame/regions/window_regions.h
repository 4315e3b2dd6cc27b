#pragma once
// The drawing half of the frame: the title bar, the sidebar, one tab strip per tab group, the
// editors, the status bar with the notices, and the edges, in that order. Every region draws
// and hands back requests; they are carried out here, in the order given, in the same frame.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/frame/regions/region_layout.h"
#include "ui/shell/chrome/title_bar.h"
#include "ui/shell/sidebar/sidebar_action.h"
#include "ui/shell/tabs/tab_strip.h"
#include "ui/shell/notices/notice.h"
#include "ui/kit/theme/theme.h"
#include "ui/kit/window/window_app.h"

namespace tavrik {

struct App;
class GuiContext;

// The formatting bars and the editor area, drawn between the tab strips and the side panel over
// the groups' frames; the frame hands them in.
using EditorStages = std::function<void(const WindowRegions& regions, const std::vector<GroupFrame>& groups,
                                        const std::vector<Divider>& dividers)>;

void draw_window_regions(App& app, GuiContext& gui, WindowFrame& frame, double now, const EditorStages& editors = {});

// The colour of a notice's kind: the notices button's and each card's.
Color32 notice_kind_color(const Theme& theme, NoticeKind kind);

// Runs a command id that a region reported.
void run_window_command(App& app, std::string_view id, double now);

// Runs the command ids queued in `app.pending_commands`, in order, and empties the queue.
void run_pending_commands(App& app, double now);
inline constexpr std::size_t kRecentCommands = 8;
// Runs a command the person picked and keeps it first among the recent commands.
void run_command_remembered(App& app, std::string_view id, double now);

// The shortcut of a command as the keymap writes it: the user's binding, else the default.
std::optional<std::string> command_shortcut(const App& app, std::string_view command);

// Carrying out what the regions asked for.
void run_title_actions(App& app, const std::vector<TitleAction>& actions, double now);
void run_sidebar_actions(App& app, const std::vector<SidebarAction>& actions, double now);
// One group's strip: `drawn` are the tab ids the strip was given, in its order; indexes in
// the actions are positions in that list.
// Every group's strip, in the layout's order, and what each reports; then the current note
// follows the focused group's current tab.
void run_tab_strips(App& app, const std::vector<GroupFrame>& frames, double now);
void run_tab_actions(App& app, GroupId group, const std::vector<TabId>& drawn, const std::vector<TabAction>& actions,
                     double now);

}  // namespace tavrik
