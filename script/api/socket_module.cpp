#include "script/api/socket_module.h"

#include "plugin/grants.h"
#include "script/api/api_support.h"
#include "script/api/install_api.h"
#include "script/names.h"
#include "script/runtime/host_requests.h"
#include "script/runtime/script_host.h"

namespace tavrik::script::api {

namespace {

bool connect_body(Vm& vm, std::span<Value> args, Value& out) {
    std::string_view name;
    if (!vm.arg_string(args, 0, name) || !arg_function(vm, args, 1)) return false;
    auto [kit, connector] = with_host([](ScriptHost& h) { return std::pair(socket_kit(h), h.services.sockets); });
    if (auto allowed = check_socket_access(kit.grant, name); !allowed) return raise(vm, allowed.error());
    Result<SocketHandle> socket = connector->connect(kit, name);
    if (!socket) return raise(vm, socket.error());
    const std::uint64_t id = socket->id;
    with_host([&](ScriptHost& h) { add_socket(h, std::move(*socket), args[1]); });
    return make_object(vm, ObjectType::Socket, {Value::integer(static_cast<std::int64_t>(id))}, out);
}

using SocketBody = bool (*)(Vm& vm, std::uint64_t id, std::span<Value> args, Value& out);

// A Socket method: its connection id read from `self`, then the body.
NativeBody socket_method(SocketBody body) {
    return [body](Vm& vm, std::span<Value> args, Value& out) {
        HostObj* self = arg_handle(vm, args, 0, ObjectType::Socket);
        if (!self) return false;
        return body(vm, static_cast<std::uint64_t>(self->fields[0].as_int()), args, out);
    };
}

}  // namespace

Result<void> install_ipc_module(Module& module, const PermissionSet&) {
    Result<TypeRef> socket = register_object_type(module, ObjectType::Socket);
    if (!socket) return std::move(socket).take_error();
    if (auto r = install_script_enum(module, ScriptEnum::IpcEvent); !r) return r;
    if (auto r = install_script_enum(module, ScriptEnum::IpcClosed); !r) return r;
    if (auto r = register_object_type(module, ObjectType::Happening); !r) return std::move(r).take_error();
    if (auto r = module.function(module_fn("connect", 2, connect_body)); !r) return r;
    struct SocketMethod {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> docs;
        NativeBody body;
    };
    const SocketMethod methods[] = {
        {"send", {"self", "what"},
         {"Sends bytes, or text, to the program on the other end. What it means",
          "is between the plugin and that program; tavrik only carries it."},
         socket_method([](Vm& vm, std::uint64_t id, std::span<Value> args, Value& out) {
             Result<std::string> bytes = bytes_from_value(args[1], "it");
             if (!bytes) return raise(vm, "it takes bytes, or text");
             return raise_if(vm, with_host([&](ScriptHost& h) { return send_on_socket(h, id, *bytes); })) &&
                    nothing(out);
         })},
        {"close", {"self"}, {"Hangs it up."}, socket_method([](Vm&, std::uint64_t id, std::span<Value>, Value& out) {
             with_host([&](ScriptHost& h) { close_socket(h, id); });
             return nothing(out);
         })},
        {"name", {"self"}, {"The socket as its manifest names it (`run:editor-bridge`)."},
         socket_method([](Vm& vm, std::uint64_t id, std::span<Value>, Value& out) {
             return make_text(vm, with_host([&](ScriptHost& h) { return socket_name(h, id); }), out);
         })},
        {"open", {"self"}, {"Whether it's still open."},
         socket_method([](Vm&, std::uint64_t id, std::span<Value>, Value& out) {
             out = Value::boolean(with_host([&](ScriptHost& h) { return socket_handler(h, id).has_value(); }));
             return true;
         })},
    };
    for (const SocketMethod& m : methods) {
        if (auto r = socket->method(method_fn(m.name, m.args, m.docs, m.body)); !r) return r;
    }
    return {};
}

}  // namespace tavrik::script::api
