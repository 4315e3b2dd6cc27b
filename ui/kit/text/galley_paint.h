#pragma once

#include <imgui.h>

#include "ui/kit/paint/color32.h"
#include "ui/kit/text/galley.h"

namespace tavrik {

// Paints the galley with its top-left at `pos`; sections in the placeholder colour take
// `fallback`. A galley laid out with an older atlas is laid out again before painting.
void paint_galley(ImDrawList* draw_list, ImVec2 pos, const Galley& galley, Color32 fallback);
void paint_galley(ImDrawList* draw_list, ImVec2 pos, const GalleyPtr& galley, Color32 fallback);

// While a recorder names a draw list, the galleys painted into that list are handed to it
// instead of being painted (a layer recorded to be painted elsewhere lays its texts out again
// there). Recorders nest; each names one list, and an inner one gives the outer back when it
// ends.
class TextRecorder {
public:
    explicit TextRecorder(const ImDrawList* list);
    virtual ~TextRecorder();
    TextRecorder(const TextRecorder&) = delete;
    TextRecorder& operator=(const TextRecorder&) = delete;

    virtual void record(ImDrawList* list, ImVec2 pos, const Galley& galley, Color32 fallback) = 0;

private:
    friend void paint_galley(ImDrawList*, ImVec2, const Galley&, Color32);
    const ImDrawList* list_;
    TextRecorder* outer_;
};

}  // namespace tavrik
