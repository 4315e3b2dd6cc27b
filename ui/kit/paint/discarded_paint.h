#pragma once
// A draw list whose caller will cut it back to an earlier mark once the current piece is drawn
// (a piece that lies wholly outside the visible area). While a DiscardedPaint names the list,
// the kit's painters leave it alone: the layout, the interaction and the accessibility reports
// still run, only vertices nobody would see are not built. Paint into any other list is kept.

#include <imgui.h>

namespace tavrik {

class DiscardedPaint {
public:
    explicit DiscardedPaint(const ImDrawList* list);
    ~DiscardedPaint();
    DiscardedPaint(const DiscardedPaint&) = delete;
    DiscardedPaint& operator=(const DiscardedPaint&) = delete;

private:
    const ImDrawList* before_;
};

// True when paint sent to `list` will be cut away unseen.
bool paint_discarded(const ImDrawList* list);

}  // namespace tavrik
