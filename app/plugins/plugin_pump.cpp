#include "app/plugins/plugin_pump.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/plugins/package_review.h"
#include "app/plugins/plugin_delivery.h"
#include "app/plugins/host_requests.h"
#include "app/plugins/plugin_table.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/plugins/plugin_log.h"
#include "app/plugins/plugin_queries.h"
#include "app/plugins/script_start.h"
#include "app/plugins/view_pump.h"
#include "app/process/record/app.h"
#include "app/process/timing_seam.h"
#include "plugin/grants.h"
#include "shared/semver.h"
#include "ui/shell/notices/notice_center.h"

namespace tavrik {

namespace {

// A rough count of the bytes a waiting request holds, for the flood limit.
std::uint64_t request_bytes(const script::HostRequest& request) {
    std::uint64_t bytes = sizeof(script::HostRequest);
    std::visit(
        [&](const auto& r) {
            using R = std::decay_t<decltype(r)>;
            if constexpr (requires { r.text; }) bytes += r.text.size();
            if constexpr (requires { r.key; }) bytes += r.key.size();
            if constexpr (requires { r.url; }) bytes += r.url.size();
            if constexpr (std::is_same_v<R, script::req::Ask>) {
                if (const auto* write = std::get_if<script::ask::WriteNote>(&r.question)) bytes += write->text.size();
                if (const auto* create = std::get_if<script::ask::CreateNote>(&r.question)) bytes += create->text.size();
            }
        },
        request);
    return bytes;
}

// Newest write times are compared as nanoseconds since 1970.
std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A version installed over a running plugin asks for more than it was allowed: it stays stopped,
// saying so, until the person allows it in the prompt (or later, from the Plugins page).
void await_approval(App& app, const PluginManifest& manifest, double now) {
    const std::string version = format_version(manifest.version);
    plugin_log(app, manifest.id, 1,
               "Stopped until you allow it: version " + version + " asks for more than you allowed");
    set_status(app, manifest.name + " " + version + " asks for more than you allowed: it waits for you to allow it", now);
    plugin_table(app).settings_pages_stale = true;
    // A question already open keeps its place; the Plugins page offers the review then.
    if (!app.pending_dialog) plugin_review_texts(app, manifest.id);
}

// Its files read again, a plugin that no longer loads (its script deleted, its manifest broken)
// is not started: it says what keeps it from loading. False when it loads.
bool stays_stopped(App& app, const std::string& id, const std::string& name, double now) {
    for (const InstalledPlugin& plugin : plugin_table(app).installed_plugins) {
        if (plugin.path.filename() != id) continue;
        const auto* problems = std::get_if<std::vector<std::string>>(&plugin.loaded);
        if (!problems) return false;
        std::string text;
        for (const std::string& problem : *problems) text += (text.empty() ? "" : "; ") + problem;
        plugin_log(app, id, 1, "Stopped: " + text);
        set_status(app, name + " stopped: " + text, now);
        return true;
    }
    return false;
}

void watch_plugin_files(App& app, double now) {
    PluginTable& table = plugin_table(app);
    if (now - table.last_plugin_poll < 1.0) return;
    table.last_plugin_poll = now;
    struct Watch {
        std::string id;
        std::filesystem::path folder;
        bool whole = false;
        bool linked = false;
    };
    // A stopped plugin is watched too, whole: a fixed version installed over it starts it again.
    std::set<std::string> watched;
    for (const auto& [id, script] : table.running_scripts) watched.insert(id);
    for (const auto& [id, reason] : table.stopped_plugins) watched.insert(id);
    std::vector<Watch> watches;
    for (const InstalledPlugin& plugin : table.installed_plugins)
        if (pump_watches(plugin, watched)) {
            std::string id = plugin.path.filename().string();
            const bool whole = plugin.link_target.has_value() || table.stopped_plugins.contains(id);
            watches.push_back({std::move(id), plugin.path, whole, plugin.link_target.has_value()});
        }
    for (const Watch& watch : watches) {
        // Uninstalled while the window runs (its folder was seen, now it's gone): stopped as
        // removed and not started again, so nothing writes its data folder back.
        std::error_code missing;
        const auto seen = table.plugin_change_stamps.find(watch.id);
        const bool removed =
            std::filesystem::symlink_status(watch.folder, missing).type() == std::filesystem::file_type::not_found;
        // A linked plugin's folder deleted where its author keeps it leaves the link pointing nowhere.
        const bool folder_gone = !removed && watch.linked &&
                                 std::filesystem::status(watch.folder, missing).type() == std::filesystem::file_type::not_found;
        if (seen != table.plugin_change_stamps.end() && ((removed && seen->second) || folder_gone)) {
            const std::string name = plugin_display_name(table, watch.id);
            stop_plugin_script(app, watch.id);
            table.plugin_change_stamps.erase(watch.id);
            refresh_plugins(app);
            apply_plugin_looks(app);
            plugin_log(app, watch.id, 2, removed ? "Stopped: it was removed" : "Stopped: the folder it's linked from is gone");
            set_status(app, name + (removed ? " was removed" : " stopped: the folder it's linked from is gone"), now);
            continue;
        }
        const std::optional<std::int64_t> newest = newest_plugin_change(watch.folder, watch.whole);
        if (newest && now_ns() >= *newest && now_ns() - *newest < 1'000'000'000) continue;  // still being written
        auto [at, fresh] = table.plugin_change_stamps.try_emplace(watch.id, newest);
        if (fresh) continue;
        const std::optional<std::int64_t> before = at->second;
        at->second = newest;
        if (before == newest) continue;
        const std::string name = plugin_display_name(table, watch.id);
        if (table.stopped_plugins.contains(watch.id)) {
            refresh_plugins(app);
            apply_plugin_looks(app);
            if (stays_stopped(app, watch.id, name, now)) continue;
            plugin_log(app, watch.id, 2, "Its files changed while it was stopped: starting it again");
            // A version that asks for more is asked about first.
            start_or_ask(app, watch.id);
        } else if (watch.whole) {
            stop_plugin_script(app, watch.id);
            refresh_plugins(app);
            apply_plugin_looks(app);
            if (stays_stopped(app, watch.id, name, now)) continue;
            if (const PluginManifest* manifest = find_loaded_plugin(table, watch.id)) {
                const PluginManifest copy = *manifest;
                if (pending_approval(table.grants, copy)) {
                    await_approval(app, copy, now);
                    continue;
                }
                start_plugin_script(app, copy);
            }
            plugin_log(app, watch.id, 2, "Reloaded");
        } else if (find_loaded_plugin(table, watch.id)) {
            // Its files are read again first: an update installed over it may ask for more.
            stop_plugin_script(app, watch.id);
            refresh_plugins(app);
            apply_plugin_looks(app);
            if (stays_stopped(app, watch.id, name, now)) continue;
            if (const PluginManifest* manifest = find_loaded_plugin(table, watch.id)) {
                const PluginManifest copy = *manifest;
                if (pending_approval(table.grants, copy)) await_approval(app, copy, now);
                else {
                    start_plugin_script(app, copy);
                    plugin_log(app, watch.id, 2, "Reloaded: its script changed");
                }
            }
        }
    }
    // Plugins installed or removed from the command line reach the table, and so the Plugins page.
    follow_plugins_folder(app);
}

enum class Drained : std::uint8_t { All, Some, TooMuch };

// Takes what the script queued into its waiting list until the frame's share of time is spent.
Drained drain_requests(RunningScript& running, const std::function<std::chrono::steady_clock::time_point()>& clock,
                    std::chrono::steady_clock::time_point deadline) {
    for (std::uint64_t taken = 1;; ++taken) {
        if (taken % 256 == 0 && clock() >= deadline) return Drained::Some;
        Received<script::HostRequest> got = running.handle.requests.try_recv();
        if (!got.has_value()) return Drained::All;
        running.waiting_bytes += request_bytes(*got.value);
        running.waiting.push_back(std::move(*got.value));
        if (running.waiting.size() > kMaxWaitingRequests || running.waiting_bytes > kMaxWaitingBytes)
            return Drained::TooMuch;
    }
}

void handle_one(App& app, const std::string& plugin, script::HostRequest request, double now) {
    if (Result<void> handled = handle_host_request(app, plugin, std::move(request), now); !handled)
        plugin_log(app, plugin, 1, handled.error());
}

}  // namespace

script::ScriptEvent script_event_of(const PluginEvent& event, const std::optional<std::filesystem::path>& vault) {
    script::ScriptEvent out;
    const std::string first = event.texts.empty() ? std::string() : event.texts.front();
    auto in_vault = [&](const std::string& path) { return vault ? *vault / path : std::filesystem::path(path); };
    if (event.is_own()) {
        out.kind = script::kLifecycleEventKind;
        out.step = static_cast<script::LifecycleStep>(event.own);
        out.texts = event.own == PluginOwnEvent::HeldBack ? event.list : event.texts;
        if (event.own == PluginOwnEvent::SettingChanged) out.setting = first;
        return out;
    }
    out.kind = static_cast<std::uint8_t>(event.kind);
    switch (event.kind) {
    case PluginEventKind::AppSecondInstance: out.args = event.list; break;
    case PluginEventKind::VaultOpened: out.path = first; break;
    case PluginEventKind::NoteRenamed:
        out.path = in_vault(first);
        if (event.texts.size() > 1) out.to = in_vault(event.texts[1]);
        break;
    case PluginEventKind::NoteOpened:
    case PluginEventKind::NoteClosed:
    case PluginEventKind::NoteChanged:
    case PluginEventKind::NoteSaved:
    case PluginEventKind::NoteCreated:
    case PluginEventKind::NoteDeleted:
    case PluginEventKind::DrawingOpened:
    case PluginEventKind::DrawingSaved: out.path = in_vault(first); break;
    case PluginEventKind::HiddenChanged: {
        out.path = in_vault(first);
        auto hidden = event.fields.find("hidden");
        const bool* on = hidden == event.fields.end() ? nullptr : hidden->second.as_bool();
        out.hidden = on && *on;
        break;
    }
    case PluginEventKind::ThemeChanged: {
        out.id = first;
        auto dark = event.fields.find("dark");
        const bool* on = dark == event.fields.end() ? nullptr : dark->second.as_bool();
        out.dark = on && *on;
        break;
    }
    case PluginEventKind::CommandRan:
    case PluginEventKind::SoundEnded: out.id = first; break;
    case PluginEventKind::SoundWants: {
        out.id = first;
        auto ms = event.fields.find("ms");
        const std::int64_t* buffered = ms == event.fields.end() ? nullptr : ms->second.as_integer();
        if (buffered && *buffered > 0) out.ms = static_cast<std::uint32_t>(std::min<std::int64_t>(*buffered, UINT32_MAX));
        break;
    }
    case PluginEventKind::ZoneChanged: out.zone = first; break;
    case PluginEventKind::SidebarItem:
        out.section = first;
        if (event.texts.size() > 1) out.item = event.texts[1];
        break;
    case PluginEventKind::KeyDown:
    case PluginEventKind::KeyUp: {
        out.place = first;
        const auto flag = [&](std::string_view name) {
            auto found = event.fields.find(name);
            const bool* on = found == event.fields.end() ? nullptr : found->second.as_bool();
            return on && *on;
        };
        out.repeat = flag("repeat");
        if (event.texts.size() > 1)
            out.key = script::KeyPress{event.texts[1], flag("shift"), flag("ctrl"), flag("alt"), flag("command"), flag("taken")};
        break;
    }
    default: break;
    }
    return out;
}

std::uint64_t deliver_plugin_events(App& app, std::string_view plugin, RunningScript& running,
                                    const std::optional<EffectiveGrant>& grant) {
    PluginTable& table = plugin_table(app);
    auto inbox = table.events.inboxes.find(running.events_key);
    if (inbox == table.events.inboxes.end()) return 0;
    std::vector<script::ScriptEvent> events;
    events.reserve(inbox->second.events.size());
    for (const PluginEvent& event : inbox->second.events) events.push_back(script_event_of(event, app.vault_path));
    inbox->second.events.clear();
    const std::uint64_t dropped = inbox->second.dropped;
    inbox->second.dropped = 0;
    bool ready = false;
    for (script::ScriptEvent& event : events_for_grant(std::move(events), grant)) {
        ready = ready || (event.kind == script::kLifecycleEventKind && event.step == script::LifecycleStep::Ready);
        (void)running.handle.inbox.send(script::msg::Event{std::move(event)});
    }
    // A preview of the plugin's own shows as soon as its script is ready for it.
    if (ready && table.demo_handover && table.demo_handover->first == plugin) {
        std::string name = std::move(table.demo_handover->second);
        table.demo_handover.reset();
        (void)running.handle.inbox.send(script::msg::Preview{std::move(name)});
    }
    return dropped;
}

namespace {

void post_failure_notice(App& app, std::string_view plugin, std::string text) {
    Notice notice = Notice::error(std::move(text));
    notice.heading = plugin_display_name(plugin_table(app), plugin);
    post_notice(app.notices.sender, std::move(notice));
}

}  // namespace

void stop_plugin_for(App& app, std::string_view plugin, std::string_view reason, double now) {
    const std::string id(plugin);
    PluginTable& table = plugin_table(app);
    const std::string name = plugin_display_name(table, id);
    stop_plugin_script(app, id);
    plugin_log(app, id, 0, "Stopped: " + std::string(reason));
    set_status(app, name + " stopped: " + std::string(reason), now);
    table.stopped_plugins.insert_or_assign(id, std::string(reason));
    // Watched whole from now on (see watch_plugin_files): what is there at the stop is no change.
    if (const InstalledPlugin* installed = find_installed_plugin(table, id))
        table.plugin_change_stamps.insert_or_assign(id, newest_plugin_change(installed->path, true));
    table.failure_noticed_at.insert_or_assign(id, now);
    table.settings_pages_stale = true;
    ++table.generation;
    // A stop is told once, whatever the minute's failures said.
    post_failure_notice(app, id, "It stopped: " + std::string(reason));
}

void notice_plugin_failure(App& app, std::string_view plugin, std::string_view reason, double now) {
    PluginTable& table = plugin_table(app);
    auto last = table.failure_noticed_at.find(plugin);
    if (last != table.failure_noticed_at.end() && now - last->second < kFailureNoticeSeconds) return;
    table.failure_noticed_at.insert_or_assign(std::string(plugin), now);
    post_failure_notice(app, plugin, std::string(reason));
}

namespace {

// The pastes whose workers have read the clipboard: logged, then answered.
void answer_clipboard_reads(App& app) {
    PluginTable& table = *app.plugins;
    for (auto got = table.clipboard_reads.second.try_recv(); got.has_value(); got = table.clipboard_reads.second.try_recv()) {
        ClipboardRead& read = *got.value;
        auto running = table.running_scripts.find(read.plugin);
        // A script stopped while its paste was read gets no answer.
        if (running == table.running_scripts.end()) continue;
        script::AskAnswer answer = script::answer::Done{};
        if (!read.text) {
            answer = script::answer::Failed{"the clipboard can't be read: " + read.text.error()};
        } else {
            plugin_log(app, read.plugin, 2, "Read the clipboard");
            if (*read.text) answer = script::answer::Data{PlainData(std::move(**read.text))};
        }
        script::answer_ask(running->second.handle, read.serial, std::move(answer));
    }
}

}  // namespace

void pump_scripts(App& app, double now) {
    if (app.keychain) {
        if (std::optional<std::string> message = app.keychain->take_error()) set_status(app, std::move(*message), now);
    }
    if (!app.plugins) {
        pump_plugin_views(app, now);
        return;
    }
    PluginTable& table = *app.plugins;
    if (now != 0) {
        SpanGuard span("pump_scripts: watch plugins");
        watch_plugin_files(app, now);
    }
    // Lines the log's rate left out are told once lines may pass again, the latest of them shown.
    flush_plugin_logs(table.logs);
    answer_clipboard_reads(app);

    // Events go out and requests come in for every running plugin, in turn after the one
    // served first last time.
    const auto deadline = table.clock() + std::chrono::microseconds(kPumpBudgetMicroseconds);
    bool left = false;  // requests wait for the next frame
    std::vector<std::string> ids;
    for (const auto& [id, running] : table.running_scripts) ids.push_back(id);
    std::size_t first = 0;
    while (first < ids.size() && ids[first] <= table.next_in_turn) ++first;
    if (first == ids.size()) first = 0;
    std::rotate(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(first), ids.end());
    for (const std::string& id : ids) {
        auto found = table.running_scripts.find(id);
        if (found == table.running_scripts.end()) continue;
        std::optional<EffectiveGrant> grant;
        if (const PluginManifest* manifest = find_loaded_plugin(table, id)) grant = effective_grant(app, *manifest);
        const std::uint64_t dropped = deliver_plugin_events(app, id, found->second, grant);
        if (dropped > 0)
            plugin_log(app, id, 1, std::to_string(dropped) + " events were dropped: it wasn't keeping up");
        const Drained drained = drain_requests(found->second, table.clock, deadline);
        if (drained == Drained::TooMuch) stop_plugin_for(app, id, kFloodReason, now);
        if (drained == Drained::Some) left = true;
    }

    // One request of each plugin in turn until the frame's share of time is spent.
    std::vector<std::size_t> taken(ids.size(), 0);
    bool handled = false;  // what a request changed is drawn by the next frame
    for (bool any = true; any;) {
        any = false;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            auto found = table.running_scripts.find(ids[i]);
            if (found == table.running_scripts.end()) continue;
            RunningScript& running = found->second;
            if (taken[i] >= running.waiting.size()) continue;
            if (table.clock() >= deadline) {
                left = true;
                any = false;
                break;
            }
            script::HostRequest request = std::move(running.waiting[taken[i]++]);
            running.waiting_bytes -= std::min(running.waiting_bytes, request_bytes(request));
            table.next_in_turn = ids[i];
            handle_one(app, ids[i], std::move(request), now);
            any = true;
            handled = true;
        }
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
        auto found = table.running_scripts.find(ids[i]);
        if (found == table.running_scripts.end() || taken[i] == 0) continue;
        auto& waiting = found->second.waiting;
        waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(std::min(taken[i], waiting.size())));
        if (!waiting.empty()) left = true;
    }
    if (left || handled) wake_for_plugins(app);
    pump_plugin_views(app, now);
}

}  // namespace tavrik
