#include "script/api/data_format_modules.h"

#include <nlohmann/json.hpp>

#include "core/json/json_read.h"
#include "script/api/api_support.h"
#include "script/api/install_api.h"
#include "script/plain_data.h"
#include "script/services/data_formats.h"

namespace tavrik::script::api {

namespace {

// Ok with the tree as script values; a failing conversion stops the call.
bool parsed(Vm& vm, const nlohmann::json& tree, Value& out) {
    Result<Value> v = json_to_value(vm, tree);
    if (!v) return raise(vm, v.error());
    return make_result(vm, true, std::move(*v), out);
}

bool refused(Vm& vm, std::string_view why, Value& out) {
    Value text;
    return make_text(vm, why, text) && make_result(vm, false, std::move(text), out);
}

}  // namespace

Result<void> install_json_module(Module& module) {
    std::vector<NativeFunction> fns;
    fns.push_back(module_fn("parse", 1, [](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view text;
        if (!vm.arg_string(args, 0, text)) return false;
        Result<JsonValue> tree = read_json(text);
        if (!tree) return refused(vm, "it isn't JSON: " + tree.error(), out);
        return parsed(vm, *tree, out);
    }));
    fns.push_back(module_fn("text", 1, [](Vm& vm, std::span<Value> args, Value& out) {
        Result<PlainData> data = value_to_data(vm, args[0]);
        if (!data) return raise(vm, data.error());
        Result<std::string> text = data_json_text(*data);
        if (!text) return raise(vm, text.error());
        return make_text(vm, *text, out);
    }));
    return add_functions(module, std::move(fns));
}

namespace {

using FormatReader = Result<nlohmann::json> (*)(std::string_view);
using FormatWriter = Result<std::string> (*)(const PlainData&);

// `parse` (text to Ok of values, or Err of the reader's text) and `text` (values to text).
std::vector<NativeFunction> format_functions(FormatReader reader, FormatWriter writer) {
    std::vector<NativeFunction> fns;
    fns.push_back(module_fn("parse", 1, [reader](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view text;
        if (!vm.arg_string(args, 0, text)) return false;
        Result<nlohmann::json> tree = reader(text);
        if (!tree) return refused(vm, tree.error(), out);
        return parsed(vm, *tree, out);
    }));
    fns.push_back(module_fn("text", 1, [writer](Vm& vm, std::span<Value> args, Value& out) {
        Result<PlainData> data = value_to_data(vm, args[0]);
        if (!data) return raise(vm, data.error());
        Result<std::string> text = writer(*data);
        if (!text) return raise(vm, text.error());
        return make_text(vm, *text, out);
    }));
    return fns;
}

}  // namespace

Result<void> install_toml_module(Module& module) {
    return add_functions(module, format_functions(toml_to_json, data_to_toml));
}

Result<void> install_yaml_module(Module& module) {
    std::vector<NativeFunction> fns = format_functions(yaml_to_json, data_to_yaml);
    fns.push_back(module_fn("front_matter", 1, [](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view text;
        if (!vm.arg_string(args, 0, text)) return false;
        Result<nlohmann::json> properties = front_matter_properties(text);
        if (!properties) return refused(vm, properties.error(), out);
        nlohmann::json result = nlohmann::json::object();
        result["properties"] = std::move(*properties);
        result["body"] = std::string(cut_front_matter(text).second);
        return parsed(vm, result, out);
    }));
    return add_functions(module, std::move(fns));
}

}  // namespace tavrik::script::api
