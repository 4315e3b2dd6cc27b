#include "script/api/time_module.h"

#include <algorithm>
#include <cmath>

#include "core/dates/dates.h"
#include "script/api/api_support.h"
#include "script/api/install_api.h"
#include "script/plain_data.h"
#include "script/runtime/script_host.h"
#include "shared/number.h"

namespace tavrik::script::api {

namespace {

std::uint64_t wall_now() {
    return with_host([](ScriptHost& h) { return h.services.unix_clock(); });
}

std::uint64_t not_before_epoch(std::int64_t t) { return t < 0 ? 0 : static_cast<std::uint64_t>(t); }

NativeFunction schedule_timer(const char* name, bool repeats) {
    return module_fn(name, 2, [repeats](Vm& vm, std::span<Value> args, Value& out) {
        if (!arg_function(vm, args, 1)) return false;
        Result<PlainData> seconds = value_to_data(vm, args[0]);
        if (!seconds) return raise(vm, seconds.error());
        Result<std::chrono::nanoseconds> wait = wait_of(*seconds);
        if (!wait) return raise(vm, wait.error());
        if (repeats && *wait < std::chrono::seconds(1)) return raise(vm, "time::every repeats at most once a second");
        TimerAdded added = with_host([&](ScriptHost& h) { return add_timer(h, *wait, repeats, args[1], h.services.clock()); });
        if (!added.added) return raise(vm, timers_refusal());
        out = Value::integer(static_cast<std::int64_t>(added.id));
        return true;
    });
}

}  // namespace

Result<std::chrono::nanoseconds> wait_of(const PlainData& seconds) {
    double s = 0;
    if (const auto* i = seconds.as_integer()) s = static_cast<double>(*i);
    else if (const auto* f = seconds.as_float()) s = *f;
    else if (const auto* t = seconds.as_text())
        return make_error(curly(*t) + " isn't a time to wait: a time is a number of seconds");
    else return make_error("that isn't a time to wait: a time is a number of seconds");
    if (!std::isfinite(s) || s < 0) return make_error(plain_decimal(s) + " seconds isn't a time to wait");
    s = std::min(s, kLongestWaitSeconds);
    return std::chrono::nanoseconds(static_cast<std::int64_t>(std::llround(s * 1e9)));
}

Result<void> install_time_module(Module& module) {
    std::vector<NativeFunction> fns;
    fns.push_back(module_fn("now", 0, [](Vm&, std::span<Value>, Value& out) {
        out = Value::integer(static_cast<std::int64_t>(std::min<std::uint64_t>(wall_now(), INT64_MAX)));
        return true;
    }));
    fns.push_back(module_fn("format", 2, [](Vm& vm, std::span<Value> args, Value& out) {
        std::int64_t t;
        std::string_view pattern;
        if (!vm.arg_int(args, 0, t) || !vm.arg_string(args, 1, pattern)) return false;
        return make_text(vm, format_unix_time(static_cast<std::int64_t>(not_before_epoch(t)), pattern), out);
    }));
    fns.push_back(module_fn("parse", 1, [](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view text;
        if (!vm.arg_string(args, 0, text)) return false;
        std::optional<std::uint64_t> t = parse_date(text);
        if (!t || *t > static_cast<std::uint64_t>(INT64_MAX)) {
            out = Value::none();
            return true;
        }
        return make_some(vm, Value::integer(static_cast<std::int64_t>(*t)), out);
    }));
    fns.push_back(module_fn("ago", 1, [](Vm& vm, std::span<Value> args, Value& out) {
        std::int64_t t;
        if (!vm.arg_int(args, 0, t)) return false;
        return make_text(vm, relative_time_text(not_before_epoch(t), wall_now()), out);
    }));
    fns.push_back(schedule_timer("after", false));
    fns.push_back(schedule_timer("every", true));
    fns.push_back(module_fn("cancel", 1, [](Vm& vm, std::span<Value> args, Value& out) {
        std::int64_t id;
        if (!vm.arg_int(args, 0, id)) return false;
        if (id > 0) with_host([&](ScriptHost& h) { cancel_timer(h, static_cast<std::uint64_t>(id)); });
        out = Value();
        return true;
    }));
    return add_functions(module, std::move(fns));
}

}  // namespace tavrik::script::api
