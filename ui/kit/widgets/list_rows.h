#pragma once
// The rows of pickers, menus, palettes and lists (`list_row` through `menu_row`), the fact rows
// of detail pages (`item_row`) with their chips, keyboard stepping of a selection, skipping rows
// outside the visible area, and the plain text line of a context menu.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/kit/gui/response.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/icon.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/widget_geometry.h"

namespace tavrik {

// A text with its colour: `text_faint` unless a colour is given.
struct RowText {
    std::string text = {};
    std::optional<Color32> color = {};
};

struct RowTrailing {
    Icon icon = {};
    bool on = false;
    std::string hint = {};
};

enum class LeadingKind : std::uint8_t { Icon, Dot, Ring, Blank, None };

struct Leading {
    LeadingKind kind = LeadingKind::None;
    Icon icon = {};
    Color32 dot = {};
    static Leading of_icon(Icon i) { return {LeadingKind::Icon, i, {}}; }
    static Leading ring() { return {LeadingKind::Ring, {}, {}}; }
    static Leading blank() { return {LeadingKind::Blank, {}, {}}; }
};

struct ListRow {
    std::optional<Color32> icon_tint = {};
    std::optional<Color32> label_color = {};
    std::optional<RowText> detail = {};
    std::optional<RowText> hover_detail = {};
    std::optional<RowTrailing> trailing = {};
    Leading leading = {};
    const KitContext& kit;
    std::string_view label = {};
    std::optional<std::string_view> subline = {};
    bool selected = false;
    bool bold = false;
    bool danger = false;
    bool muted = false;
    bool disabled = false;
    std::uint8_t highlight_style = 0;
};

struct ItemChip {
    std::optional<std::string> hint = {};
    std::string label = {};
    Tone tone = Tone::Plain;
};

struct ItemRow {
    Icon icon = {};
    std::string_view title = {};
    std::vector<ItemChip> chips = {};
    std::optional<std::string_view> detail = {};
    Color32 icon_tint = {};
    bool clickable = false;
};

// Paints a row into a rect the caller allocated; returns whether the trailing button was clicked.
bool list_row(const ListRow& row, const ImRect& rect, const Response& response, Id row_id, bool lit);
std::pair<Response, bool> menu_row(const ListRow& row);
Response item_row(const KitContext& kit, const ItemRow& row);

struct ChipLayout {
    std::vector<ImVec2> positions = {};
    float height = 0.0f;
};
ChipLayout layout_chips(const KitContext& kit, std::span<const ItemChip> chips, float width);

// Steps a selection with this pass's Up, Down, Enter and Escape without modifiers, taking those
// presses so later widgets in the pass do not act on them too.
SelectionStep step_selection(std::size_t current, std::size_t count);
bool skip_if_hidden(float height);

// The colours a list row paints with, from its state.
struct ListRowLook {
    std::optional<Color32> fill = {};
    Color32 label = {};
    Color32 icon = {};
};
ListRowLook list_row_look(const ListRow& row, bool lit);

}  // namespace tavrik
