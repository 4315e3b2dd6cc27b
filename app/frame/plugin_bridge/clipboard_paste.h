#pragma once
// A script's paste. The program holding the clipboard answers in its own time, so a one-shot
// worker reads it; the pump logs the read and answers the script (see answer_clipboard_reads).

#include <cstdint>
#include <string_view>

#include "script/runtime/host_request.h"

namespace tavrik {

struct App;

// For a paste ask: starts the worker that reads the clipboard and is true; false for any other
// ask. Without a clipboard, or a worker, the script is told so at once.
bool start_paste_ask(App& app, std::string_view plugin, const script::AppAsk& question, std::uint64_t serial);

}  // namespace tavrik
