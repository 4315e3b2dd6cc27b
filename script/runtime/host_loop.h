#pragma once
// The body of a plugin script's thread: compiles the script, reads its store, builds and
// installs its host, then serves it one turn at a time (one message, or one batch of due
// timers) until Stop, a closed inbox or too many failures. Every call runs under the limits;
// every request to draw is answered (with a fixed empty or error view when the script has no
// builder or fails); failures become error lines and count towards the failure window.

#include <string>
#include <string_view>

#include "core/value/value.h"
#include "script/runtime/script_thread.h"

namespace tavrik::script {

void host_loop(ScriptThreadParts& parts);

// The fixed answers of a drawing request.
PlainData empty_view();
PlainData error_view(std::string_view failure);

// The surface a view key names and the handler key it is found under.
struct ViewKey {
    enum class Surface : std::uint8_t { View, Dialog, Wizard, BoardCard } surface = Surface::View;
    std::string handler_key;
    std::int64_t page = 0;  // a wizard page
    std::string card;       // a board card's id
};
ViewKey parse_view_key(std::string_view key);

// A file path as the script sees it: relative to the vault root with "/" between parts, or
// unchanged outside it.
std::string vault_path_text(const std::filesystem::path& path, const std::optional<std::filesystem::path>& root);

}  // namespace tavrik::script
