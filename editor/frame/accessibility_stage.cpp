// Stage 24. Accessibility: the visible text as runs and selection requests from assistive software.
// Plug-in point: the stage lands here; until then it does nothing.

#include "editor/frame/frame_stages.h"

namespace tavrik {

void accessibility_stage(EditorFrame&) {}

}  // namespace tavrik
