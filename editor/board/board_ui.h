#pragma once
// The board editor's frame: once per frame for an open board tab it takes the pointer and the
// keys over the board's rectangle, changes the board through the edits of board_edits.h, paints
// cards, arrows, the in-place editors, the tool bar and the zoom control, and hands back what
// the application must do. Nothing here writes a file.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "editor/board/board_response.h"
#include "editor/board/board_view.h"
#include "editor/model/note_editor.h"
#include "ui/kit/paint/icon.h"
#include "ui/kit/widgets/hover_card.h"
#include "ui/shell/commands/command_registry.h"

namespace tavrik {

struct Stamp;

// A button a plugin puts into the board's tray.
struct TrayItem {
    std::string owner;  // the plugin's id
    std::string key;
    std::string hint;
    Icon icon;
    std::optional<ItemCard> card;  // shown in place of the hint
};

struct BoardParams {
    // The note-editor settings text cards are shown and edited with; its theme and fonts draw
    // the whole board.
    EditorParams editor;
    std::optional<std::filesystem::path> vault_folder;
    const commands::KeyBindings* key_bindings = nullptr;
    std::vector<TrayItem> tray_items;
    float font_size = 16.0f;
    bool scroll_zooms = false;  // the wheel zooms (Ctrl+wheel pans) instead of the reverse
    // Whether a plugin draws a text card; none: no card is a plugin's.
    std::function<bool(const BoardNode&)> is_plugin_card;
    // Draws a plugin's view of its card into the screen rectangle given (the card shrunk by 12
    // world units a side), after every other card; the board clips it to the card.
    std::function<void(const BoardNode&, const ImRect&)> draw_plugin_card;
    // Drawings only: the stamps plugins' libraries bring; none: no stamps.
    std::shared_ptr<const std::vector<Stamp>> stamps;
};

BoardResponse board_ui(BoardView& view, const ImRect& rect, const BoardParams& params);

// The note editor of a text card, made again when the card's text hash changed.
NoteEditor& card_editor(BoardView& view, const std::string& card, std::uint64_t text_hash, std::string_view text,
                        double now);
// Puts the text on a line of its own at the caret of the card being edited; nothing when no
// card is edited.
void insert_into_edited_card(BoardView& view, std::string_view text);
// The card being edited has the keyboard focus: keys go to it, not to the board or the app.
bool board_text_focused(const BoardView& view);
// The board area itself has the keyboard focus.
bool board_focused(const BoardView& view);

// The card text size at a zoom: the base size times the zoom quantised to tenths below 1 and
// quarters above.
float card_text_size(float font_size, float zoom);
// "1" to "6" name the preset colours; anything else is a colour word or hex colour.
std::optional<Color32> resolve_board_color(const std::optional<std::string>& value);
// The caption of a file card: the last path part without a final ".md".
std::string file_card_caption(std::string_view file);

}  // namespace tavrik
