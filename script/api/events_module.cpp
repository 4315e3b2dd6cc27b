#include "script/api/events_module.h"

#include "script/api/api_support.h"
#include "script/api/install_api.h"
#include "script/api/item_options.h"
#include "script/names.h"
#include "script/plain_data.h"
#include "script/runtime/host_requests.h"
#include "script/runtime/script_host.h"

namespace tavrik::script::api {

namespace {

constexpr std::size_t kKnownEvents = 21;
constexpr std::uint64_t kMaxShareBytes = 65'536;
constexpr const char* kEventArgText = "events::on takes an Event, like Event::NoteSaved";

// An Event gives its name, a text itself.
Result<std::string> event_name_of(const Vm& vm, const Value& value) {
    if (value.kind() == Kind::String) return static_cast<const StringObj*>(value.obj())->s;
    if (auto e = script_enum_value(vm.context(), value); e && e->type == ScriptEnum::Event)
        return std::string(name_tables::kEventNames[e->variant]);
    return make_error(kEventArgText);
}

NativeFunction on_fn() {
    return module_fn("on", 2, [](Vm& vm, std::span<Value> args, Value& out) {
        if (!arg_function(vm, args, 1)) return false;
        Result<std::string> name = event_name_of(vm, args[0]);
        if (!name) return raise(vm, name.error());
        if (!names_known_event(*name)) return raise(vm, "there's no event " + curly(*name));
        bool first = with_host([&](ScriptHost& h) { return add_event_handler(h, *name, args[1]); });
        if (first) queue_request(req::Subscribe{*name});
        return nothing(out);
    });
}

NativeFunction off_fn() {
    return module_fn("off", 1, [](Vm& vm, std::span<Value> args, Value& out) {
        Result<std::string> name = event_name_of(vm, args[0]);
        if (!name) return raise(vm, name.error());
        bool removed = with_host([&](ScriptHost& h) {
            std::size_t before = h.event_handlers.size();
            remove_handler(h.event_handlers, *name);
            return h.event_handlers.size() != before;
        });
        if (removed) queue_request(req::Unsubscribe{*name});
        return nothing(out);
    });
}

// channel(name) and share(name): a handle holding the checked name.
NativeFunction named_handle_fn(const char* name, ObjectType type) {
    return module_fn(name, 1, [type](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view key;
        if (!vm.arg_string(args, 0, key)) return false;
        if (!raise_if(vm, check_item_key(key))) return false;
        return make_object(vm, type, {args[0]}, out);
    });
}

NativeFunction from_fn() {
    return module_fn("from", 2, [](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view plugin, key;
        if (!vm.arg_string(args, 0, plugin) || !vm.arg_string(args, 1, key)) return false;
        if (!with_host([&](ScriptHost& h) { return hears_plugin(h, plugin); }))
            return raise(vm, "it doesn't hear " + curly(plugin) + ": name it in plugin.toml's [plugins] hears");
        if (!raise_if(vm, check_item_key(key))) return false;
        return make_object(vm, ObjectType::Heard, {args[0], args[1]}, out);
    });
}

Result<void> channel_methods(TypeRef& type) {
    if (auto r = type.method(method_fn("on", {"self", "handler"},
                                       {"`handler(value)` for everything emitted on it."},
                                       [](Vm& vm, std::span<Value> args, Value& out) {
                                           HostObj* self = arg_handle(vm, args, 0, ObjectType::Channel);
                                           if (!self || !arg_function(vm, args, 1)) return false;
                                           with_host([&](ScriptHost& h) {
                                               add_channel_handler(h, handle_text(self, 0), args[1]);
                                           });
                                           return nothing(out);
                                       }));
        !r)
        return r;
    if (auto r = type.method(method_fn("emit", {"self", "value"},
                                       {"Sends `value` (plain data) to its handlers: after what's running",
                                        "now, in the order it was sent."},
                                       [](Vm& vm, std::span<Value> args, Value& out) {
                                           HostObj* self = arg_handle(vm, args, 0, ObjectType::Channel);
                                           if (!self) return false;
                                           Result<PlainData> data = value_to_data(vm, args[1]);
                                           if (!data) return raise(vm, data.error());
                                           Result<void> sent = with_host([&](ScriptHost& h) {
                                               return emit_on_channel(h, handle_text(self, 0), std::move(*data));
                                           });
                                           return raise_if(vm, sent) && nothing(out);
                                       }));
        !r)
        return r;
    return type.method(method_fn("off", {"self"}, {"Forgets every handler on it."},
                                 [](Vm& vm, std::span<Value> args, Value& out) {
                                     HostObj* self = arg_handle(vm, args, 0, ObjectType::Channel);
                                     if (!self) return false;
                                     with_host([&](ScriptHost& h) { remove_channel_handlers(h, handle_text(self, 0)); });
                                     return nothing(out);
                                 }));
}

NativeFunction share_emit() {
    return method_fn("emit", {"self", "value"}, {"Sends `value` (plain data) to the plugins that hear it."},
                     [](Vm& vm, std::span<Value> args, Value& out) {
                         HostObj* self = arg_handle(vm, args, 0, ObjectType::Share);
                         if (!self) return false;
                         Result<PlainData> data = value_to_data(vm, args[1]);
                         if (!data) return raise(vm, data.error());
                         if (plain_data_size(*data) > kMaxShareBytes)
                             return raise(vm, "what it shares is at most " + std::to_string(kMaxShareBytes / 1024) + " KB");
                         bool room = with_host([](ScriptHost& h) { return note_share_emit(h, h.services.clock()); });
                         if (!room)
                             return raise(vm, "it shared more than " + std::to_string(kMaxSharesPerSecond) +
                                                  " times in a second");
                         queue_request(req::ShareEmit{std::string(handle_text(self, 0)), std::move(*data)});
                         return nothing(out);
                     });
}

Result<void> heard_methods(TypeRef& type) {
    if (auto r = type.method(method_fn("on", {"self", "handler"},
                                       {"`handler(value)` for everything it shares under that name."},
                                       [](Vm& vm, std::span<Value> args, Value& out) {
                                           HostObj* self = arg_handle(vm, args, 0, ObjectType::Heard);
                                           if (!self || !arg_function(vm, args, 1)) return false;
                                           with_host([&](ScriptHost& h) {
                                               add_heard_handler(h, handle_text(self, 0), handle_text(self, 1), args[1]);
                                           });
                                           return nothing(out);
                                       }));
        !r)
        return r;
    return type.method(method_fn("off", {"self"}, {"Forgets every handler on it."},
                                 [](Vm& vm, std::span<Value> args, Value& out) {
                                     HostObj* self = arg_handle(vm, args, 0, ObjectType::Heard);
                                     if (!self) return false;
                                     with_host([&](ScriptHost& h) {
                                         remove_heard_handlers(h, handle_text(self, 0), handle_text(self, 1));
                                     });
                                     return nothing(out);
                                 }));
}

}  // namespace

bool names_known_event(std::string_view name) {
    for (std::size_t i = 0; i < kKnownEvents; ++i) {
        if (event_key_matches(name, name_tables::kEventNames[i])) return true;
    }
    return false;
}

Result<void> install_events_module(Module& module, const PermissionSet& permissions) {
    if (auto r = add_functions(module, {on_fn(), off_fn()}); !r) return r;
    Result<TypeRef> channel = register_object_type(module, ObjectType::Channel);
    if (!channel) return std::move(channel).take_error();
    if (auto r = module.function(named_handle_fn("channel", ObjectType::Channel)); !r) return r;
    if (auto r = channel_methods(*channel); !r) return r;
    if (permissions.contains(Permission::PluginsShare)) {
        Result<TypeRef> share = register_object_type(module, ObjectType::Share);
        if (!share) return std::move(share).take_error();
        if (auto r = module.function(named_handle_fn("share", ObjectType::Share)); !r) return r;
        if (auto r = share->method(share_emit()); !r) return r;
    }
    if (permissions.contains(Permission::PluginsHear)) {
        Result<TypeRef> heard = register_object_type(module, ObjectType::Heard);
        if (!heard) return std::move(heard).take_error();
        if (auto r = module.function(from_fn()); !r) return r;
        if (auto r = heard_methods(*heard); !r) return r;
    }
    return {};
}

}  // namespace tavrik::script::api
