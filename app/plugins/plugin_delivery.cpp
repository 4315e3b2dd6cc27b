#include "app/plugins/plugin_delivery.h"

#include <cctype>

#include "plugin/events/event_hub.h"
#include "ui/kit/gui/key.h"

namespace tavrik {
namespace {

bool is_key_event(const script::ScriptEvent& e) {
    return e.kind == static_cast<std::uint8_t>(PluginEventKind::KeyDown) ||
           e.kind == static_cast<std::uint8_t>(PluginEventKind::KeyUp);
}

}  // namespace

std::string_view script_event_dotted_name(const script::ScriptEvent& event) {
    if (event.kind < kSubscribableEvents) return subscribable_event_name(event.kind);
    // The script's lifecycle steps are the hub's own events, in the same order.
    PluginEvent own;
    own.kind = PluginEventKind::Plugin;
    own.own = static_cast<PluginOwnEvent>(event.step);
    return event_name(own);
}

bool holds_permission(const std::optional<EffectiveGrant>& grant, Permission permission) {
    return grant && grant->permissions.contains(permission) && !grant->withheld.contains(permission);
}

PermissionSet held_permissions(const std::optional<EffectiveGrant>& grant) {
    PermissionSet held;
    if (!grant) return held;
    for (Permission p : grant->permissions.members())
        if (!grant->withheld.contains(p)) held.insert(p);
    return held;
}

std::optional<script::ScriptEvent> event_for_grant(script::ScriptEvent event, const std::optional<EffectiveGrant>& grant) {
    if (std::optional<Permission> needed = event_by_name(script_event_dotted_name(event))) {
        if (!holds_permission(grant, *needed)) return std::nullopt;
    }
    if (is_key_event(event) && !holds_permission(grant, Permission::KeysWhich)) event.key.reset();
    return event;
}

std::vector<script::ScriptEvent> events_for_grant(std::vector<script::ScriptEvent> events,
                                                  const std::optional<EffectiveGrant>& grant) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (std::optional<script::ScriptEvent> e = event_for_grant(std::move(events[i]), grant)) events[kept++] = std::move(*e);
    }
    events.resize(kept);
    return events;
}

std::string plugin_key_name(Key key) {
    std::string_view name = key_name(key);
    // The arrows go by their toolkit names, not the short names chords use.
    if (key == Key::ArrowDown) name = "ArrowDown";
    if (key == Key::ArrowLeft) name = "ArrowLeft";
    if (key == Key::ArrowRight) name = "ArrowRight";
    if (key == Key::ArrowUp) name = "ArrowUp";
    if (name.size() == 4 && name.starts_with("Num")) name.remove_prefix(3);
    std::string out;
    bool lower_before = false;
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isupper(u) && lower_before) out += '-';
        lower_before = std::islower(u) != 0;
        out += static_cast<char>(std::tolower(u));
    }
    return out;
}

std::optional<PluginKey> plugin_key_record(const InputEvent& event, bool keys_taken) {
    if (event.kind != InputEvent::Kind::Key || event.key == Key::Count || is_modifier_key(event.key)) return std::nullopt;
    PluginKey k;
    k.pressed = event.pressed;
    k.repeat = event.repeat;
    k.name = plugin_key_name(event.key);
    k.shift = event.modifiers.shift;
    k.ctrl = event.modifiers.ctrl;
    k.alt = event.modifiers.alt;
    k.command = event.modifiers.command;
    k.taken = keys_taken && !event.modifiers.command;
    return k;
}

}  // namespace tavrik
