#pragma once
// The strip along the bottom of the window: the save state, the unseen notices, the count and
// caret items (or a board's contents and zoom), plugin items on both sides, the breadcrumb of
// the document's path and the status message. A click hands back one command id.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/gui/id.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/color32.h"
#include "ui/kit/paint/icon.h"

namespace tavrik {

struct ViewPart;

// A plugin's status item; `card` is the view its hover card shows, drawn for `card_plugin`.
struct BarStatusItem {
    std::string id;
    std::string text;
    std::optional<std::string> hint;
    std::optional<std::string> command;
    std::optional<std::string> color;
    std::optional<Icon> icon;
    std::optional<std::string> icon_color;
    bool right = false;  // "side": "right"
    std::shared_ptr<const ViewPart> card;
    std::string card_plugin;
    std::int32_t order = 0;
};

struct BoardStatus {
    std::uint64_t cards = 0;
    std::uint64_t arrows = 0;
    float zoom = 1.0f;
};

struct StatusBarInfo {
    std::optional<std::uint64_t> line_count;
    std::optional<BoardStatus> board;
    std::optional<Color32> color;
    std::string path;
    std::vector<BarStatusItem> items;  // ascending order
    std::uint64_t caret_line = 0, caret_column = 0;
    std::uint64_t cursor_count = 0;
    std::uint64_t selected = 0;
    std::uint64_t words = 0;
    std::optional<std::string> message;
    std::optional<std::string> notices_command;
    std::uint64_t notice_count = 0;
    Color32 notice_color;
    bool edited = false, saving = false, read_only = false;
    bool nothing_open = false;  // no tab in front: no save state to show
};

struct StatusDot {
    Color32 color;
};
using StatusMark = std::variant<std::monostate, StatusDot, Icon>;

struct StatusBarItem {
    std::optional<Color32> icon_tint;
    std::optional<Color32> label_color;
    StatusMark mark;
    std::string label;
    std::string hint;
    Id id = 0;
    std::shared_ptr<const ViewPart> card;
    std::string card_plugin;
    bool clickable = false;
};

struct StatusItemResult {
    float left = 0.0f;
    bool clicked = false;
};

// Paints one item whose right edge is `right`, centred on the bar's middle `cy`.
StatusItemResult status_bar_item(const KitContext& kit, const StatusBarItem& item, float right, float cy);
std::optional<std::string> note_status_badge(const KitContext& kit, const ImRect& rect,
                                           const std::optional<StatusBarInfo>& info);
// A plugin item's colour text: "#…" as hex, else a theme key; none when neither reads.
std::optional<Color32> status_color(const Theme& theme, const std::optional<std::string>& text);

}  // namespace tavrik
