#include "script/plain_data.h"

#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/value/plain_json.h"
#include "shared/number.h"
#include "script/names.h"
#include "script/vm.h"

namespace tavrik::script {

std::string nothing_kept_error() {
    return "nothing can't be kept: something gave no value. Rune 0.14 loses the value of a match arm's block that "
           "ends in a variable of its own, in a match on text or a number: build that part in a function";
}

std::string data_to_text(const PlainData& data) {
    switch (data.kind()) {
    case ValueKind::Boolean: return *data.as_bool() ? "true" : "false";
    case ValueKind::Integer: return std::to_string(*data.as_integer());
    case ValueKind::Float: return plain_decimal(*data.as_float());
    case ValueKind::Text: return *data.as_text();
    case ValueKind::List: {
        std::string out;
        for (const PlainData& item : *data.as_list()) {
            if (!out.empty()) out += ", ";
            out += data_to_text(item);
        }
        return out;
    }
    case ValueKind::Map: return {};
    }
    return {};
}

Result<PlainData> value_to_data(const Vm& vm, const Value& value, int depth) {
    if (depth > MAX_DATA_DEPTH) return make_error(data_depth_error());
    if (auto name = enum_value_name(vm.context(), value)) return PlainData(std::string(*name));
    switch (value.kind()) {
    case Kind::Bool: return PlainData(value.as_bool());
    case Kind::Int: return PlainData(value.as_int());
    case Kind::Float: return PlainData(value.as_float());
    case Kind::String: return PlainData(static_cast<const StringObj*>(value.obj())->s);
    case Kind::Vec: {
        const auto& items = static_cast<const ListObj*>(value.obj())->items;
        ValueList list;
        list.reserve(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            Result<PlainData> d = value_to_data(vm, items[i], depth + 1);
            if (!d) return make_error("item " + std::to_string(i + 1) + ": " + d.error());
            list.push_back(std::move(*d));
        }
        return PlainData(std::move(list));
    }
    case Kind::Object: {
        ValueMap map;
        for (const auto& [key, item] : static_cast<const ObjectObj*>(value.obj())->map) {
            Result<PlainData> d = value_to_data(vm, item, depth + 1);
            if (!d) return make_error(key + ": " + d.error());
            map.emplace_hint(map.end(), key, std::move(*d));
        }
        return PlainData(std::move(map));
    }
    case Kind::Unit: return make_error(nothing_kept_error());
    default:
        return make_error("a " + vm.type_name(value) +
                          " can't be kept: only true or false, numbers, text, and lists and objects of those");
    }
}

std::optional<std::string> view_click_fault(const Value& view, int depth) {
    if (depth > MAX_DATA_DEPTH) return std::nullopt;
    if (view.kind() == Kind::Vec) {
        for (const Value& item : static_cast<const ListObj*>(view.obj())->items)
            if (std::optional<std::string> fault = view_click_fault(item, depth + 1)) return fault;
        return std::nullopt;
    }
    if (view.kind() != Kind::Object) return std::nullopt;
    const auto& map = static_cast<const ObjectObj*>(view.obj())->map;
    if (map.contains("on_click")) {
        std::string part = "a view part";
        if (auto kind = map.find("kind"); kind != map.end() && kind->second.kind() == Kind::String) {
            part = "view::" + static_cast<const StringObj*>(kind->second.obj())->s;
            if (auto label = map.find("label"); label != map.end() && label->second.kind() == Kind::String)
                part += " \u201c" + static_cast<const StringObj*>(label->second.obj())->s + "\u201d";
        }
        return part + ": `on_click` isn't a handler a view keeps: give it a `target` and answer clicks with the "
                      "panel's (or tab's, dialog's) `on_click(|target, path| ...)`, or a `command` to run";
    }
    for (const auto& [key, item] : map)
        if (std::optional<std::string> fault = view_click_fault(item, depth + 1)) return fault;
    return std::nullopt;
}

namespace {

Error runtime_refusal(const Vm& vm) { return make_error(vm.last_error().text); }

// A script vector of the items, each converted at depth + 1; the first failure ends it.
template <typename Items, typename Convert>
Result<Value> build_vector(Vm& vm, const Items& items, std::size_t count, int depth, Convert convert) {
    ListObj* list = vm.alloc_list(Kind::Vec, count);
    if (!list) return runtime_refusal(vm);
    Value out = Value::adopt(Kind::Vec, list);
    for (const auto& item : items) {
        Result<Value> v = convert(vm, item, depth + 1);
        if (!v) return v;
        if (!vm.list_push(list, std::move(*v))) return runtime_refusal(vm);
    }
    return out;
}

// A script object of the (key, value) entries, each value converted at depth + 1.
template <typename Entries, typename Convert>
Result<Value> build_object(Vm& vm, const Entries& entries, int depth, Convert convert) {
    Value out;
    if (!vm.make_object(out)) return runtime_refusal(vm);
    auto* object = static_cast<ObjectObj*>(out.obj());
    for (const auto& [key, item] : entries) {
        Result<Value> v = convert(vm, item, depth + 1);
        if (!v) return v;
        if (!vm.object_set(object, key, std::move(*v))) return runtime_refusal(vm);
    }
    return out;
}

Result<Value> string_value(Vm& vm, std::string_view text) {
    Value out;
    if (!vm.make_string(text, out)) return runtime_refusal(vm);
    return out;
}

}  // namespace

Result<Value> data_to_value(Vm& vm, const PlainData& data, int depth) {
    if (depth > MAX_DATA_DEPTH) return make_error(data_depth_error());
    switch (data.kind()) {
    case ValueKind::Boolean: return Value::boolean(*data.as_bool());
    case ValueKind::Integer: return Value::integer(*data.as_integer());
    case ValueKind::Float: return Value::floating(*data.as_float());
    case ValueKind::Text: return string_value(vm, *data.as_text());
    case ValueKind::List:
        return build_vector(vm, *data.as_list(), data.as_list()->size(), depth,
                            [](Vm& v, const PlainData& d, int n) { return data_to_value(v, d, n); });
    case ValueKind::Map:
        return build_object(vm, *data.as_map(), depth,
                            [](Vm& v, const PlainData& d, int n) { return data_to_value(v, d, n); });
    }
    return make_error(nothing_kept_error());
}

Result<Value> json_to_value(Vm& vm, const nlohmann::json& json, int depth) {
    using value_t = nlohmann::json::value_t;
    if (depth > MAX_DATA_DEPTH) return make_error(data_depth_error());
    switch (json.type()) {
    case value_t::null:
    case value_t::discarded: return Value::none();
    case value_t::boolean: return Value::boolean(json.get<bool>());
    case value_t::number_integer: return Value::integer(json.get<std::int64_t>());
    case value_t::number_unsigned: {
        std::uint64_t u = json.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return Value::integer(static_cast<std::int64_t>(u));
        return Value::floating(static_cast<double>(u));
    }
    case value_t::number_float: return Value::floating(json.get<double>());
    case value_t::string: return string_value(vm, json.get_ref<const std::string&>());
    case value_t::array:
        return build_vector(vm, json, json.size(), depth,
                            [](Vm& v, const nlohmann::json& j, int n) { return json_to_value(v, j, n); });
    case value_t::object:
        return build_object(vm, json.get_ref<const nlohmann::json::object_t&>(), depth,
                            [](Vm& v, const nlohmann::json& j, int n) { return json_to_value(v, j, n); });
    case value_t::binary: break;
    }
    return Value::none();
}

}  // namespace tavrik::script
