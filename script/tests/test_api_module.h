#pragma once
// A module standing for the script API in the runtime's tests: `tavrik::test`, whose
// functions end in the host operations the real API modules use, and `record`, which queues
// the debug form of its arguments as one log line so that a test compares what a handler got.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "script/plain_data.h"
#include "script/runtime/host_requests.h"
#include "script/runtime/script_host.h"
#include "script/runtime/script_services.h"
#include "script/vm.h"

namespace tavrik::script::testing {

inline NativeFunction test_fn(std::string name, int arity, NativeBody body) {
    NativeFunction f;
    f.name = name;
    for (int i = 0; i < arity; ++i) f.arg_names.push_back("a" + std::to_string(i));
    f.arity = arity;
    f.body = std::move(body);
    return f;
}

// A function taking a key and a handler, ending in one host operation.
inline NativeFunction keyed(std::string name, std::function<void(ScriptHost&, std::string, Handler)> op) {
    return test_fn(name, 2, [op](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view key;
        if (!vm.arg_string(args, 0, key)) return false;
        with_host([&](ScriptHost& h) { op(h, std::string(key), args[1]); });
        out = Value();
        return true;
    });
}

inline ModuleInstaller test_api_module() {
    return {std::nullopt, [](const PermissionSet&, std::vector<Module>& modules) -> Result<void> {
        Module m({"tavrik", "test"});
        std::vector<NativeFunction> fns;
        fns.push_back(test_fn("record", -1, [](Vm& vm, std::span<Value> args, Value& out) {
            std::string line;
            for (const Value& a : args) {
                std::string one;
                if (!vm.debug(a, one)) return false;
                if (!line.empty()) line += " | ";
                line += one;
            }
            queue_request(req::LogLine{line, LogLevelCode::Info});
            out = Value();
            return true;
        }));
        fns.push_back(keyed("on", [](ScriptHost& h, std::string k, Handler f) { add_event_handler(h, k, f); }));
        fns.push_back(test_fn("off", 1, [](Vm& vm, std::span<Value> args, Value& out) {
            std::string_view key;
            if (!vm.arg_string(args, 0, key)) return false;
            with_host([&](ScriptHost& h) { remove_handler(h.event_handlers, key); });
            out = Value();
            return true;
        }));
        fns.push_back(keyed("panel", [](ScriptHost& h, std::string k, Handler f) { add_view(h, SurfaceKind::Panel, k, f); }));
        fns.push_back(keyed("on_click", [](ScriptHost& h, std::string k, Handler f) { set_click_handler(h, k, f); }));
        fns.push_back(keyed("on_change", [](ScriptHost& h, std::string k, Handler f) { set_change_handler(h, k, f); }));
        fns.push_back(keyed("on_suggest", [](ScriptHost& h, std::string k, Handler f) {
            if (k == "@settings") set_settings_suggest_handler(h, f);
            else set_suggest_handler(h, k, f);
        }));
        fns.push_back(keyed("dialog", [](ScriptHost& h, std::string k, Handler f) {
            set_keyed_handler(h, KeyedHandler::DialogBuilder, k, f);
        }));
        fns.push_back(keyed("dialog_click", [](ScriptHost& h, std::string k, Handler f) {
            set_keyed_handler(h, KeyedHandler::DialogClick, k, f);
        }));
        fns.push_back(keyed("dialog_button", [](ScriptHost& h, std::string k, Handler f) {
            set_keyed_handler(h, KeyedHandler::DialogButton, k, f);
        }));
        fns.push_back(keyed("wizard", [](ScriptHost& h, std::string k, Handler f) {
            set_keyed_handler(h, KeyedHandler::WizardBuilder, k, f);
        }));
        fns.push_back(keyed("wizard_done", [](ScriptHost& h, std::string k, Handler f) {
            set_keyed_handler(h, KeyedHandler::WizardDone, k, f);
        }));
        fns.push_back(keyed("wizard_close", [](ScriptHost& h, std::string k, Handler f) {
            set_keyed_handler(h, KeyedHandler::WizardClose, k, f);
        }));
        fns.push_back(keyed("board_click", [](ScriptHost& h, std::string k, Handler f) {
            set_keyed_handler(h, KeyedHandler::BoardCardClick, k, f);
        }));
        fns.push_back(keyed("card", [](ScriptHost& h, std::string k, Handler f) { set_card_handler(h, k, f); }));
        fns.push_back(keyed("board_card", [](ScriptHost& h, std::string k, Handler f) { set_board_card_handler(h, k, f); }));
        fns.push_back(keyed("command", [](ScriptHost& h, std::string k, Handler f) { set_command_handler(h, k, f); }));
        fns.push_back(keyed("block", [](ScriptHost& h, std::string k, Handler f) { set_block_handler(h, k, f); }));
        fns.push_back(keyed("template", [](ScriptHost& h, std::string k, Handler f) { set_template_handler(h, k, f); }));
        fns.push_back(keyed("preview", [](ScriptHost& h, std::string k, Handler f) { set_preview_handler(h, k, f); }));
        fns.push_back(keyed("channel", [](ScriptHost& h, std::string k, Handler f) { add_channel_handler(h, k, f); }));
        fns.push_back(keyed("title", [](ScriptHost& h, std::string, Handler f) { set_title_handler(h, f); }));
        fns.push_back(test_fn("menu", 3, [](Vm& vm, std::span<Value> args, Value& out) {
            std::string_view place, item;
            if (!vm.arg_string(args, 0, place) || !vm.arg_string(args, 1, item)) return false;
            with_host([&](ScriptHost& h) { set_menu_handler(h, item, place, args[2]); });
            out = Value();
            return true;
        }));
        fns.push_back(test_fn("heard", 3, [](Vm& vm, std::span<Value> args, Value& out) {
            std::string_view plugin, name;
            if (!vm.arg_string(args, 0, plugin) || !vm.arg_string(args, 1, name)) return false;
            with_host([&](ScriptHost& h) { add_heard_handler(h, plugin, name, args[2]); });
            out = Value();
            return true;
        }));
        fns.push_back(test_fn("confirm", 1, [](Vm&, std::span<Value> args, Value& out) {
            auto id = with_host([&](ScriptHost& h) { return open_modal(h, wait::Confirm{args[0]}); });
            out = Value::integer(static_cast<std::int64_t>(*id));
            return true;
        }));
        fns.push_back(test_fn("open_wizard", 1, [](Vm& vm, std::span<Value> args, Value& out) {
            std::string_view key;
            if (!vm.arg_string(args, 0, key)) return false;
            auto id = with_host([&](ScriptHost& h) { return open_modal(h, wait::Wizard{std::string(key)}); });
            out = Value::integer(static_cast<std::int64_t>(*id));
            return true;
        }));
        fns.push_back(test_fn("fetch", 1, [](Vm& vm, std::span<Value> args, Value& out) {
            auto id = with_host([&](ScriptHost& h) { return start_request(h, args[0]); });
            if (!id) return vm.fail(ErrorKind::Host, id.error());
            out = Value::integer(static_cast<std::int64_t>(*id));
            return true;
        }));
        fns.push_back(test_fn("every", 2, [](Vm& vm, std::span<Value> args, Value& out) {
            std::int64_t ms = 0;
            if (!vm.arg_int(args, 0, ms)) return false;
            with_host([&](ScriptHost& h) {
                return add_timer(h, std::chrono::milliseconds(ms), true, args[1], std::chrono::steady_clock::now());
            });
            out = Value();
            return true;
        }));
        fns.push_back(test_fn("emit", 2, [](Vm& vm, std::span<Value> args, Value& out) {
            std::string_view name;
            if (!vm.arg_string(args, 0, name)) return false;
            Result<PlainData> data = value_to_data(vm, args[1]);
            if (!data) return vm.fail(ErrorKind::Host, data.error());
            auto sent = with_host([&](ScriptHost& h) { return emit_on_channel(h, name, std::move(*data)); });
            if (!sent) return vm.fail(ErrorKind::Host, sent.error());
            out = Value();
            return true;
        }));
        fns.push_back(test_fn("crash", 0, [](Vm&, std::span<Value>, Value&) -> bool {
            throw ScriptFault("a fault inside a host function");
        }));
        fns.push_back(test_fn("ask", 1, [](Vm& vm, std::span<Value> args, Value& out) {
            std::string_view path;
            if (!vm.arg_string(args, 0, path)) return false;
            return ask_app_value(vm, ask::ReadNote{std::string(path)}, out);
        }));
        fns.push_back(test_fn("store_set", 2, [](Vm& vm, std::span<Value> args, Value& out) {
            std::string_view key;
            if (!vm.arg_string(args, 0, key)) return false;
            Result<PlainData> data = value_to_data(vm, args[1]);
            if (!data) return vm.fail(ErrorKind::Host, data.error());
            auto set = with_host([&](ScriptHost& h) { return set_store_value(h, key, std::move(*data)); });
            if (!set) return vm.fail(ErrorKind::Host, set.error());
            out = Value();
            return true;
        }));
        fns.push_back(test_fn("setting", 1, [](Vm& vm, std::span<Value> args, Value& out) {
            std::string_view key;
            if (!vm.arg_string(args, 0, key)) return false;
            auto value = with_host([&](ScriptHost& h) { return setting_value(h, key); });
            if (!value) return out = Value::none(), true;
            Result<Value> v = data_to_value(vm, *value);
            if (!v) return vm.fail(ErrorKind::Host, v.error());
            out = std::move(*v);
            return true;
        }));
        for (NativeFunction& f : fns) {
            if (auto r = m.function(std::move(f)); !r) return r;
        }
        modules.push_back(std::move(m));
        return {};
    }};
}

}  // namespace tavrik::script::testing
