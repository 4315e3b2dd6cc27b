// Stage 26. Popups: the slash menu, else the link menu.
// Plug-in point: the stage lands here; until then it does nothing.

#include "editor/frame/frame_stages.h"

namespace tavrik {

void popups_stage(EditorFrame&) {}

}  // namespace tavrik
