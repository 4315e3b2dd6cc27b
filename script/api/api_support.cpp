#include "script/api/api_support.h"

#include <utility>

#include "script/plain_data.h"
#include "script/runtime/script_services.h"

namespace tavrik::script::api {

NativeFunction module_fn(std::string name, int arity, NativeBody body) {
    NativeFunction f;
    f.name = std::move(name);
    f.arity = arity;
    f.body = std::move(body);
    return f;
}

NativeFunction method_fn(std::string name, std::vector<std::string> args, std::vector<std::string> docs,
                         NativeBody body) {
    NativeFunction f;
    f.name = std::move(name);
    f.arity = static_cast<int>(args.size());
    f.arg_names = std::move(args);
    for (std::string& line : docs) {
        if (!line.empty()) line.insert(line.begin(), ' ');
    }
    f.docs = std::move(docs);
    f.body = std::move(body);
    return f;
}

NativeBody not_built_body(std::string what) {
    std::string text = not_in_build(curly(what));
    return [text](Vm& vm, std::span<Value>, Value&) { return raise(vm, text); };
}

bool raise(Vm& vm, std::string text) { return vm.fail(ErrorKind::Host, std::move(text)); }

bool raise_if(Vm& vm, const Result<void>& r) {
    if (!r) return raise(vm, r.error());
    return true;
}

bool nothing(Value& out) {
    out = Value();
    return true;
}

bool make_some(Vm& vm, Value inner, Value& out) { return vm.make_box(Kind::Option, true, std::move(inner), out); }

bool make_result(Vm& vm, bool ok, Value inner, Value& out) {
    return vm.make_box(Kind::Result, ok, std::move(inner), out);
}

bool make_text(Vm& vm, std::string_view text, Value& out) { return vm.make_string(text, out); }

bool data_out(Vm& vm, const PlainData& data, Value& out) {
    Result<Value> v = data_to_value(vm, data);
    if (!v) return raise(vm, v.error());
    out = std::move(*v);
    return true;
}

bool optional_data(Vm& vm, const std::optional<PlainData>& data, Value& out) {
    if (!data) {
        out = Value::none();
        return true;
    }
    Value inner;
    if (!data_out(vm, *data, inner)) return false;
    return make_some(vm, std::move(inner), out);
}

bool arg_function(Vm& vm, std::span<Value> args, std::size_t i) { return vm.arg_kind(args, i, Kind::Function); }

HostObj* arg_handle(Vm& vm, std::span<Value> args, std::size_t i, ObjectType type) {
    std::int32_t index = installed_type(vm, type);
    if (i < args.size() && args[i].kind() == Kind::Host && index >= 0) {
        auto* handle = static_cast<HostObj*>(args[i].obj());
        if (handle->type == static_cast<std::uint32_t>(index)) return handle;
    }
    const ObjectTypeInfo& info = object_type_info(type);
    std::string expected = "a " + std::string(info.module) + "::" + std::string(info.name);
    vm.arg_error(args, i, expected.c_str());
    return nullptr;
}

std::string_view handle_text(const HostObj* handle, std::size_t field) {
    const Value& v = handle->fields[field];
    if (v.kind() != Kind::String) return {};
    return static_cast<const StringObj*>(v.obj())->s;
}

std::string curly(std::string_view text) { return "“" + std::string(text) + "”"; }

std::optional<std::vector<std::string>> collect_texts(const ValueList& items) {
    std::vector<std::string> texts;
    texts.reserve(items.size());
    for (const PlainData& item : items) {
        const std::string* text = item.as_text();
        if (!text) return std::nullopt;
        texts.push_back(*text);
    }
    return texts;
}

}  // namespace tavrik::script::api
