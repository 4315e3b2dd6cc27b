// Waiting dialogs, requests going, timers, channel and share rates, sound ids and the wait
// for an answer: the host operations of what finishes later.

#include <algorithm>

#include "script/runtime/script_host.h"

namespace tavrik::script {

Result<std::uint64_t> open_modal(ScriptHost& host, DialogWait wait) {
    if (host.waiting_dialogs.size() >= kMaxWaitingDialogs)
        return make_error("it has " + std::to_string(kMaxWaitingDialogs) + " dialogs waiting on the user already");
    std::uint64_t id = ++host.next_dialog_id;
    host.waiting_dialogs.push_back({id, std::move(wait)});
    return id;
}

void close_modal(ScriptHost& host, std::uint64_t id) {
    std::erase_if(host.waiting_dialogs, [&](const WaitingDialog& d) { return d.id == id; });
}

std::optional<DialogWait> take_dialog(ScriptHost& host, std::uint64_t id) {
    auto it = std::find_if(host.waiting_dialogs.begin(), host.waiting_dialogs.end(),
                           [&](const WaitingDialog& d) { return d.id == id; });
    if (it == host.waiting_dialogs.end()) return std::nullopt;
    DialogWait wait = std::move(it->wait);
    host.waiting_dialogs.erase(it);
    return wait;
}

Result<std::uint64_t> start_request(ScriptHost& host, Handler handler) {
    if (host.pending_requests.size() >= kMaxPendingRequests)
        return make_error("it has " + std::to_string(kMaxPendingRequests) + " requests going already");
    std::uint64_t id = ++host.next_request_id;
    host.pending_requests.push_back({id, std::move(handler)});
    return id;
}

std::optional<Handler> take_request(ScriptHost& host, std::uint64_t id) {
    if (host.signing_in == id) host.signing_in.reset();
    auto it = std::find_if(host.pending_requests.begin(), host.pending_requests.end(),
                           [&](const PendingRequest& r) { return r.id == id; });
    if (it == host.pending_requests.end()) return std::nullopt;
    Handler handler = std::move(it->handler);
    remove_request_entries(host.pending_requests, id);
    return handler;
}

std::string timers_refusal() {
    return "it has " + std::to_string(kMaxTimers) + " timers waiting already: cancel one first";
}

TimerAdded add_timer(ScriptHost& host, std::chrono::nanoseconds delay, bool repeats, Handler handler, Instant now) {
    if (host.timers.size() >= kMaxTimers) return {};
    std::uint64_t id = ++host.next_timer_id;
    std::optional<std::chrono::nanoseconds> interval;
    if (repeats) interval = delay;
    host.timers.push_back({std::move(handler), interval, id, now + delay});
    return {true, id};
}

void cancel_timer(ScriptHost& host, std::uint64_t id) {
    std::erase_if(host.timers, [&](const ScriptTimer& t) { return t.id == id; });
}

std::optional<Instant> next_timer_due(const ScriptHost& host) {
    std::optional<Instant> earliest;
    for (const ScriptTimer& t : host.timers) {
        if (!earliest || t.due < *earliest) earliest = t.due;
    }
    return earliest;
}

std::vector<std::uint64_t> due_timers(const ScriptHost& host, Instant now) {
    std::vector<std::uint64_t> ids;
    ids.reserve(4);
    for (const ScriptTimer& t : host.timers) {
        if (t.due <= now) ids.push_back(t.id);
    }
    return ids;
}

std::optional<Handler> fire_timer(ScriptHost& host, std::uint64_t id, Instant now) {
    auto it = std::find_if(host.timers.begin(), host.timers.end(), [&](const ScriptTimer& t) { return t.id == id; });
    if (it == host.timers.end()) return std::nullopt;
    Handler handler = it->handler;
    if (!it->interval) {
        host.timers.erase(it);
        return handler;
    }
    // On time, the rhythm stays fixed; more than half an interval behind, the next run is
    // half an interval from now instead of several runs to catch up.
    std::chrono::nanoseconds interval = *it->interval;
    Instant regular = it->due + interval;
    Instant late = now + std::chrono::nanoseconds(interval.count() / 2);
    it->due = late < regular ? regular : late;
    return handler;
}

Result<void> emit_on_channel(ScriptHost& host, std::string_view channel, PlainData value) {
    if (host.channel_backlog >= kMaxChannelBacklog)
        return make_error("its channel “" + std::string(channel) + "” has " + std::to_string(kMaxChannelBacklog) +
                          " events waiting already");
    ++host.channel_backlog;
    host.inbox.send(msg::ChannelMessage{std::string(channel), std::move(value)});
    return {};
}

bool note_share_emit(ScriptHost& host, Instant now) {
    while (!host.share_times.empty()) {
        Instant oldest = host.share_times.front();
        if (oldest <= now && now - oldest >= std::chrono::seconds(1)) host.share_times.pop_front();
        else break;
    }
    if (host.share_times.size() >= kMaxSharesPerSecond) return false;
    host.share_times.push_back(now);
    return true;
}

bool note_notice_posted(ScriptHost& host, Instant now) {
    while (!host.notice_times.empty()) {
        Instant oldest = host.notice_times.front();
        if (oldest <= now && now - oldest >= kNoticeWindow) host.notice_times.pop_front();
        else break;
    }
    if (host.notice_times.size() >= kMaxNoticesPerWindow) return false;
    host.notice_times.push_back(now);
    return true;
}

std::uint64_t next_sound_id(ScriptHost& host) { return ++host.next_sound; }

Received<SerialAnswer> wait_for_answer(ScriptHost& host, std::chrono::nanoseconds timeout) {
    // A deadline the clock can't hold waits as long as anyone would.
    constexpr std::chrono::nanoseconds kLongest = std::chrono::hours(24 * 365);
    return host.answers.recv_for(std::min(timeout, kLongest));
}

}  // namespace tavrik::script
