#pragma once
// A running plugin script's own thread and the application's handle on it. The handle is the
// only way the application reaches the script: it queues messages on the inbox, drains the
// script's requests once a frame, answers its asks, asks it to draw a fenced block, reads a
// snapshot of its timing figures, and stops it by being dropped (Stop is sent and the thread
// is let go, never joined). The thread is named "plugin " and the plugin id (the OS name cut
// to 15 bytes; the full name is kept for logs) and has a 256 MiB stack.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <string>
#include <vector>

#include "core/secrets/secret_store.h"
#include "perf/script_timing.h"
#include "plugin/grants.h"
#include "plugin/manifest/plugin_manifest.h"
#include "script/runtime/host_request.h"
#include "script/runtime/script_limits.h"
#include "script/runtime/script_message.h"
#include "script/runtime/script_services.h"
#include "shared/channel.h"

namespace tavrik::script {

inline constexpr std::size_t kScriptStackBytes = 268'435'456;

// Asks the application window to repaint; called from the script thread and its workers.
using Waker = std::function<void()>;

// What the application hands a new script thread; moved whole into it.
struct ScriptStart {
    PluginManifest manifest;
    std::filesystem::path folder;
    EffectiveGrant grant;
    std::filesystem::path data_folder;
    std::optional<std::filesystem::path> vault_folder;
    std::shared_ptr<SecretStore> secrets;
    std::optional<std::filesystem::path> socket_folder;
    std::uint64_t call_budget = kCallBudget;
    std::uint64_t draw_budget = kDrawBudget;
    std::uint64_t memory_limit = kMemoryLimit;
    std::uint64_t failure_limit = kFailureLimit;
    // The services of other subsystems the script reaches; stand-ins until they are built.
    ScriptServices services;
};

struct SlowestCall {
    std::string label;
    double ms = 0;
};

// A named timing a script recorded with Timer::stop.
using NamedTiming = ScriptTiming;
inline constexpr std::size_t kMaxNamedTimings = kScriptTimingNames;

// A script's named timings, in the order first recorded.
struct TimingTable {
    std::vector<NamedTiming> rows;
    // Counts one more time of `name`; a 65th name is not recorded.
    void add(std::string_view name, double ms);
};

// A running script's timing figures; written only by its thread.
struct ScriptStatus {
    TimingTable entries;
    std::optional<SlowestCall> slowest;
    double compile_ms = 0;
    std::uint64_t calls = 0;
    double call_ms = 0;
    std::uint64_t allocations = 0;
};

struct SharedStatus {
    std::mutex lock;
    ScriptStatus status;
    bool poisoned = false;  // a fault left the figures half-written
};

// The ends the script thread is given.
struct ScriptThreadParts {
    ScriptStart start;
    Receiver<ScriptMessage> inbox;
    Sender<ScriptMessage> own_inbox;
    Sender<HostRequest> requests;
    Receiver<SerialAnswer> answers;
    Waker waker;
    std::shared_ptr<SharedStatus> status;
};

// The thread's body, run inside the fault guard.
using ScriptThreadBody = std::function<void(ScriptThreadParts&)>;

class ScriptHandle {
public:
    ScriptHandle() = default;
    ScriptHandle(ScriptHandle&& other) noexcept;
    ScriptHandle& operator=(ScriptHandle&& other) noexcept;
    ScriptHandle(const ScriptHandle&) = delete;
    ScriptHandle& operator=(const ScriptHandle&) = delete;
    // Sends Stop and lets the thread go.
    ~ScriptHandle();

    Sender<ScriptMessage> inbox;
    Receiver<HostRequest> requests;
    Sender<SerialAnswer> answers;
    std::string plugin;
    std::shared_ptr<SharedStatus> status;
    std::optional<pthread_t> thread;

private:
    void stop();
};

// Starts the script's thread running host_loop.
ScriptHandle spawn_script_host(ScriptStart start, Waker waker);
// The same with another body and stack (tests).
ScriptHandle spawn_script_thread(ScriptStart start, Waker waker, ScriptThreadBody body,
                                 std::size_t stack_bytes = kScriptStackBytes);

// "plugin " and the id, and the first 15 bytes of it that end on a whole character.
std::string script_thread_name(std::string_view plugin_id);
std::string os_thread_name(std::string_view full_name);
// The full name of the calling script thread; empty on other threads.
const std::string& current_script_thread_name();

// Message senders; a send to a gone script is dropped without a word.
void send_render(const ScriptHandle& h, Ticket ticket, std::string key, std::optional<msg::Render::Context> context);
void send_click(const ScriptHandle& h, std::string key, std::optional<std::string> target,
                std::optional<std::filesystem::path> path);
void send_change(const ScriptHandle& h, std::string key, std::optional<std::string> target, PlainData value,
                 std::optional<std::filesystem::path> path);
void send_suggest(const ScriptHandle& h, std::string key, std::optional<std::string> target, std::string text,
                  std::optional<std::filesystem::path> path);
void send_run_command(const ScriptHandle& h, std::string key);
void send_heard(const ScriptHandle& h, std::string plugin, std::string name, PlainData value);
void send_place_run(const ScriptHandle& h, std::string place, std::string key, PlainData value);
void send_template_function(const ScriptHandle& h, std::uint64_t serial, std::string name, PlainData argument);
void send_card(const ScriptHandle& h, std::string kind, std::string place, std::filesystem::path path, Ticket ticket);
void send_board_card(const ScriptHandle& h, std::string kind, std::optional<std::filesystem::path> board,
                     PlainData data, Ticket ticket);

inline constexpr const char* kNotRunningText = "its script isn't running";
inline constexpr const char* kDrawTimeoutText = "its script didn't draw it in time";

void answer_ask(const ScriptHandle& h, std::uint64_t serial, AskAnswer answer);
Sender<SerialAnswer> answer_sender(const ScriptHandle& h);
void answer_ask_via(const Sender<SerialAnswer>& sender, std::uint64_t serial, AskAnswer answer);

}  // namespace tavrik::script
