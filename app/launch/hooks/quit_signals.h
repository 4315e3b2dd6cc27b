#pragma once
// A log-out or shutdown (SIGTERM, and SIGHUP when the terminal goes) as a quit without
// questions. The handlers only write the signal's number into a pipe; a thread of this file
// reads it, keeps it for the frame loop and wakes the window, whose next frame saves every tab
// and quits (quit_on_signal). SIGHUP that was ignored when the program started (nohup) stays
// ignored.

#include <memory>
#include <optional>
#include <string>

#include "ui/kit/window/window_app.h"

namespace tavrik {

struct App;
class RepaintWaker;

// The handlers and the reading thread while it lives; the signals' earlier handling comes back
// when it goes.
class QuitSignals {
public:
    QuitSignals();
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    struct Held;
    std::unique_ptr<Held> held_;
};

// The window to wake when a signal comes; none until the window is made.
void set_quit_signal_waker(std::shared_ptr<RepaintWaker> waker);

// The first quit signal that came and wasn't taken yet: its number, once.
std::optional<int> take_quit_signal();

// "SIGTERM", "SIGHUP", else "signal {n}".
std::string quit_signal_name(int signal);

// The quit a signal asks for: every note, board and drawing saved (a failure is logged, and a
// vault whose folder is gone has its notes' texts kept outside it), then the window closes
// without the dialog a failed save would bring; the exit hook writes the session and the index
// and waits for the state files.
void quit_on_signal(App& app, WindowFrame& frame, int signal, double now);

}  // namespace tavrik
