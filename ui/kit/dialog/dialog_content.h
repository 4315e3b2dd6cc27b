#pragma once
// The dialog body between header and buttons, inside the area the frame measured: the item
// list, the caller's extra content, the error box and the footnote.

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/dialog/dialog_layout.h"
#include "ui/kit/dialog/dialog_view.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/text/galley.h"

namespace tavrik {

// Text of the dialog wrapped at `wrap` over as many rows as it needs.
GalleyPtr dialog_text(const KitContext& kit, std::string_view text, float size, float weight,
                      Color32 colour, float wrap);
// Height of the item list drawn at full length: as measured in an earlier frame, else an
// estimate from the number of rows.
float dialog_list_height(std::string_view title, std::span<const DialogItem> items);

// Remembered height of the extra content (0 until it has been drawn), under "dialog-body" and
// the title.
float dialog_extra_height(std::string_view title);

// Draws the body into `rect` following the plan.
void dialog_content(const KitContext& kit, const DialogView& view, const DialogBodyPlan& plan,
                    const ImRect& rect);

}  // namespace tavrik
