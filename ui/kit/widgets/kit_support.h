#pragma once
// What the kit's widgets share on top of the foundation: allocating space in the current
// region, reporting to the accessibility tree, painting icons and texts at the kit's sizes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/gui/access_tree.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/gui/response.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/basics/kit_text.h"
#include "ui/kit/basics/raised.h"
#include "ui/kit/basics/row_name.h"
#include "ui/kit/paint/icon.h"
#include "ui/kit/paint/shapes.h"
#include "ui/kit/text/galley_paint.h"

namespace tavrik {

// Built-in icons the kit names, by their place in the icon set.
namespace kit_icons {
inline constexpr Icon none{-1, 0};
inline constexpr Icon plus{0, 0};
inline constexpr Icon minus{1, 0};
inline constexpr Icon close{9, 0};
inline constexpr Icon chevron_right{10, 0};
inline constexpr Icon chevron_down{11, 0};
inline constexpr Icon search{13, 0};
inline constexpr Icon rename{21, 0};
inline constexpr Icon copy{23, 0};
inline constexpr Icon check{31, 0};
inline constexpr Icon reveal{33, 0};
inline constexpr Icon reset{35, 0};
inline constexpr Icon eye{41, 0};
inline constexpr Icon eye_off{42, 0};
inline constexpr Icon arrow_left{45, 0};
inline constexpr Icon arrow_right{46, 0};
inline constexpr Icon fit_out{50, 0};
inline constexpr Icon alert{52, 0};
inline constexpr Icon bell{53, 0};
inline constexpr Icon star{55, 0};
inline constexpr Icon star_on{56, 0};
inline constexpr Icon play{97, 0};
inline constexpr Icon pause{98, 0};
inline constexpr Icon film{99, 0};
inline constexpr Icon music{100, 0};
}  // namespace kit_icons

// The current region's painter, its available width and its clip rectangle.
ImDrawList* region_painter();
float available_width();
ImRect region_clip();

// The region's layout state: where the cursor stands and how far the content reaches. Saved
// and restored around pieces placed at rectangles that must not move the region's layout.
struct RegionLayout {
    ImVec2 cursor, prev_line_cursor, max_pos, ideal_max, prev_line_size, curr_line_size;
    float prev_base = 0.0f, curr_base = 0.0f, indent = 0.0f;
    ImRect work, content;
    ImVec2 cursor_start;
};
RegionLayout save_layout();
void restore_layout(const RegionLayout& layout);

// Reserves w by h at the region's cursor and returns its rectangle.
ImRect allocate_rect(float w, float h);
// Reserves the region's available width by h: a gap between rows.
void vertical_gap(float h);
// Reserves w by h and senses it under the id (hover only with Sense::hover()).
Response allocate(float w, float h, Id id, Sense sense);
// Reserves w by h sensing hover only, without an id of its own.
Response allocate_hover(float w, float h);

// The region's id stack applied to a word: ids of widgets that do not take one.
Id region_id(std::string_view word);

// Reports a widget to the accessibility tree, then hands it the row name of its setting row.
struct WidgetInfo {
    AccessRole role = AccessRole::Button;
    std::optional<std::string> label = {};
    std::optional<bool> selected = {};
    std::optional<std::string> value = {};
    std::optional<std::string> description = {};
};
void report_widget(const Response& response, WidgetInfo info);

// The pointing hand while hovered.
void point_when_hovered(const Response& response);

// An icon in a box, at the kit's sizes (18 built-in, 20 custom).
void kit_icon(const Theme& theme, ImDrawList* dl, Icon icon, const ImRect& box, Color32 tint);

// A rectangle of size w by h centred on c.
inline ImRect centred(ImVec2 c, float w, float h) {
    return ImRect(c.x - w * 0.5f, c.y - h * 0.5f, c.x + w * 0.5f, c.y + h * 0.5f);
}

void fill(ImDrawList* dl, const ImRect& rect, float radius, Color32 color);
void outline(ImDrawList* dl, const ImRect& rect, float radius, float width, Color32 color);
void circle(ImDrawList* dl, ImVec2 c, float r, Color32 color);
void ring(ImDrawList* dl, ImVec2 c, float r, float width, Color32 color);
void line(ImDrawList* dl, ImVec2 a, ImVec2 b, float width, Color32 color);

// Paints a galley with its top-left at pos; placeholder sections take `color`.
void draw_text(ImDrawList* dl, const GalleyPtr& galley, ImVec2 pos, Color32 color);
inline float width_of(const GalleyPtr& g) { return g ? g->size().x : 0.0f; }
inline float height_of(const GalleyPtr& g) { return g ? g->size().y : 0.0f; }

// Face text at size and weight in a colour, cut to one row at wrap width.
GalleyPtr face_text(const KitContext& kit, std::string_view text, float size, float weight,
                    Color32 color, float wrap);
// Plain wrapped text.
GalleyPtr plain_text(std::string_view text, float size, Color32 color, float wrap);

// The toolkit's hover tooltip: a hover tip on the response.
void show_tooltip(const KitContext& kit, const Response& response, std::string_view text);

// This pass's key presses without modifiers.
bool key_pressed(Key key);
// Takes this pass's press of the key without modifiers, so later widgets do not see it.
bool consume_key_pressed(Key key);
// Any press of the key in this pass, modifiers not looked at.
bool key_pressed_any(Key key);
// A pointer button went down in this pass (any button), and where.
std::optional<ImVec2> pointer_pressed_at();
std::optional<ImVec2> pointer_position();

}  // namespace tavrik
