#pragma once
// What arrives in a script thread's inbox: 21 kinds, numbered 0 to 20 in the order of the
// variant (the run loop dispatches on the number). Everything in a message is plain data, so
// messages can be built on any thread; the inbox keeps one order for all senders.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/value/value.h"
#include "plugin/grants.h"
#include "shared/channel.h"
#include "shared/result.h"

namespace tavrik::script {

// Two numbers the application chose for a drawing request; returned with the view unchanged.
struct Ticket {
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    friend bool operator==(const Ticket&, const Ticket&) = default;
};

// The plugin's own lifecycle steps (event kind 21).
enum class LifecycleStep : std::uint8_t { Load, Updated, Ready, SettingChanged, HeldBack, Unloading };

// The key of a key event.
struct KeyPress {
    std::string key;  // the key's name ("a", "arrow-down", ...)
    bool shift = false, ctrl = false, alt = false, command = false, taken = false;
};

inline constexpr std::uint8_t kLifecycleEventKind = 21;

// An application event (kinds 0 to 20: "app.ready" ... "sound.ended", in that order) or a
// lifecycle step (kind 21), with the facts the event value is made of. Only the fields of
// the event's kind are read.
struct ScriptEvent {
    std::uint8_t kind = 0;
    LifecycleStep step = LifecycleStep::Load;
    std::vector<std::string> args;       // app.second_instance
    std::filesystem::path cwd;           // app.second_instance
    std::filesystem::path path;          // note, drawing and hidden events; vault.opened's folder
    std::filesystem::path to;            // note.renamed (path is the old one)
    std::string id;                      // theme.changed, command.ran, sound.*
    bool dark = false;                   // theme.changed
    std::string section, item;           // sidebar.item
    bool repeat = false;                 // key.down
    std::string place;                   // key events: where the key went
    std::optional<KeyPress> key;         // key events
    bool hidden = false;                 // hidden.changed
    std::string zone;                    // zone.changed
    std::uint32_t ms = 0;                // sound.wants
    std::vector<std::string> texts;      // lifecycle: updated's two texts, held_back's list
    std::string setting;                 // lifecycle: the changed setting's key
};

// "note.saved", or "plugin.ready" for a lifecycle step.
std::string script_event_name(const ScriptEvent& event);

enum class SocketHappening : std::uint8_t { Opened, Data, Closed };

// A block's reply: the SVG text or an error text.
using DrawReply = Result<std::string>;

namespace msg {

struct Event { ScriptEvent event; };
struct Grant { EffectiveGrant grant; };
struct Render {
    Ticket ticket;
    std::string key;
    struct Context { std::filesystem::path path; std::string text; };
    std::optional<Context> context;
};
struct Click { std::string key; std::optional<std::string> target; std::optional<std::filesystem::path> path; };
struct RunCommand { std::string key; };
struct Preview { std::string name; };
struct SocketEvent {
    SocketHappening what = SocketHappening::Opened;
    std::string bytes;         // data: at most 64 KiB
    std::uint8_t reason = 0;   // closed: 0 gone, 1 too-much, 2 idle, 3 stopped, 4 refused
    std::uint64_t connection = 0;
};
struct Answer { Result<PlainData> result; std::uint64_t serial = 0; };
struct DrawBlock { OneshotSender<DrawReply> reply; std::string language; std::string source; PlainData theme; };
struct Change {
    std::string key; std::optional<std::string> target; std::optional<std::filesystem::path> path; PlainData value;
};
struct Suggest {
    std::string key; std::optional<std::string> target; std::string text; std::optional<std::filesystem::path> path;
};
struct NameLink { std::string url; std::uint64_t serial = 0; };
struct ChannelMessage { std::string channel; PlainData value; };
struct Heard { std::string plugin; std::string name; PlainData value; };
struct Menu { std::string place; std::string key; PlainData value; };
struct DialogAnswer { bool answered = false; std::uint64_t button = 0; std::optional<std::string> text; std::uint64_t dialog = 0; };
struct WizardAnswer { std::uint64_t wizard = 0; std::uint64_t page = 0; bool done = false; };
struct TemplateFunction { std::string name; PlainData argument; std::uint64_t serial = 0; };
struct Card { Ticket ticket; std::string kind; std::string place; std::filesystem::path path; };
struct BoardCard { Ticket ticket; std::string kind; std::optional<std::filesystem::path> board; PlainData data; };
struct Stop {};

}  // namespace msg

using ScriptMessage =
    std::variant<msg::Event, msg::Grant, msg::Render, msg::Click, msg::RunCommand, msg::Preview, msg::SocketEvent,
                 msg::Answer, msg::DrawBlock, msg::Change, msg::Suggest, msg::NameLink, msg::ChannelMessage,
                 msg::Heard, msg::Menu, msg::DialogAnswer, msg::WizardAnswer, msg::TemplateFunction, msg::Card,
                 msg::BoardCard, msg::Stop>;

inline constexpr std::size_t kScriptMessageKinds = 21;
static_assert(std::variant_size_v<ScriptMessage> == kScriptMessageKinds);

// The label a turn gets in timing figures and failure texts; none for Grant and Stop.
std::optional<std::string> message_label(const ScriptMessage& message);

}  // namespace tavrik::script
