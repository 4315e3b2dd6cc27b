#include "script/api/preview_modules.h"

#include <algorithm>

#include "core/markdown/unicode_text.h"
#include "script/api/api_support.h"
#include "script/api/install_api.h"
#include "script/runtime/host_requests.h"
#include "script/runtime/script_host.h"

namespace tavrik::script::api {

namespace {

constexpr std::size_t kMaxMacroBytes = 512;

bool letters_only(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

std::string draws_refusal(std::string_view language) {
    return "its manifest doesn't say it draws ```" + std::string(language) + " blocks ([contributes] blocks)";
}

}  // namespace

Result<void> install_preview_module(Module& module) {
    return module.function(module_fn("on", 2, [](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view name;
        if (!vm.arg_string(args, 0, name) || !arg_function(vm, args, 1)) return false;
        bool declared = with_host([&](ScriptHost& h) {
            if (!declares_preview(h, name)) return false;
            set_preview_handler(h, name, args[1]);
            return true;
        });
        if (!declared) return raise(vm, "there's no preview " + curly(name) + " in its plugin.toml ([[previews]])");
        return nothing(out);
    }));
}

Result<void> install_tex_module(Module& module) {
    std::vector<NativeFunction> fns;
    fns.push_back(module_fn("define", 2, [](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view name, body;
        if (!vm.arg_string(args, 0, name) || !vm.arg_string(args, 1, body)) return false;
        std::string_view bare = name.starts_with('\\') ? name.substr(1) : name;
        if (!letters_only(bare)) return raise(vm, "math macro " + curly(name) + ": a name is letters only, like \\R");
        if (body.size() > kMaxMacroBytes || mdtext::trim_white(body).empty())
            return raise(vm, "math macro " + curly(name) + " must stand for 1 to " + std::to_string(kMaxMacroBytes) +
                                 " characters");
        queue_request(req::SetMathMacro{std::string(bare), std::string(body)});
        return nothing(out);
    }));
    fns.push_back(module_fn("remove", 1, [](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view name;
        if (!vm.arg_string(args, 0, name)) return false;
        while (name.starts_with('\\')) name.remove_prefix(1);
        queue_request(req::SetMathMacro{std::string(name), std::nullopt});
        return nothing(out);
    }));
    return add_functions(module, std::move(fns));
}

Result<void> install_blocks_module(Module& module, const PermissionSet&) {
    std::vector<NativeFunction> fns;
    fns.push_back(module_fn("on", 2, [](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view language;
        if (!vm.arg_string(args, 0, language) || !arg_function(vm, args, 1)) return false;
        bool declared = with_host([&](ScriptHost& h) {
            if (!draws_block_language(h, language)) return false;
            set_block_handler(h, language, args[1]);
            return true;
        });
        if (!declared) return raise(vm, draws_refusal(language));
        queue_request(req::AddBlockLanguage{std::string(language)});
        return nothing(out);
    }));
    fns.push_back(module_fn("refresh", 1, [](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view language;
        if (!vm.arg_string(args, 0, language)) return false;
        if (!with_host([&](ScriptHost& h) { return draws_block_language(h, language); }))
            return raise(vm, draws_refusal(language));
        queue_request(req::RefreshBlocks{std::string(language)});
        return nothing(out);
    }));
    return add_functions(module, std::move(fns));
}

}  // namespace tavrik::script::api
