#pragma once
// The board and drawing editors' trays: the buttons plugins put into the places "tray" and
// "drawing-tray", and what a press on one tells the plugin that put it there.

#include <string_view>
#include <vector>

#include "editor/board/board_response.h"
#include "editor/board/board_ui.h"

namespace tavrik {

struct App;
struct OpenBoard;
struct OpenDrawing;

inline constexpr std::string_view kBoardTrayPlace = "tray";
inline constexpr std::string_view kDrawingTrayPlace = "drawing-tray";

// The items in "tray", in the order first put; a plugin the open vault keeps out still shows
// its board buttons.
std::vector<TrayItem> board_tray_items(const App& app);
// A press on a board tray button: its plugin is told the selected card and arrow ids
// ("selected"). A plugin that isn't running, or a button no longer in the tray, gets nothing.
void press_board_tray_item(App& app, const OpenBoard& board, const TrayClick& click);

// The items in "drawing-tray", in the order first put, of plugins that hold the editor grant
// and that the open vault doesn't keep out (`plugin_shut_out_here`).
std::vector<TrayItem> drawing_tray_items(App& app);
// A press on a tray button: the plugin that put it there is told the drawing's vault path
// ("path", empty outside the vault) and the selected element ids ("selected"). A plugin that
// isn't running, or a button no longer in the tray, gets nothing.
void press_drawing_tray_item(App& app, const OpenDrawing& drawing, const TrayClick& click);

}  // namespace tavrik
