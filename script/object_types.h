#pragma once
// The object types of the script API: handles the API gives scripts for the things they make
// (panels, dialogs, timers, sockets ...) and the records it hands them (notes, socket
// happenings). Each is a host structure with named fields and no constructor; only the five
// fields of a Happening can be read by scripts. The API modules register each type and add
// its methods; Timer::stop is here.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "script/module.h"
#include "script/names.h"
#include "script/value.h"
#include "shared/result.h"

namespace tavrik::script {

class Vm;

// The nineteen types, in the order the API installer registers them.
enum class ObjectType : std::uint8_t {
    Channel, Share, Heard, Timer, Note, Command, Panel, Tab, Card, Section, Status, Tool, Entry, OwnZone, Dialog,
    Wizard, BoardCard, Socket, Happening,
};
inline constexpr std::size_t kObjectTypeCount = 19;

struct ObjectTypeInfo {
    std::string_view module;  // "tavrik", "tavrik::views" ...
    std::string_view name;    // "Panel"
    std::span<const std::string_view> fields;  // in declared order
    bool readable;            // scripts read every field (Happening only)
};

namespace object_fields {
inline constexpr std::array<std::string_view, 1> kKey{"key"};
inline constexpr std::array<std::string_view, 1> kName{"name"};
inline constexpr std::array<std::string_view, 1> kId{"id"};
inline constexpr std::array<std::string_view, 2> kNote{"path", "text"};
inline constexpr std::array<std::string_view, 2> kEntry{"menu", "key"};
inline constexpr std::array<std::string_view, 2> kDialog{"id", "key"};
inline constexpr std::array<std::string_view, 2> kHeard{"plugin", "name"};
inline constexpr std::array<std::string_view, 3> kTimer{"name", "started", "took"};
inline constexpr std::array<std::string_view, 5> kHappening{"socket", "kind", "bytes", "why", "says"};
}  // namespace object_fields

inline constexpr std::array<ObjectTypeInfo, kObjectTypeCount> kObjectTypes{{
    {"tavrik::events", "Channel", object_fields::kName, false},
    {"tavrik::events", "Share", object_fields::kName, false},
    {"tavrik::events", "Heard", object_fields::kHeard, false},
    {"tavrik::perf", "Timer", object_fields::kTimer, false},
    {"tavrik", "Note", object_fields::kNote, false},
    {"tavrik::commands", "Command", object_fields::kKey, false},
    {"tavrik::views", "Panel", object_fields::kKey, false},
    {"tavrik::views", "Tab", object_fields::kKey, false},
    {"tavrik::views", "Card", object_fields::kKey, false},
    {"tavrik::sections", "Section", object_fields::kKey, false},
    {"tavrik::status", "Status", object_fields::kKey, false},
    {"tavrik::tools", "Tool", object_fields::kKey, false},
    {"tavrik::zones", "Entry", object_fields::kEntry, false},
    {"tavrik::zones", "OwnZone", object_fields::kKey, false},
    {"tavrik::dialogs", "Dialog", object_fields::kDialog, false},
    {"tavrik::wizards", "Wizard", object_fields::kDialog, false},
    {"tavrik::boards", "BoardCard", object_fields::kKey, false},
    {"tavrik::ipc", "Socket", object_fields::kId, false},
    {"tavrik::ipc", "Happening", object_fields::kHappening, true},
}};

constexpr const ObjectTypeInfo& object_type_info(ObjectType t) { return kObjectTypes[static_cast<std::size_t>(t)]; }

// Registers one type into `module` (whose path is the type's module): the Happening's field
// getters, then the structure with its fields. Conflicts are the engine's errors.
Result<TypeRef> register_object_type(Module& module, ObjectType type);

// The engine's number of an installed type; -1 when the script's context lacks it.
std::int32_t installed_type(const Vm& vm, ObjectType type);

// The engine's number of an installed enumeration; -1 when the script's context lacks it.
std::int32_t installed_enum_type(const Vm& vm, ScriptEnum e);

// Makes a handle of an installed type with these field values (in declared order); false
// with the Vm's error when the allowance refuses it or the type isn't installed.
bool make_object(Vm& vm, ObjectType type, std::vector<Value> fields, Value& out);

// ---- perf::Timer ----

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;
// Where a stopped timer's measurement goes: the timer's name and its milliseconds.
using TimingSink = std::function<void(std::string_view name, double ms)>;

// A running timer named `name`, started now.
bool make_timer(Vm& vm, std::string_view name, std::chrono::steady_clock::time_point now, Value& out);

// The milliseconds from `started` to `now`, 0 when the clock reads earlier.
double elapsed_ms(std::chrono::steady_clock::time_point started, std::chrono::steady_clock::time_point now);

// Timer::stop: the first call measures, keeps and reports the time; later calls give the
// kept time again without reporting it.
NativeFunction timer_stop_method(SteadyClock clock, TimingSink sink);

// ---- ipc::Happening ----

// The record for one happening on socket `connection`: data carries `bytes` (empty when the
// allowance can't hold them); a close carries `why`. Needs Socket, the two socket
// enumerations and Happening installed.
bool socket_happening(Vm& vm, std::uint64_t connection, IpcEvent kind, std::string_view bytes, IpcClosed why,
                      Value& out);

}  // namespace tavrik::script
