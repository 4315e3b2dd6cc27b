#pragma once
// Quitting: the exit hook's seven timed steps (tell plugins, stop plugins, save notes, save the
// session, save the index, finish writing, send a remote vault's changes to the server, at most
// 3 seconds) and its report, and quit_now for code that has
// decided to quit without the close request's save-first check.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/process/logging/log.h"
#include "app/notes/documents/save_all.h"
#include "ui/kit/window/window_app.h"

namespace tavrik {

struct App;

struct QuitStep {
    std::string name;
    double ms = 0.0;
};

struct QuitReport {
    LogLevel level = LogLevel::Info;
    std::string text;
};

inline constexpr double kSlowQuitMs = 250.0;
// How long quitting waits for a remote vault's changes to reach the server.
inline constexpr std::chrono::milliseconds kQuitSendWait{3000};
inline constexpr std::chrono::milliseconds kSignalQuitSendWait{1500};
// How long quitting lets a version clean-up still running finish.
inline constexpr std::chrono::milliseconds kQuitPruneWait{500};
// The most quitting waits for the index file's entries the start-up reader still decodes.
inline constexpr std::chrono::milliseconds kQuitIndexBehindWait{10'000};

// "Quit in {total} ms: {name} {ms} ms, ..." at info, or "Quitting took ..." at warn above 250 ms.
QuitReport quit_report(const std::vector<QuitStep>& steps);

// `send_wait` bounds the wait for a remote vault's changes (shorter for a quit a log-out asked
// for, which must end within 3 seconds).
void on_exit(App& app, std::chrono::milliseconds send_wait = kQuitSendWait);
// After on_exit, once the window is going: the vault's note index, tree, link lookup and search
// corpus are moved out of the record and left to the system, which takes a process's memory
// back whole; freeing a million notes' entries one by one took seconds. Reachable until the
// process ends (a leak checker counts them as held), and a second call frees the first's.
void leave_vault_tables_to_the_system(App& app);
void quit_now(App& app, WindowFrame& frame);
// Saves everything first; quits only when nothing failed, else stops with the dialog that lists
// what couldn't be saved. `before_quit`, when given, runs after a clean save and may stop the
// quit by returning false. True when it quit.
bool quit_after_clean_save(App& app, WindowFrame& frame, const std::function<bool()>& before_quit = {});

// The failures as the dialogs list them: "“{file name}”: {error}".
std::vector<std::string> failure_texts(const std::vector<SaveFailure>& failures);
// Quitting stops: each failure is logged with its path and the dialog lists them.
void refuse_quit(App& app, const std::vector<SaveFailure>& failures);

}  // namespace tavrik
