#pragma once
// Wakes the window for plugins' requests at most once per gap: a script that asks every
// millisecond has the window drawn at the display's rate, its requests handled together.

#include <functional>
#include <memory>

namespace tavrik {

class WakePacer {
public:
    // `wake` runs on the pacer's own thread, never sooner than `gap` seconds after the last.
    WakePacer(std::function<void()> wake, double gap);
    ~WakePacer();
    WakePacer(const WakePacer&) = delete;
    WakePacer& operator=(const WakePacer&) = delete;

    // Asks for a wake: at once when the gap has passed since the last, else at its end; asks
    // meanwhile make no more. Safe from any thread, also once the pacer is gone.
    std::function<void()> poker() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace tavrik
