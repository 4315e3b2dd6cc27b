#pragma once
// The application's one context menu and its entries, and the board menu's actions. Entries
// carry a NoteAction; the board entries' actions name their board by tab id.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/process/area_state/note_action_kinds.h"
#include "app/process/area_state/board_files.h"
#include "app/process/tabs/tab_groups.h"
#include "editor/model/editor_command.h"
#include "shared/units.h"
#include "ui/kit/widgets/hover_card.h"

namespace tavrik {

namespace board_action {
struct AddCard { BoardPoint at; };
struct AddGroup { BoardPoint at; };
struct Paste {};
struct Copy {};
struct Cut {};
struct Edit { std::string id; };
struct Open { std::string id; };
struct CopyLink { std::string id; };
struct Delete {};
struct Duplicate {};
struct SetColour { std::optional<std::string> code; };
struct BringToFront {};
struct SendToBack {};
struct SetArrowheads { std::string id; bool start = false; bool end = false; };
struct SetArrowStyle { std::string id; std::string key; std::optional<std::string> value; };
struct ShowEverything {};
struct SelectAll {};
struct AddPluginCard { std::string plugin; std::string kind; BoardPoint at; };
struct Export {};
}  // namespace board_action

// Codes 0 to 18, in this order.
using BoardMenuAction =
    std::variant<board_action::AddCard, board_action::AddGroup, board_action::Paste, board_action::Copy,
                 board_action::Cut, board_action::Edit, board_action::Open, board_action::CopyLink,
                 board_action::Delete, board_action::Duplicate, board_action::SetColour,
                 board_action::BringToFront, board_action::SendToBack, board_action::SetArrowheads,
                 board_action::SetArrowStyle, board_action::ShowEverything, board_action::SelectAll,
                 board_action::AddPluginCard, board_action::Export>;

// A board entry's action: the board's tab id travels with it, so it reaches its own board when
// another tab has come to the front since the menu opened.
struct BoardAction {
    TabId board = 0;
    BoardMenuAction action;
};
// A command for the editor of the note in front (the table menu's entries, editing entries).
struct EditorAction {
    EditorCommand command;
};
// The selection of the note in front moves to a new note.
struct ExtractSelectionAction {};
// A misspelt word kept in the personal dictionary, or ignored while the window runs.
struct SpellingAction {
    std::string word;
    bool ignore = false;
};
// The title of the web page an address in a note names, asked for the note's tab.
struct PageTitleAction {
    TabId note = 0;
    CharIdx position;
    std::string url;
};
// An entry of a tab's menu or of a pinned panel's button menu, for that tab or panel.
enum class TabMenuAction : std::uint8_t {
    Separator,
    Close,
    CloseOthers,
    CloseRight,
    SplitRight,
    SplitDown,
    MoveToNextGroup,
    TogglePreview,
    Merge,
    CopyMarkdown,
    CopyPlainMarkdown,
    ExportPage,
    ExportPlain,
    CopyPath,
    ShowInFolder,
    SaveCopy,
    TogglePanel,
    MuteNotices,
    UnmuteNotices,
    ClearNotices,
    UnpinPanel,
};
struct TabMenuChoice {
    TabMenuAction action = TabMenuAction::Separator;
    TabId tab = 0;
    std::string panel;
};
// The actions menu entries carry: the board's, the editor's, the tab menus' and the item actions
// of the file tree, favourites, tags and title bar.
using NoteAction = std::variant<BoardAction, EditorAction, ExtractSelectionAction, SpellingAction, PageTitleAction,
                                TabMenuChoice, ItemAction>;

struct MenuChoice {
    std::string label;
    NoteAction action;
    std::optional<std::string> swatch;  // a colour name
    bool checked = false;               // the selected chip
    std::uint64_t chip = 0;             // handed to the kit's chip row
};

struct MenuEntry;
struct MenuItem {
    std::string label;
    std::optional<std::string> second;
    NoteAction action;
    std::optional<std::string> icon;  // a built-in icon's name
    bool danger = false;
    bool current = false;  // drawn as the current choice
    bool strong = false;   // a heavier label
    std::uint32_t icon_word = 0;  // handed to the icon painter with the icon
    std::optional<ItemCard> card;  // a plugin's card beside the row
};
struct MenuSubmenu {
    std::string label;
    std::vector<MenuEntry> entries;
    std::optional<std::string> icon;
};
struct MenuHeading {
    std::string label;
    bool emphasised = false;
};
struct MenuChoices {
    std::string label;
    std::vector<MenuChoice> choices;
};
struct MenuSeparator {};
struct MenuEntry {
    std::variant<MenuItem, MenuSubmenu, MenuChoices, MenuHeading, MenuSeparator> entry;
};

struct ContextMenu {
    std::vector<MenuEntry> entries;
    float x = 0.0f;  // screen point
    float y = 0.0f;
    double opened_at = 0.0;
};

struct BoardExportDialog {
    TabId board = 0;
    float scale = 2.0f;
    bool selection_only = false;
    std::size_t format = 0;  // 0 JSON Canvas, 1 SVG, 2 PNG
    bool background = true;  // paint the page behind the board
};

}  // namespace tavrik
