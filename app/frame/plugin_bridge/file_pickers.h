#pragma once
// A script's file picker and save dialog. The system's dialog waits for the user for as long
// as the user takes, so a one-shot worker shows it and answers the script itself; the window
// goes on drawing meanwhile.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "script/runtime/host_request.h"

namespace tavrik {

struct App;
class Dialogs;

// The picker's answer: the whole path chosen, or nothing when the user cancelled.
script::AskAnswer pick_files_answer(Dialogs& dialogs, const script::ask::PickFiles& ask);
// The save dialog's answer: the bytes written to the file chosen (a temporary file beside it,
// renamed over it), then the file's name; nothing when cancelled; "couldn't save {}: {}".
script::AskAnswer save_file_answer(Dialogs& dialogs, const script::ask::SaveFile& ask);

// What the plugin's log says of a picker or save ask once its dialog is shown: "Asked you to
// pick a file for it" (or folder), "Asked where to save {name} ({n} bytes)"; none for any other.
std::optional<std::string> picker_activity(const script::AppAsk& question);

// For a picker or save ask: starts the worker that answers it, writes its activity line, and is
// true; false for any other ask. A plugin whose script is gone gets no dialog.
bool start_picker_ask(App& app, std::string_view plugin, const script::AppAsk& question, std::uint64_t serial);

}  // namespace tavrik
