#include "script/api/store_modules.h"

#include "plugin/plugin_secrets.h"
#include "script/api/api_support.h"
#include "script/api/install_api.h"
#include "script/api/item_options.h"
#include "script/plain_data.h"
#include "script/runtime/script_host.h"

namespace tavrik::script::api {

namespace {

// name(key): Some of what the host holds under the key, or None.
NativeFunction lookup(std::optional<PlainData> (*find)(const ScriptHost&, std::string_view)) {
    return module_fn("get", 1, [find](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view key;
        if (!vm.arg_string(args, 0, key)) return false;
        std::optional<PlainData> value = with_host([&](ScriptHost& h) { return find(h, key); });
        return optional_data(vm, value, out);
    });
}

// set(key, value): the value as plain data, then the host's change.
NativeFunction setter(Result<void> (*change)(ScriptHost&, std::string_view, PlainData)) {
    return module_fn("set", 2, [change](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view key;
        if (!vm.arg_string(args, 0, key)) return false;
        Result<PlainData> value = value_to_data(vm, args[1]);
        if (!value) return raise(vm, value.error());
        Result<void> done = with_host([&](ScriptHost& h) { return change(h, key, std::move(*value)); });
        return raise_if(vm, done) && nothing(out);
    });
}

NativeFunction remover(Result<void> (*change)(ScriptHost&, std::string_view)) {
    return module_fn("remove", 1, [change](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view key;
        if (!vm.arg_string(args, 0, key)) return false;
        Result<void> done = with_host([&](ScriptHost& h) { return change(h, key); });
        return raise_if(vm, done) && nothing(out);
    });
}

}  // namespace

Result<void> install_store_module(Module& module) {
    return add_functions(module, {lookup(store_value), setter(set_store_value),
                                  remover(remove_store_value)});
}

Result<void> install_settings_module(Module& module) {
    std::vector<NativeFunction> fns;
    // The setting's value itself (its default until the person sets it), as the reference has
    // always said: `store::set("max", settings::get("max"))` keeps the number. A key the
    // manifest doesn't declare gives nothing.
    fns.push_back(module_fn("get", 1, [](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view key;
        if (!vm.arg_string(args, 0, key)) return false;
        std::optional<PlainData> value = with_host([&](ScriptHost& h) { return setting_value(h, key); });
        if (!value) return nothing(out);
        return data_out(vm, *value, out);
    }));
    fns.push_back(setter(set_setting));
    fns.push_back(module_fn("on_suggest", 1, [](Vm& vm, std::span<Value> args, Value& out) {
        if (!arg_function(vm, args, 0)) return false;
        with_host([&](ScriptHost& h) { set_settings_suggest_handler(h, args[0]); });
        return nothing(out);
    }));
    fns.push_back(module_fn("suggest", 3, [](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view target, text;
        if (!vm.arg_string(args, 0, target) || !vm.arg_string(args, 1, text)) return false;
        return raise_if(vm, settings_suggest(vm, target, text, args[2])) && nothing(out);
    }));
    return add_functions(module, std::move(fns));
}

Result<void> install_secrets_module(Module& module) {
    std::vector<NativeFunction> fns;
    fns.push_back(module_fn("get", 1, [](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view name;
        if (!vm.arg_string(args, 0, name)) return false;
        if (!raise_if(vm, check_secret_name(name))) return false;
        SecretsKit kit = with_host([](ScriptHost& h) { return secrets_handle(h); });
        Result<std::optional<std::string>> secret = read_secret(SecretHandle{kit.plugin_id, kit.keychain}, name);
        if (!secret) return raise(vm, secret.error());
        if (!*secret) {
            out = Value::none();
            return true;
        }
        Value text;
        return make_text(vm, **secret, text) && make_some(vm, std::move(text), out);
    }));
    fns.push_back(module_fn("set", 2, [](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view name, value;
        if (!vm.arg_string(args, 0, name) || !vm.arg_string(args, 1, value)) return false;
        Result<void> done = with_host([&](ScriptHost& h) { return set_secret(h, name, value); });
        return raise_if(vm, done) && nothing(out);
    }));
    fns.push_back(remover(remove_secret));
    return add_functions(module, std::move(fns));
}

}  // namespace tavrik::script::api
