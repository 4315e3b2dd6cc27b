#pragma once
// A log-out or shutdown (SIGTERM, SIGHUP when the terminal goes, SIGINT for Ctrl+C in it) as a
// quit without questions. The handlers only write the signal's number into a pipe; a thread of
// this file reads it, keeps it for the frame loop and wakes the window, whose next frame keeps
// every unsaved text, saves every tab and quits (quit_on_signal). A second SIGINT within
// kSecondInterruptWithin of the first ends the program at once, once the texts are kept. SIGHUP
// or SIGINT that was ignored when the program started (nohup, a shell's background job) stays
// ignored.

#include <memory>
#include <optional>
#include <string>

#include "ui/kit/window/window_app.h"

namespace tavrik {

struct App;

inline constexpr double kSecondInterruptWithin = 2.0;  // seconds
// The status of a program ended by a second SIGINT (as a shell gives one ended by it).
inline constexpr int kInterruptedStatus = 130;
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

// "SIGTERM", "SIGHUP", "SIGINT", else "signal {n}".
std::string quit_signal_name(int signal);

// The quit a signal asks for: every unsaved note's text kept under the configuration home
// first (app/vaults/watch/gone_notes_kept.h), then every note, board and drawing saved (a
// failure is logged; the kept texts of notes saved go, the others stay for the next start),
// then the window closes without the dialog a failed save would bring; the exit hook writes
// the session and the index and waits for the state files.
void quit_on_signal(App& app, WindowFrame& frame, int signal, double now);

// Set at the end: some text was neither saved nor kept; the program's status says so.
void set_words_lost_at_exit();
bool words_lost_at_exit();

}  // namespace tavrik
