#pragma once
// The plugin pump's parts: handing a running script its queued events, and the limits that
// keep one plugin's flood of requests from freezing the window.

#include <cstdint>
#include <optional>
#include <string_view>

#include "plugin/events/event_hub.h"
#include "plugin/grants.h"
#include "script/runtime/script_message.h"

namespace tavrik {

struct App;
struct RunningScript;

// Requests are handed out for at most this long a frame, the plugins in turn; what is left
// waits for the next frame, which is asked for at once.
inline constexpr std::int64_t kPumpBudgetMicroseconds = 4000;
// A plugin with more than this waiting is stopped.
inline constexpr std::uint64_t kMaxWaitingRequests = 65'536;
// The least time between two frames a plugin's requests wake: the display's rate isn't known
// here, so 60 a second. A plugin refreshing every millisecond has its redraws merged into
// frames at that rate.
inline constexpr double kPluginFrameGap = 1.0 / 60.0;
inline constexpr std::uint64_t kMaxWaitingBytes = 64ull << 20;
inline constexpr const char* kFloodReason = "it asked for more than tavrik can keep up with";

// The script's view of one queued event (paths inside the vault made whole).
script::ScriptEvent script_event_of(const PluginEvent& event, const std::optional<std::filesystem::path>& vault);
// Sends every event queued for the plugin that its grant lets it hear, in order; the queue is
// emptied; with plugin.ready among them, the preview waiting for the plugin (`demo_handover`)
// follows. The count of events the queue dropped, which it sets back to 0.
std::uint64_t deliver_plugin_events(App& app, std::string_view plugin, RunningScript& running,
                                    const std::optional<EffectiveGrant>& grant);
// Stops a running plugin for a reason of the application's: its log, the status line and a
// notice say so, and Settings › Plugins shows it stopped until it starts again.
void stop_plugin_for(App& app, std::string_view plugin, std::string_view reason, double now);
// A failed or halted call of the plugin's: a notice naming the plugin and the reason, at most
// one a minute per plugin (the log has every one).
void notice_plugin_failure(App& app, std::string_view plugin, std::string_view reason, double now);

inline constexpr double kFailureNoticeSeconds = 60.0;

}  // namespace tavrik
