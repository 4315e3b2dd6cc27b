#pragma once
// What the application tells plugins about: one record per kind of event, each with its fixed
// event name and the payload the emitting place fills in. The kinds follow the event hub's
// numbering (PluginEventKind); the last one, the events about a plugin itself, is told apart
// by its own tag.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavrik {

enum class PluginOwnEvent : std::uint8_t;  // plugin/events/event_hub.h
struct PluginEvent;

namespace app_events {

struct AppReady {};
struct AppSecondInstance {
    std::vector<std::string> arguments;  // what the second start handed over
};
struct VaultOpened {
    std::string folder;
};
struct NoteOpened {
    std::string path;
};
struct NoteClosed {
    std::string path;
};
struct NoteChanged {
    std::string path;
};
struct NoteSaved {
    std::string path;
};
struct NoteCreated {
    std::string path;
};
struct NoteRenamed {
    std::string from;
    std::string to;
};
struct NoteDeleted {
    std::string path;
};
struct DrawingOpened {
    std::string path;
};
struct DrawingSaved {
    std::string path;
};
struct ThemeChanged {
    std::uint8_t mode = 0;  // the settings' theme mode: 0 system, 1 light, 2 dark
    std::string theme;      // the id of the theme the settings want now
    bool dark = false;      // whether that is the dark theme
};
struct CommandRan {
    std::string command;
};
// The kinds below without fields reach their plugins by other roads (sidebar rows, zones,
// the sound thread, a plugin's own life); they are here for their names.
struct SidebarItem {};
// A key press as plugins hear it: where it went, the key's name and its modifiers.
struct KeyPressed {
    std::string place;
    std::string key;
    bool shift = false, ctrl = false, alt = false, command = false;
    bool taken = false;  // a plugin holds the keys from the editor
    bool repeat = false;
};
struct KeyDown : KeyPressed {};
struct KeyUp : KeyPressed {};
struct HiddenChanged {
    std::string path;
    bool hidden = false;
};
struct ZoneChanged {};
struct SoundWants {};
struct SoundEnded {};
struct PluginItself {
    PluginOwnEvent event{};  // Loaded
};

}  // namespace app_events

// In the hub's order: the index of the alternative is the event's kind.
using AppEvent = std::variant<app_events::AppReady, app_events::AppSecondInstance, app_events::VaultOpened,
                              app_events::NoteOpened, app_events::NoteClosed, app_events::NoteChanged,
                              app_events::NoteSaved, app_events::NoteCreated, app_events::NoteRenamed,
                              app_events::NoteDeleted, app_events::DrawingOpened, app_events::DrawingSaved,
                              app_events::ThemeChanged, app_events::CommandRan, app_events::SidebarItem,
                              app_events::KeyDown, app_events::KeyUp, app_events::HiddenChanged,
                              app_events::ZoneChanged, app_events::SoundWants, app_events::SoundEnded,
                              app_events::PluginItself>;

// The event's fixed name ("note.saved", "plugin.unloading", ...).
std::string_view event_name(const AppEvent& event);
// The payload as one text, as the application's event observer sees it: the path, folder,
// command or key itself; {"from","to"} for a rename and {"path","hidden"} for hiding, as JSON;
// the arguments as a JSON list; the theme mode's number for a theme change; empty for the rest.
std::string event_payload(const AppEvent& event);
// The hub's record of the event, its payload turned into texts and lists.
PluginEvent plugin_event(AppEvent event);

}  // namespace tavrik
