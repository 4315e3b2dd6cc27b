#pragma once
// The middle of a modal dialog: its rows under an optional heading, in a box that scrolls on
// its own when taller than the room the dialog leaves it; then the caller's custom body; then
// the height all this took, kept so that the dialog sizes itself to it in the next frame.

#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "ui/kit/dialog/dialog_view.h"
#include "ui/kit/gui/id.h"
#include "ui/kit/basics/kit_context.h"

namespace tavrik {

struct DialogListFrame {
    std::string_view id;  // the dialog's; salts the list's scroll area
    std::span<const DialogItem> rows;
    std::optional<std::string_view> heading;
    const std::function<void()>* body = nullptr;  // none: no custom body
    float room = 0.0f;         // the height the dialog leaves the list
    float list_height = 0.0f;  // the list's height as measured in the previous frame
    float width = 0.0f;
    float kept_height = 0.0f;  // the whole height as measured in the previous frame
    Id memory_id = 0;          // where the measured height is kept
};

struct DialogListDrawn {
    float height = 0.0f;       // all of it, this frame
    float rows_height = 0.0f;  // the heading and the list as drawn (scrolled or not)
    float list_height = 0.0f;  // the list's own height, unscrolled
};

DialogListDrawn dialog_list(const KitContext& kit, const DialogListFrame& frame);
// One information row per item on a rounded box, with 4 points above and below; its height.
float dialog_list_box(const KitContext& kit, std::span<const DialogItem> rows);

// Where the dialog's list height is kept between frames.
Id dialog_list_height_id(std::string_view dialog);

}  // namespace tavrik
