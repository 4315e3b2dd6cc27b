// Stage 21. Spelling: spell_check_visible over the visible rows when the params hold a speller.
// Plug-in point: the stage lands here; until then it does nothing.

#include "editor/frame/frame_stages.h"

namespace tavrik {

void spelling_stage(EditorFrame& f) {
    // Without a speller the map is emptied.
    f.editor.misspelling_map.clear();
}

}  // namespace tavrik
