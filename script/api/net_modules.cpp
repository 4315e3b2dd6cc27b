#include "script/api/net_modules.h"

#include "script/api/api_support.h"
#include "script/api/install_api.h"
#include "script/names.h"
#include "script/runtime/host_requests.h"
#include "shared/percent_encode.h"

namespace tavrik::script::api {

Result<void> install_clipboard_module(Module& module, const PermissionSet& held) {
    std::vector<NativeFunction> fns;
    if (held.contains(Permission::ClipboardWrite)) {
        fns.push_back(module_fn("copy", 1, [](Vm& vm, std::span<Value> args, Value& out) {
            std::string_view text;
            if (!vm.arg_string(args, 0, text)) return false;
            queue_request(req::CopyText{std::string(text)});
            return nothing(out);
        }));
    }
    if (held.contains(Permission::ClipboardRead)) {
        fns.push_back(module_fn("paste", 0, [](Vm& vm, std::span<Value>, Value& out) {
            Value text;
            if (!ask_app_value(vm, ask::Paste{}, text)) return false;
            if (text.kind() != Kind::String) {
                out = Value::none();
                return true;
            }
            return make_some(vm, std::move(text), out);
        }));
    }
    return add_functions(module, std::move(fns));
}

Result<void> install_net_module(Module& module, const PermissionSet&) {
    return add_functions(module, {module_fn("fetch", 2, not_built_body("net::fetch")),
                                  module_fn("encode", 1, [](Vm& vm, std::span<Value> args, Value& out) {
                                      std::string_view text;
                                      if (!vm.arg_string(args, 0, text)) return false;
                                      return make_text(vm, percent_encode(text), out);
                                  })});
}

Result<void> install_ipc_module(Module& module, const PermissionSet&) {
    Result<TypeRef> socket = register_object_type(module, ObjectType::Socket);
    if (!socket) return std::move(socket).take_error();
    if (auto r = install_script_enum(module, ScriptEnum::IpcEvent); !r) return r;
    if (auto r = install_script_enum(module, ScriptEnum::IpcClosed); !r) return r;
    if (auto r = register_object_type(module, ObjectType::Happening); !r) return std::move(r).take_error();
    if (auto r = module.function(module_fn("connect", 2, not_built_body("ipc::connect"))); !r) return r;
    struct SocketMethod {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> docs;
    };
    const SocketMethod methods[] = {
        {"send", {"self", "what"},
         {"Sends bytes, or text, to the program on the other end. What it means",
          "is between the plugin and that program; tavrik only carries it."}},
        {"close", {"self"}, {"Hangs it up."}},
        {"name", {"self"}, {"The socket as its manifest names it (`run:editor-bridge`)."}},
        {"open", {"self"}, {"Whether it's still open."}},
    };
    for (const SocketMethod& m : methods) {
        std::string full = std::string("Socket::") + m.name;
        if (auto r = socket->method(method_fn(m.name, m.args, m.docs, not_built_body(full))); !r) return r;
    }
    return {};
}

Result<void> install_accounts_module(Module& module, const PermissionSet&) {
    return add_functions(module, {module_fn("sign_in", 2, not_built_body("accounts::sign_in")),
                                  module_fn("signed_in", 1, not_built_body("accounts::signed_in")),
                                  module_fn("sign_out", 1, not_built_body("accounts::sign_out"))});
}

}  // namespace tavrik::script::api
