#pragma once
// What workers hold to wake the window: a repaint request that is safe from any thread and
// becomes a no-op once the window is gone, so a worker that outlives the window touches
// nothing that was freed.

#include <memory>
#include <mutex>

namespace tavrik {

class GuiContext;

class RepaintWaker {
public:
    static std::shared_ptr<RepaintWaker> make(GuiContext* gui) {
        return std::shared_ptr<RepaintWaker>(new RepaintWaker(gui));
    }
    void wake();
    void wake_after(double seconds);
    // After this, wake() does nothing.
    void detach();

private:
    explicit RepaintWaker(GuiContext* gui) : gui_(gui) {}
    std::mutex lock_;
    GuiContext* gui_;
};

}  // namespace tavrik
