#include "ui/kit/paint/discarded_paint.h"

namespace tavrik {
namespace {

// Painting happens on the thread that runs the frame; a second thread drawing would have a
// list of its own.
thread_local const ImDrawList* discarded = nullptr;

}  // namespace

DiscardedPaint::DiscardedPaint(const ImDrawList* list) : before_(discarded) { discarded = list; }

DiscardedPaint::~DiscardedPaint() { discarded = before_; }

bool paint_discarded(const ImDrawList* list) { return list != nullptr && list == discarded; }

}  // namespace tavrik
