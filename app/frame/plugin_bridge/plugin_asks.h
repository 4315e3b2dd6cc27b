#pragma once
// The application's answers to a plugin script's questions: the permission each kind needs,
// then notes, folders, the vault, the note in front and the clipboard. A question the
// application can't answer gets a plain error, never a made-up result.

#include <optional>
#include <string_view>

#include "script/runtime/host_request.h"

namespace tavrik {

struct App;

// None when the plugin may ask this; else the refusal, which the plugin's log names.
std::optional<script::AskAnswer> refuse_request(App& app, std::string_view plugin, const script::AppAsk& question);
// The answer to one question (after refuse_request let it through).
script::AskAnswer answer_plugin_ask(App& app, std::string_view plugin, const script::AppAsk& question, double now);

}  // namespace tavrik
