#include "script/object_types.h"

#include <string>
#include <vector>

#include "script/module.h"
#include "script/vm.h"

namespace tavrik::script {

namespace {

std::string type_path(const std::string_view module, const std::string_view name) {
    return std::string(module) + "::" + std::string(name);
}

enum TimerField : std::size_t { kTimerName = 0, kTimerStarted = 1, kTimerTook = 2 };

}  // namespace

std::int32_t installed_enum_type(const Vm& vm, ScriptEnum e) {
    const ScriptEnumInfo& info = script_enum_info(e);
    return vm.context().type_index(type_path(info.module, info.name));
}

Result<TypeRef> register_object_type(Module& module, ObjectType type) {
    const ObjectTypeInfo& info = object_type_info(type);
    Result<TypeRef> t = module.register_type(std::string(info.name));
    if (!t) return t;
    std::vector<std::string> fields(info.fields.begin(), info.fields.end());
    if (info.readable) {
        for (const std::string& f : fields) {
            if (auto r = t->field_getter(f); !r) return std::move(r).take_error();
        }
    }
    if (auto r = t->declare_struct(std::move(fields)); !r) return std::move(r).take_error();
    return t;
}

std::int32_t installed_type(const Vm& vm, ObjectType type) {
    const ObjectTypeInfo& info = object_type_info(type);
    return vm.context().type_index(type_path(info.module, info.name));
}

bool make_object(Vm& vm, ObjectType type, std::vector<Value> fields, Value& out) {
    std::int32_t index = installed_type(vm, type);
    const ObjectTypeInfo& info = object_type_info(type);
    if (index < 0) {
        return vm.fail(ErrorKind::Host, "`" + type_path(info.module, info.name) + "` isn't installed for this script");
    }
    fields.resize(info.fields.size());
    return vm.make_host(static_cast<std::uint32_t>(index), std::move(fields), nullptr, out);
}

bool make_timer(Vm& vm, std::string_view name, std::chrono::steady_clock::time_point now, Value& out) {
    Value text;
    if (!vm.make_string(name, text)) return false;
    auto started = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    return make_object(vm, ObjectType::Timer, {std::move(text), Value::integer(started), Value::none()}, out);
}

double elapsed_ms(std::chrono::steady_clock::time_point started, std::chrono::steady_clock::time_point now) {
    if (now <= started) return 0.0;
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - started).count();
    auto seconds = ns / 1000000000;
    auto rest = ns % 1000000000;
    return static_cast<double>(seconds) * 1000.0 + static_cast<double>(rest) / 1000000.0;
}

NativeFunction timer_stop_method(SteadyClock clock, TimingSink sink) {
    NativeFunction f;
    f.name = "stop";
    f.arg_names = {"self"};
    f.arity = 1;
    f.body = [clock = std::move(clock), sink = std::move(sink)](Vm& vm, std::span<Value> args, Value& out) {
        std::int32_t timer_type = installed_type(vm, ObjectType::Timer);
        if (args.empty() || args[0].kind() != Kind::Host ||
            static_cast<HostObj*>(args[0].obj())->type != static_cast<std::uint32_t>(timer_type))
            return vm.arg_error(args, 0, "a tavrik::perf::Timer");
        auto* timer = static_cast<HostObj*>(args[0].obj());
        const Value& took = timer->fields[kTimerTook];
        if (!took.is_none()) {
            out = Value::floating(static_cast<const BoxObj*>(took.obj())->inner.as_float());
            return true;
        }
        std::chrono::steady_clock::time_point started{
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::nanoseconds(timer->fields[kTimerStarted].as_int()))};
        double ms = elapsed_ms(started, clock());
        Value kept;
        if (!vm.make_box(Kind::Option, true, Value::floating(ms), kept)) return false;
        timer->fields[kTimerTook] = std::move(kept);
        const Value& name = timer->fields[kTimerName];
        if (sink) sink(static_cast<const StringObj*>(name.obj())->s, ms);
        out = Value::floating(ms);
        return true;
    };
    return f;
}

bool socket_happening(Vm& vm, std::uint64_t connection, IpcEvent kind, std::string_view bytes, IpcClosed why,
                      Value& out) {
    std::int32_t event_type = installed_enum_type(vm, ScriptEnum::IpcEvent);
    std::int32_t closed_type = installed_enum_type(vm, ScriptEnum::IpcClosed);
    if (event_type < 0 || closed_type < 0)
        return vm.fail(ErrorKind::Host, "the socket types aren't installed for this script");
    Value socket;
    if (!make_object(vm, ObjectType::Socket, {Value::integer(static_cast<std::int64_t>(connection))}, socket))
        return false;
    if (kind != IpcEvent::Closed) why = IpcClosed::Gone;
    Value data;
    // Bytes the allowance can't hold arrive as empty bytes; the kind still tells data came.
    // (checked before allocating, so no refusal is recorded against the running call).
    bool fits = kind == IpcEvent::Data && bytes.size() <= current_limits().allowance &&
                sizeof(BytesObj) + bytes.size() <= current_limits().allowance;
    if (!vm.make_bytes(fits ? bytes : std::string_view(), data)) return false;
    std::string_view says = kind == IpcEvent::Open   ? std::string_view("open")
                            : kind == IpcEvent::Data ? std::string_view("data")
                                                     : closed_name(why);
    Value says_text;
    if (!vm.make_string(says, says_text)) return false;
    return make_object(vm, ObjectType::Happening,
                       {std::move(socket), Value::variant(static_cast<std::uint32_t>(event_type), static_cast<std::uint32_t>(kind)),
                        std::move(data), Value::variant(static_cast<std::uint32_t>(closed_type), static_cast<std::uint32_t>(why)),
                        std::move(says_text)},
                       out);
}

}  // namespace tavrik::script
