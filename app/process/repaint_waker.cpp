#include "app/process/repaint_waker.h"

#include "ui/kit/gui/gui_context.h"

namespace tavrik {

void RepaintWaker::wake() {
    std::lock_guard guard(lock_);
    if (gui_) gui_->request_repaint();
}

void RepaintWaker::wake_after(double seconds) {
    std::lock_guard guard(lock_);
    if (gui_) gui_->request_repaint_after(seconds);
}

void RepaintWaker::detach() {
    std::lock_guard guard(lock_);
    gui_ = nullptr;
}

}  // namespace tavrik
