#pragma once
// What of an event a plugin may receive: an event whose name needs a permission the plugin
// does not hold is dropped, and a key event loses which key it was unless the plugin may know
// that. Also the record the key stage makes of a window key event for plugins.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/grants.h"
#include "script/runtime/script_message.h"
#include "ui/kit/gui/input_event.h"

namespace tavrik {

// The event's dotted name: "app.ready" … "sound.ended", then the six "plugin." names.
std::string_view script_event_dotted_name(const script::ScriptEvent& event);

// A permission is held when granted and not withheld; without a grant nothing is held.
bool holds_permission(const std::optional<EffectiveGrant>& grant, Permission permission);
// Every permission the grant holds.
PermissionSet held_permissions(const std::optional<EffectiveGrant>& grant);

std::optional<script::ScriptEvent> event_for_grant(script::ScriptEvent event, const std::optional<EffectiveGrant>& grant);
std::vector<script::ScriptEvent> events_for_grant(std::vector<script::ScriptEvent> events,
                                                  const std::optional<EffectiveGrant>& grant);

struct PluginKey {
    bool pressed = false;
    bool repeat = false;
    std::string name;
    bool shift = false, ctrl = false, alt = false, command = false;
    bool taken = false;
};

// "ArrowDown" -> "arrow-down", "Num7" -> "7", "F12" -> "f12".
std::string plugin_key_name(Key key);
// None for anything but a key event, and for a modifier key on its own.
std::optional<PluginKey> plugin_key_record(const InputEvent& event, bool keys_taken);

}  // namespace tavrik
