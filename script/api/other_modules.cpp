#include "script/api/other_modules.h"

#include <string>

#include "script/api/api_support.h"
#include "script/api/install_api.h"
#include "script/api/ui_modules.h"

namespace tavrik::script::api {

namespace {

// Functions of one module that wait for their bindings: any number of arguments.
Result<void> waiting(Module& module, const char* name, std::initializer_list<const char*> functions) {
    std::vector<NativeFunction> fns;
    for (const char* f : functions) {
        std::string full = std::string(name) + "::" + f;
        fns.push_back(module_fn(f, -1, not_built_body(full)));
    }
    return add_functions(module, std::move(fns));
}

}  // namespace

Result<void> install_boards_module(Module& m, const PermissionSet& held) {
    if (held.contains(Permission::Ui)) {
        if (auto r = install_board_card(m); !r) return r;
    }
    if (held.contains(Permission::NotesRead)) {
        if (auto r = waiting(m, "boards", {"read", "get", "current", "open"}); !r) return r;
    }
    if (held.contains(Permission::NotesWrite)) return waiting(m, "boards", {"write", "add", "update", "remove", "connect"});
    return {};
}

Result<void> install_drawings_module(Module& m, const PermissionSet& held) {
    if (held.contains(Permission::NotesRead)) {
        if (auto r = waiting(m, "drawings", {"read", "get", "current", "open", "pick"}); !r) return r;
    }
    if (held.contains(Permission::NotesWrite)) return waiting(m, "drawings", {"write", "add", "update", "remove"});
    return {};
}

Result<void> install_sound_module(Module& m, const PermissionSet&) {
    return waiting(m, "sound", {"play", "play_with", "play_bytes", "tone", "synth", "samples", "stream", "push", "stop",
                                "stop_all", "wav"});
}

}  // namespace tavrik::script::api
