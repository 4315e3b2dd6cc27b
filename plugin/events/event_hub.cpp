#include "plugin/events/event_hub.h"

#include <array>

namespace tavrik {

namespace {

struct EventInfo {
    std::string_view name;
    std::optional<Permission> permission;
};

const std::array<EventInfo, kSubscribableEvents>& event_table() {
    static const std::array<EventInfo, kSubscribableEvents> table{{
        {"app.ready", std::nullopt},
        {"app.second_instance", Permission::NotesRead},
        {"vault.opened", Permission::NotesRead},
        {"note.opened", Permission::NotesRead},
        {"note.closed", Permission::NotesRead},
        {"note.changed", Permission::NotesRead},
        {"note.saved", Permission::NotesRead},
        {"note.created", Permission::NotesRead},
        {"note.renamed", Permission::NotesRead},
        {"note.deleted", Permission::NotesRead},
        {"drawing.opened", Permission::NotesRead},
        {"drawing.saved", Permission::NotesRead},
        {"theme.changed", std::nullopt},
        {"command.ran", std::nullopt},
        {"sidebar.item", std::nullopt},
        {"key.down", Permission::Keys},
        {"key.up", Permission::Keys},
        {"hidden.changed", Permission::NotesRead},
        {"zone.changed", std::nullopt},
        {"sound.wants", Permission::Sound},
        {"sound.ended", Permission::Sound},
    }};
    return table;
}

constexpr std::array<std::string_view, 6> kOwnNames{"plugin.loaded", "plugin.updated", "plugin.ready",
                                                    "plugin.setting_changed", "plugin.held_back", "plugin.unloading"};

bool any_pattern_matches(const PluginInbox& inbox, std::string_view name) {
    for (const auto& p : inbox.patterns)
        if (event_pattern_matches(p, name)) return true;
    return false;
}

}  // namespace

std::string_view subscribable_event_name(std::size_t number) { return event_table()[number].name; }

std::string_view event_name(const PluginEvent& event) {
    if (event.is_own()) return kOwnNames[static_cast<std::size_t>(event.own)];
    return event_table()[static_cast<std::size_t>(event.kind)].name;
}

bool event_pattern_matches(std::string_view pattern, std::string_view name) {
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*") {
        std::string_view prefix = pattern.substr(0, pattern.size() - 2);
        return name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix && name[prefix.size()] == '.';
    }
    return pattern == name;
}

std::vector<std::string_view> matching_event_names(std::string_view pattern) {
    std::vector<std::string_view> out;
    for (const auto& e : event_table())
        if (event_pattern_matches(pattern, e.name)) out.push_back(e.name);
    return out;
}

std::optional<Permission> event_by_name(std::string_view name) {
    for (const auto& e : event_table())
        if (e.name == name) return e.permission;
    return std::nullopt;
}

namespace {

// Why a plugin holding `held` may not hear `pattern`; nothing when it may.
Result<void> pattern_allowed(const std::string& pattern, const PermissionSet& held) {
    if (event_pattern_matches(pattern, "plugin.loaded"))
        return make_error("what happens to a plugin itself comes without subscribing");
    auto names = matching_event_names(pattern);
    if (names.empty()) return make_error("there's no event “" + pattern + "”");
    for (auto name : names) {
        auto needed = event_by_name(name);
        if (needed && !held.contains(*needed))
            return make_error("hearing “" + pattern + "” takes the " + std::string(permission_name(*needed)) +
                              " permission; " + permission_fix_text(held, {*needed}));
    }
    return {};
}

}  // namespace

Result<void> subscribe_event(EventHub& hub, const std::string& plugin_id, const std::string& pattern,
                             const PermissionSet& held) {
    if (Result<void> allowed = pattern_allowed(pattern, held); !allowed) return allowed;
    hub.inboxes[plugin_id].patterns.insert(pattern);
    return {};
}

std::vector<std::string> prune_subscriptions(EventHub& hub, const std::string& plugin_id, const PermissionSet& held) {
    std::vector<std::string> dropped;
    auto it = hub.inboxes.find(plugin_id);
    if (it == hub.inboxes.end()) return dropped;
    std::erase_if(it->second.patterns, [&](const std::string& pattern) {
        if (pattern_allowed(pattern, held)) return false;
        dropped.push_back(pattern);
        return true;
    });
    return dropped;
}

void unsubscribe_event(EventHub& hub, const std::string& plugin_id, const std::string& pattern) {
    auto it = hub.inboxes.find(plugin_id);
    if (it != hub.inboxes.end()) it->second.patterns.erase(pattern);
}

void push_event(PluginInbox& inbox, PluginEvent event) {
    if (inbox.events.size() >= kInboxLimit) {
        for (auto it = inbox.events.begin(); it != inbox.events.end(); ++it) {
            if (!it->is_own()) {
                inbox.events.erase(it);
                ++inbox.dropped;
                break;
            }
        }
    }
    inbox.events.push_back(std::move(event));
}

void post_plugin_event(EventHub& hub, const std::string& plugin_id, PluginEvent event) {
    push_event(hub.inboxes[plugin_id], std::move(event));
}

void post_event_to_plugin(EventHub& hub, const std::string& plugin_id, PluginEvent event) {
    auto it = hub.inboxes.find(plugin_id);
    if (it == hub.inboxes.end() || !any_pattern_matches(it->second, event_name(event))) return;
    push_event(it->second, std::move(event));
}

void broadcast_event(EventHub& hub, PluginEvent event) {
    const std::string name(event_name(event));
    // Index-based, over the listeners there were when the broadcast began: a listener that
    // registers another grows the vector (which may move it), and the newcomer waits for
    // the next event. Copies of the callables keep them alive while they run.
    const std::size_t listener_count = hub.listeners.size();
    for (std::size_t i = 0; i < listener_count && i < hub.listeners.size(); ++i) {
        if (!event_pattern_matches(hub.listeners[i].first, name)) continue;
        EventListener call = hub.listeners[i].second;
        call(event);
    }
    // The inboxes that match now, collected before any delivery.
    std::vector<std::string> targets;
    for (const auto& [id, inbox] : hub.inboxes)
        if (any_pattern_matches(inbox, name)) targets.push_back(id);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        auto it = hub.inboxes.find(targets[i]);
        if (it == hub.inboxes.end()) continue;
        if (i + 1 == targets.size()) push_event(it->second, std::move(event));
        else push_event(it->second, event);
    }
}

bool name_matches_patterns(const EventHub& hub, std::string_view name) {
    for (const auto& [pattern, call] : hub.listeners)
        if (event_pattern_matches(pattern, name)) return true;
    for (const auto& [id, inbox] : hub.inboxes)
        if (any_pattern_matches(inbox, name)) return true;
    return false;
}

}  // namespace tavrik
