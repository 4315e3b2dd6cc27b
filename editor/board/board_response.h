#pragma once
// What the board editor hands back from a frame for the application to carry out, and the
// places a board menu is opened on.

#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "editor/frame/editor_response.h"

namespace tavrik {

struct BoardPoint {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const BoardPoint&, const BoardPoint&) = default;
};

namespace board_target {
struct Canvas { BoardPoint at; };  // a world point on the background
struct Card { std::string id; };
struct Arrow { std::string id; };
}  // namespace board_target
using BoardMenuTarget = std::variant<board_target::Canvas, board_target::Card, board_target::Arrow>;

// A card to open: a link card's address or a file card's vault path as the card holds it.
struct CardLink {
    std::optional<std::string> url;
    std::optional<std::string> file;
};

// A plugin's tray item clicked (secondary: the right button or a long touch).
struct TrayClick {
    std::string owner;
    std::string key;
    bool secondary = false;
    friend bool operator==(const TrayClick&, const TrayClick&) = default;
};

// Every field is empty unless set in this frame; the application acts on them in this order.
struct BoardResponse {
    std::optional<FollowLink> followed_link;  // followed in the text card being edited
    std::vector<std::string> commands;        // asked for by that card's editor
    // A note file card something was dropped on: the card's vault path and the text to append.
    std::optional<std::pair<std::string, std::string>> append_to_note;
    std::optional<TrayClick> tray_click;
    std::optional<CardLink> open;
    std::optional<std::tuple<float, float, BoardMenuTarget>> menu;  // screen point
};

}  // namespace tavrik
