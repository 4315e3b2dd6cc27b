#pragma once
// Asking a script thread to draw a block, waited for by polling or blocking, and a copy of its
// figures: what the tests drive the thread with.

#include <chrono>
#include <mutex>
#include <optional>
#include <string>

#include "script/runtime/script_thread.h"

namespace tavrik::script {

// A block drawing asked for and not yet answered: the UI thread polls it each frame.
struct DrawWait {
    OneshotReceiver<DrawReply> reply;
    std::chrono::steady_clock::time_point deadline;
    std::optional<DrawReply> ready;  // set at once when the send failed
};
inline DrawWait start_draw(const ScriptHandle& h, std::string language, std::string source, PlainData theme,
                    std::chrono::nanoseconds timeout) {
    auto [tx, rx] = make_oneshot<DrawReply>();
    DrawWait wait{std::move(rx), std::chrono::steady_clock::now() + timeout, std::nullopt};
    if (!h.inbox.send(msg::DrawBlock{std::move(tx), std::move(language), std::move(source), std::move(theme)}))
        wait.ready = DrawReply(make_error(kNotRunningText));
    return wait;
}

// The reply once it came, or the time-out (or a dropped reply) as its error; nothing while
// the script may still answer. Never blocks.
inline std::optional<DrawReply> poll_draw(DrawWait& wait, std::chrono::steady_clock::time_point now) {
    if (wait.ready) return std::move(wait.ready);
    Received<DrawReply> got = wait.reply.try_recv();
    if (got.has_value()) return std::move(*got.value);
    if (got.disconnected() || now >= wait.deadline) return DrawReply(make_error(kDrawTimeoutText));
    return std::nullopt;
}

// Blocks for at most `timeout`.
inline DrawReply ask_script_to_draw(const ScriptHandle& h, std::string language, std::string source, PlainData theme,
                             std::chrono::nanoseconds timeout) {
    DrawWait wait = start_draw(h, std::move(language), std::move(source), std::move(theme), timeout);
    if (wait.ready) return std::move(*wait.ready);
    Received<DrawReply> got = wait.reply.recv_for(timeout);
    if (got.has_value()) return std::move(*got.value);
    return make_error(kDrawTimeoutText);
}

// A copy of the figures; the empty record when a fault left them half-written.
inline ScriptStatus script_status(const ScriptHandle& h) {
    if (!h.status) return {};
    std::lock_guard guard(h.status->lock);
    if (h.status->poisoned) return {};
    return h.status->status;
}

}  // namespace tavrik::script
