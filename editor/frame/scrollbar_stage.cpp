// Stage 11 (second half): minimap click or drag, scrollbar thumb drag and the minimap's
// animated visibility; stage 28: scrollbar and minimap painting (the caller opens the span
// "editor: scrollbar" and skips it in compact mode).
// Plug-in point: the stage lands here; until then it does nothing. The scroll limit is largest_scroll_anchor
// (editor/view/scroll_anchor.h).

#include "editor/frame/frame_stages.h"

namespace tavrik {

void scrollbar_input_stage(EditorFrame&) {}

void scrollbar_paint_stage(EditorFrame&) {}

}  // namespace tavrik
