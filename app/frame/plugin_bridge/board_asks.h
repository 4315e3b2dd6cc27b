#pragma once
// What plugin scripts may do with boards: read one whole, write one whole, and add, change,
// remove and connect its cards and arrows. A board open in a tab is changed in the tab, one
// undo step per change, and saved as every open board is; a closed board's file is written at
// once. A refused change leaves the board, its file and its undo history as they were.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/plugins/board_card_kind.h"
#include "core/board/board.h"
#include "core/json/json_value.h"
#include "core/value/value.h"
#include "script/runtime/host_request.h"
#include "shared/result.h"

namespace tavrik {

struct App;

// { edges, nodes }, both in board order; nodes as card_for_script gives them.
PlainData board_for_script(const Board& board);

// Appends the card; "the board has a card “…” already" when a card has its id.
Result<std::string> add_card_to_board(BoardNode card, Board& board);
// Appends the arrow; both its ends must be cards of the board.
Result<std::string> add_arrow_to_board(BoardEdge arrow, Board& board);
// The item's object with the changes applied in key order: `id` ignored, `data` into the
// plugin data of a plugin card, null removing the key.
Result<JsonObject> apply_item_changes(const JsonObject& changes, std::string_view item_json);
// The card or arrow with the id, changed in its place.
Result<void> update_board_item(std::string_view id, std::string_view changes, Board& board);

// The board at the full path: the open tab's (unsaved changes included), else the file's.
Result<Board> read_board_for_plugin(const App& app, const std::filesystem::path& path);
// Puts a whole board in place: in its open tab, else over the file (only a missing file is new).
script::AskAnswer write_board_for_plugin(App& app, std::string_view plugin, const std::filesystem::path& path,
                                         Board board);
// One change a script asked for; `plugin` is the asker, whose own card kinds `card` may name.
script::AskAnswer handle_board_ask(App& app, std::string_view plugin, const std::filesystem::path& path,
                                   const script::BoardChange& change);

// The request dispatcher's side of `boards::card` and of its removal: one kind per (plugin, key).
void register_board_card_kind(App& app, BoardCardKind kind);
void unregister_board_card_kind(App& app, std::string_view plugin, std::string_view key);

}  // namespace tavrik
