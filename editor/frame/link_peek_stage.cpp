// Stage 27. Link and footnote peeks (the caller opens the span "editor: link peek").
// Plug-in point: the stage lands here; until then it does nothing.

#include "editor/frame/frame_stages.h"

namespace tavrik {

void link_peek_stage(EditorFrame&) {}

}  // namespace tavrik
