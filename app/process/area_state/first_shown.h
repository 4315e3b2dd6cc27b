#pragma once
// Dialog fields take the keyboard focus once, on the first frame they are shown: a marker under
// the field's id and "shown" in the toolkit's temporary memory says it has been shown. And the
// focus handed to a drawing's canvas.

#include <cstdint>

#include "ui/kit/gui/id.h"

namespace tavrik {

class GuiContext;

// True while no marker (a bool) is stored under the field's id and "shown": its first frame.
bool secret_shown(GuiContext& gui, Id field);
// Callers store the marker once the field took the focus.
void mark_shown(GuiContext& gui, Id field);
// Removes the field's marker: it takes the focus again the next time it is shown.
void forget_shown(GuiContext& gui, Id field);
// The rename-tag and replace-in-all-notes dialog's field takes the focus again next time.
void forget_rewrite_shown(GuiContext& gui);
// The drawing with this key takes the keys.
void focus_drawing(GuiContext& gui, std::uint64_t drawing);

}  // namespace tavrik
