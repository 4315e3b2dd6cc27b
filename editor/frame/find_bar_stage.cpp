// Stage 29. Find bar: drawn while open and its answer carried out.
// Plug-in point: the stage lands here; until then it does nothing.

#include "editor/frame/frame_stages.h"

namespace tavrik {

void find_bar_stage(EditorFrame&) {}

}  // namespace tavrik
