#pragma once
// A kind of board card a plugin registered: what a new card of it gets. One list for all
// plugins, at most one entry per (plugin id, key). Also the card as the plugin's script sees
// it, and the view the plugin draws on it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/board/board.h"
#include "core/json/json_value.h"
#include "core/value/value.h"
#include "ui/kit/paint/icon.h"

struct ImRect;

namespace tavrik {

struct BoardCardKind {
    std::string plugin;  // the plugin that registered it
    std::string key;     // unique within the plugin
    std::string title;   // the text a new card gets
    std::optional<std::string> icon;
    PlainData data;  // a new card's plugin data
    float width = 0, height = 0;
    Icon resolved_icon;  // the named icon, else "plugin"
};

// The card's key holding { card: "plugin/kind", data } on a plugin's card.
inline constexpr std::string_view kPluginCardKey = "tavrik";

// (owner plugin id, card kind) from the "tavrik" → "card" text "plugin/kind" of a board node's
// plugin data; none when any part is missing or the text has no "/".
std::optional<std::pair<std::string, std::string>> card_of_plugin_data(const JsonValue& data);

struct App;
// The registered kind a card's plugin data names (plugin id and key, exact texts); none for a
// card no plugin made or whose kind nobody registered now.
std::optional<BoardCardKind> board_card_kind_of(const App& app, const BoardNode& card);
// A new text card of the kind centred on (x, y), corner rounded half away from zero, with the
// kind's title, size and default data under its plugin key.
BoardNode new_plugin_card(const BoardCardKind& kind, float x, float y);

// A plugin's card: its registered kind's plugin draws the view "board/kind/card-id" of the board
// into the screen area, "…" until the script has answered; nothing for a card of no registered kind.
void board_card_view(App& app, const std::filesystem::path& board, const BoardNode& card, const ImRect& area);

// A card's JSON Canvas object with its plugin data, when it has any, also as a top-level `data`.
JsonValue card_for_script(const BoardNode& card);
// The view a plugin draws on one of its cards: "board/" + kind key + "/" + card id.
std::string board_card_view_id(std::string_view kind, std::string_view card);
// The stamp of a card's view: it changes with any field of the card.
std::uint64_t board_card_stamp(const BoardNode& card);

}  // namespace tavrik
