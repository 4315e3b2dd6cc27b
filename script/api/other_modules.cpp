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

Result<void> install_sound_module(Module& m, const PermissionSet&) {
    return waiting(m, "sound", {"play", "play_with", "play_bytes", "tone", "synth", "samples", "stream", "push", "stop",
                                "stop_all", "wav"});
}

}  // namespace tavrik::script::api
