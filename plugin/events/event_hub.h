#pragma once
// Plugin events: the 27 event names (21 a plugin subscribes to, each with the permission
// it needs, and 6 about the plugin itself), subscriptions by name or "prefix.*" pattern,
// each plugin's bounded inbox, and the application's own listeners. UI thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/value/value.h"
#include "plugin/manifest/permission.h"
#include "shared/result.h"

namespace tavrik {

// The plugin's own events, which come without subscribing.
enum class PluginOwnEvent : std::uint8_t { Loaded, Updated, Ready, SettingChanged, HeldBack, Unloading };

// Subscribable events 0 to 20, then the plugin's own events as 21.
enum class PluginEventKind : std::uint8_t {
    AppReady, AppSecondInstance, VaultOpened, NoteOpened, NoteClosed, NoteChanged, NoteSaved, NoteCreated,
    NoteRenamed, NoteDeleted, DrawingOpened, DrawingSaved, ThemeChanged, CommandRan, SidebarItem, KeyDown, KeyUp,
    HiddenChanged, ZoneChanged, SoundWants, SoundEnded, Plugin,
};

inline constexpr std::size_t kSubscribableEvents = 21;
inline constexpr std::size_t kInboxLimit = 512;
// `note.changed` is sent at most once in this many seconds for one note while it is typed in.
inline constexpr double kChangeEventGap = 0.25;

// An event with its payload; the emitting parts of the application fill the payload.
struct PluginEvent {
    PluginEventKind kind = PluginEventKind::AppReady;
    PluginOwnEvent own = PluginOwnEvent::Loaded;  // when kind is Plugin
    std::vector<std::string> texts;
    std::vector<std::string> list;  // "app.second_instance" and "plugin.held_back"
    ValueMap fields;                // plain numbers and flags besides the texts

    bool is_own() const { return kind == PluginEventKind::Plugin; }
};

std::string_view event_name(const PluginEvent& event);
std::string_view subscribable_event_name(std::size_t number);

struct PluginInbox {
    std::deque<PluginEvent> events;
    std::set<std::string> patterns;
    std::uint64_t dropped = 0;
};

using EventListener = std::function<void(const PluginEvent&)>;

struct EventHub {
    std::vector<std::pair<std::string, EventListener>> listeners;
    std::map<std::string, PluginInbox> inboxes;  // in byte order of plugin ids
};

bool event_pattern_matches(std::string_view pattern, std::string_view name);
std::vector<std::string_view> matching_event_names(std::string_view pattern);
std::optional<Permission> event_by_name(std::string_view name);

Result<void> subscribe_event(EventHub& hub, const std::string& plugin_id, const std::string& pattern,
                             const PermissionSet& held);
void unsubscribe_event(EventHub& hub, const std::string& plugin_id, const std::string& pattern);
// Drops the plugin's patterns that `held` no longer lets it hear (a pattern is kept whole or
// dropped whole, as it was subscribed); the dropped ones, in byte order. Queued events stay.
std::vector<std::string> prune_subscriptions(EventHub& hub, const std::string& plugin_id, const PermissionSet& held);
void post_plugin_event(EventHub& hub, const std::string& plugin_id, PluginEvent event);
// Offers the event to one plugin: queued when its subscriptions take the event's name in.
void post_event_to_plugin(EventHub& hub, const std::string& plugin_id, PluginEvent event);
// Listeners first, in registration order, then every inbox with a matching pattern. A
// listener may register listeners or broadcast again: neither disturbs this delivery.
void broadcast_event(EventHub& hub, PluginEvent event);
bool name_matches_patterns(const EventHub& hub, std::string_view name);
// Bounded append: past the limit the oldest ordinary event makes room; own events stay.
void push_event(PluginInbox& inbox, PluginEvent event);

}  // namespace tavrik
