#pragma once
// One row of the sidebar's tree and item sections: its look, painted from a RowLook the walk
// fills in, and its hover card with the tint picked from the item.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/kit/gui/response.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/icon.h"
#include "ui/shell/sidebar/sidebar_state.h"

namespace tavrik {

enum class Expander : std::uint8_t { None, Collapsed, Expanded };
enum class StarMark : std::uint8_t { None, Offer, Favourite };

struct RowLook {
    std::optional<Color32> icon_color;
    Icon icon;
    int depth = 0;
    std::optional<std::string> label;  // none while the row is renamed
    std::optional<std::string> detail;
    bool current = false;
    bool selected = false;
    bool faded = false;
    bool hidden = false;
    Expander expander = Expander::None;
    StarMark star = StarMark::None;
};

struct RowRects {
    ImRect row;
    ImRect inner;
    float indent_x = 0.0f;
    ImRect label;
    Response response;
};

inline constexpr float tree_row_height = 28.0f;

// The colours a row paints with in its state.
struct RowColours {
    std::optional<Color32> fill;
    Color32 icon;
    Color32 text;
    bool emphasised = false;
};
RowColours row_colours(const RowLook& look, const Theme& theme, bool hovered);
// Where the label ends: the inner right edge less room for the star and the hidden mark.
float row_right_limit(const RowLook& look, float inner_right);

// Allocates a 28-point row at the region's cursor under the id and paints it.
RowRects row_painter(const KitContext& kit, Id id, const RowLook& look);

// What the item card of a row is handed.
struct ItemCardRequest {
    const VaultTreeNode* item = nullptr;
    Color32 tint;
    std::optional<Color32> icon_color;
};

// The tint of a row's card: the note's colour, the file kind's colour, the picture's colour
// faded in by `picture_t`, or a folder note's colour; `accent` otherwise.
Color32 row_tint(const VaultTreeNode& item, const SidebarContext& ctx, bool hovered,
                 std::optional<Color32> picture, float picture_t);
// A picture's colour made readable as a tint in this theme.
Color32 picture_tint(Color32 picture, bool dark_theme);

// The row's hover card; shows nothing while the context has no item card. The card waits for
// a pointer that moved onto the row: a row that slides under a pointer at rest opens none.
void row_card(Id row_id, bool hovered, const VaultTreeNode& item, const SidebarContext& ctx,
              const ImRect& row, std::optional<Color32> icon_color);

// The item card the rows show; the cards module installs it.
using ItemCardDrawer = std::function<void(const ItemCardRequest&, const SidebarContext&)>;
void set_item_card_drawer(ItemCardDrawer drawer);

}  // namespace tavrik
