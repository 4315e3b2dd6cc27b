#pragma once
// The script thread's side of requests: queueing one for the application (never blocking),
// asking it a question and waiting for the answer with the question's serial, the wrappers
// that shape an answer for the script, and the check the application applies to a script's
// RunCommand. All run on the script thread, with its host installed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plugin/grants.h"
#include "script/runtime/host_request.h"
#include "script/runtime/script_services.h"
#include "script/value.h"
#include "script/vm.h"
#include "shared/result.h"

namespace tavrik::script {

inline constexpr const char* kNoAnswerText = "tavrik didn't answer in time";

// Hands the request to the application and wakes it; a request to a stopped plugin is
// dropped without a word.
void queue_request(HostRequest request);

// Queues the question and waits for the answer with its serial (5 seconds, 30 minutes for
// the picker and save questions); a late answer to an earlier question is dropped.
AskAnswer ask_app(AppAsk question);

// Failed becomes the call's error; anything else, nothing.
bool ask_app_unit(Vm& vm, AppAsk question);
// Data as a script value, Done as an empty list, Failed as the call's error.
bool ask_app_list(Vm& vm, AppAsk question, Value& out);
// Data as a script value, Done as no value (unit), Failed as the call's error.
bool ask_app_value(Vm& vm, AppAsk question, Value& out);
// The id of what a board change added, a text; any other answer than a text or a failure is
// "the board didn't say what it added".
bool ask_added_id(Vm& vm, AppAsk question, Value& out);

// A text or bytes value as bytes; otherwise "{what} is made from text or bytes".
Result<std::string> bytes_from_value(const Value& value, std::string_view what);

// What a command does, as the application knows it.
enum class CommandEffect : std::uint8_t {
    Other,                // reads, shows, moves around
    ChangesNoteInFront,   // needs `editor`
    ChangesNotesOrVault,  // changes other notes or the vault: needs `notes.write`
    NeverForScripts,      // updating tavrik, signing out, opening a vault
};

struct CommandRun {
    std::string command_id;
    std::optional<std::string> owner;  // the plugin that owns the command, when known
    CommandEffect effect = CommandEffect::Other;
};

// Whether a script of plugin `caller` may run the command: it needs `commands`; another
// plugin's command is refused; so is a command no script may run; changing the note in front
// needs `editor`, other notes or the vault `notes.write`.
Result<void> check_command_run(const EffectiveGrant& grant, const PermissionCheck& check, std::string_view caller,
                               const CommandRun& run);

}  // namespace tavrik::script
