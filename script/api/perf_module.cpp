#include "script/api/perf_module.h"

#include "core/markdown/unicode_text.h"
#include "script/api/api_support.h"
#include "script/api/install_api.h"
#include "script/object_types.h"
#include "script/runtime/script_host.h"
#include "shared/utf8.h"

namespace tavrik::script::api {

namespace {

std::chrono::steady_clock::time_point host_now() {
    return with_host([](ScriptHost& h) { return h.services.clock(); });
}

}  // namespace

Result<std::string> timer_name(std::string_view name) {
    std::string_view trimmed = mdtext::trim_white(name);
    std::size_t chars = 0;
    bool control = false;
    for (std::size_t i = 0; i < trimmed.size();) {
        char32_t c = next_utf8(trimmed, i);
        control = control || c <= 0x1F || (c >= 0x7F && c <= 0x9F);
        ++chars;
    }
    if (chars == 0 || chars > 40 || control) return make_error("a timer's name is a few words: 1 to 40 characters");
    return std::string(trimmed);
}

Result<void> install_perf_module(Module& module) {
    Result<TypeRef> timer = register_object_type(module, ObjectType::Timer);
    if (!timer) return std::move(timer).take_error();
    if (auto r = module.function(module_fn("start", 1, [](Vm& vm, std::span<Value> args, Value& out) {
            std::string_view given;
            if (!vm.arg_string(args, 0, given)) return false;
            Result<std::string> name = timer_name(given);
            if (!name) return raise(vm, name.error());
            return make_timer(vm, *name, host_now(), out);
        }));
        !r)
        return r;
    NativeFunction stop = timer_stop_method(host_now, [](std::string_view name, double ms) {
        with_host([&](ScriptHost& h) { record_timing(h, name, ms); });
    });
    stop.docs = {" Stops it and counts it under its name: its milliseconds. Stopped",
                 " again, it says the same, and counts nothing more."};
    return timer->method(std::move(stop));
}

}  // namespace tavrik::script::api
