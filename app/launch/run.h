#pragma once
// The process's spine: the run function prepares everything the window needs (instance
// name, settings, the single-instance claim, the first vault and its start-up index, logging,
// the window options), runs the window, and reports after it closed.

#include <memory>
#include <optional>
#include <string>

#include "app/process/command_line/run_options.h"
#include "app/process/instance/claim_instance.h"
#include "update/update_install.h"
#include "ui/pages/settings/session_file.h"
#include "shared/result.h"
#include "ui/kit/window/window.h"

namespace tavrik {

inline constexpr int kFirstWidth = 1180, kFirstHeight = 760;
inline constexpr int kSmallestWidth = 520, kSmallestHeight = 360;
inline constexpr double kSlowCloseMs = 250.0;

// 0 for success, and when the launch was handed to the running tavrik; 1 after "Error: ..."
// when the window could not be made or run.
int run(RunOptions options);

// The window options before the session's size and place: title, sizes, see-through.
WindowOptions window_options(const std::optional<std::string>& multi_name, bool see_through);

// The session's window: its size (at least the smallest), its maximised flag, and its place
// when it was read (used only when it lies on a monitor).
void apply_session_window(WindowOptions& options, const SessionWindow& window);

// "The window took {ms} ms to close after tavrik quit", when it took more than 250 ms.
std::optional<std::string> slow_close_message(double ms);

// "{renderer} (OpenGL)".
std::string renderer_label_text(const std::string& renderer);

// What the instance claim left for the window: the running instance whose listener starts
// last, or the fact that another process holds the home without answering.
struct StartClaim {
    std::optional<RunningInstance> instance;
    bool held_elsewhere = false;
    UpdateOutcome update = update_outcome::Nothing{};  // what the look at a pending update found
};

inline constexpr std::string_view kNotPersistingNotice =
    "Another tavrik holds this configuration folder and didn't answer: this window saves notes but keeps no "
    "session, settings or index";

std::unique_ptr<WindowApp> create_app(CreationContext& context, const RunOptions& options, StartClaim& claim);

}  // namespace tavrik
