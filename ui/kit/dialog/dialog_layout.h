#pragma once
// The dialog card's size and the body's scrolling rule, from measured text heights.

#include <cstddef>
#include <cstdint>

namespace tavrik {

enum class DialogScroll : std::uint8_t { None, ListOnly, WholeBody };

inline constexpr float dialog_margin = 22.0f;
inline constexpr float dialog_button_height = 32.0f;

// 400 without items, 520 when an item has a tag, 460 otherwise, or wider when the row of
// buttons (`buttons_width`, their gaps included) needs it; at most the window width − 48 and at
// least 280.
float dialog_card_width(float window_width, bool has_items, bool any_tag, float buttons_width = 0.0f);

// The heights of the body's parts as the frame measured them.
struct DialogBodyParts {
    bool has_items = false;
    bool has_items_heading = false;
    float list_height = 0.0f;   // the whole list, unscrolled
    float error_height = 0.0f;  // the error's text; 0 without an error
    bool has_error = false;
    float extra_height = 0.0f;     // as remembered
    float footnote_height = 0.0f;  // 0 without a footnote
    bool has_footnote = false;
};

struct DialogBodyPlan {
    float natural = 0.0f;
    float height = 0.0f;       // what the body gets
    float list_height = 0.0f;  // what the list gets
    DialogScroll scroll = DialogScroll::None;
};

float dialog_body_natural(const DialogBodyParts& parts);
DialogBodyPlan plan_dialog_body(float window_height, float header_height,
                                const DialogBodyParts& parts);
float dialog_card_height(float header_height, float body_height);
// A button's width for its measured label width.
float dialog_button_width(float label_width);

}  // namespace tavrik
