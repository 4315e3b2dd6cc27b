#pragma once
// The formatting bar's tile popups: heading tiles ("P", "H1" …) and the text colour swatches
// with a custom colour picker. Answers with the clicked tile's command id, or "text-color:"
// and the colour picked in the custom picker.

#include <cstdint>
#include <optional>
#include <string>

#include "shared/color.h"

namespace tavrik {

// The toolkit's colours carry premultiplied alpha; this gives the straight colour back.
Color unpremultiplied(Color color);
// "text-color:#336699", with two more hex digits when not opaque.
std::string text_color_command(Color picked);
// A tile label's size: the entry's size factor × 14, kept within 9.5 … 18.
float tile_label_size(float factor);
// A named colour's swatch on a light theme: red, green and blue × 0.72.
Color dimmed_for_light(Color color);

}  // namespace tavrik

#include "ui/shell/chrome/tool_items.h"
#include "ui/kit/gui/id.h"
#include "ui/kit/basics/kit_context.h"

namespace tavrik {

// The popup's content for one frame: the clicked tile's command id, or "text-color:" and a
// colour picked in the custom picker (Colors only).
std::optional<std::string> tiles_popup_body(const KitContext& kit, const ToolItem& tool, bool colours, Id custom_id,
                                            float content_width);

}  // namespace tavrik
