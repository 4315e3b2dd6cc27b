#include "script/api/view_modules.h"

#include <string>

#include "core/view_data/drawing.h"
#include "core/view_data/motion.h"
#include "script/api/api_support.h"
#include "script/api/install_api.h"
#include "script/plain_data.h"

namespace tavrik::script::api {

namespace {

enum class Form : std::uint8_t { Text, Data, Number, Flag };

struct Arg {
    const char* key;
    Form form;
};

struct Constructor {
    const char* name;
    const char* kind;
    std::vector<Arg> args;
};

Result<Value> build_object(Vm& vm, std::string_view prefix, std::string_view kind,
                           const std::vector<PartField>& fields) {
    ValueMap object;
    object["kind"] = PlainData(std::string(kind));
    for (const auto& [key, value] : fields) {
        if (!value) return make_error(std::string(prefix) + std::string(kind) + ": " + value.error());
        object.insert_or_assign(std::string(key), *value);
    }
    return data_to_value(vm, PlainData(std::move(object)));
}

// A number argument: an integer as its float, a float as it is, anything else 0.
double number_of(const Vm& vm, const Value& value) {
    Result<PlainData> data = value_to_data(vm, value);
    if (!data) return 0.0;
    if (const std::int64_t* i = data->as_integer()) return static_cast<double>(*i);
    if (const double* f = data->as_float()) return *f;
    return 0.0;
}

bool give(Vm& vm, Result<Value> made, Value& out) {
    if (!made) return raise(vm, made.error());
    out = std::move(*made);
    return true;
}

NativeFunction view_fn(Constructor c) {
    const int arity = static_cast<int>(c.args.size());
    return module_fn(c.name, arity, [c = std::move(c)](Vm& vm, std::span<Value> args, Value& out) {
        // Texts and flags are the engine's to refuse, in argument order, before anything is made.
        std::vector<std::string_view> texts(args.size());
        for (std::size_t i = 0; i < c.args.size(); ++i) {
            if (c.args[i].form == Form::Text && !vm.arg_string(args, i, texts[i])) return false;
            if (c.args[i].form == Form::Flag && !vm.arg_kind(args, i, Kind::Bool)) return false;
        }
        std::string_view kind = c.kind;
        if (kind == "header") return give(vm, make_header_object(vm, args[0], texts[1], texts[2]), out);
        if (kind == "empty") return give(vm, make_empty_object(vm, args[0], texts[1], texts[2]), out);
        std::vector<PartField> fields;
        if (kind == "progress") {
            const double done = number_of(vm, args[0]), total = number_of(vm, args[1]);
            fields.emplace_back("value", PlainData(total > 0.0 ? done / total : 0.0));
            return give(vm, make_view_part(vm, kind, fields), out);
        }
        for (std::size_t i = 0; i < c.args.size(); ++i) {
            switch (c.args[i].form) {
            case Form::Text: fields.emplace_back(c.args[i].key, PlainData(std::string(texts[i]))); break;
            case Form::Flag: fields.emplace_back(c.args[i].key, PlainData(args[i].as_bool())); break;
            case Form::Number: fields.emplace_back(c.args[i].key, PlainData(number_of(vm, args[i]))); break;
            case Form::Data: fields.emplace_back(c.args[i].key, value_to_data(vm, args[i])); break;
            }
        }
        return give(vm, make_view_part(vm, kind, fields), out);
    });
}

// A shape or motion constructor: every argument plain data, under its own key.
NativeFunction canvas_fn(const char* name, std::vector<const char*> keys) {
    const int arity = static_cast<int>(keys.size());
    return module_fn(name, arity, [name, keys = std::move(keys)](Vm& vm, std::span<Value> args, Value& out) {
        std::vector<PartField> fields;
        for (std::size_t i = 0; i < keys.size(); ++i) fields.emplace_back(keys[i], value_to_data(vm, args[i]));
        return give(vm, make_canvas_object(vm, name, fields), out);
    });
}

NativeFunction moving_fn() {
    return module_fn("moving", 2, [](Vm& vm, std::span<Value> args, Value& out) {
        Result<PlainData> shapes = value_to_data(vm, args[0]);
        Result<PlainData> motion = value_to_data(vm, args[1]);
        if (!shapes) return raise(vm, "canvas::moving: " + shapes.error());
        if (!motion) return raise(vm, "canvas::moving: " + motion.error());
        ValueList* list = std::get_if<ValueList>(&shapes->data);
        if (!list) return raise(vm, "canvas::moving: its shapes are a list");
        for (PlainData& item : *list) {
            if (ValueMap* object = std::get_if<ValueMap>(&item.data)) object->insert_or_assign("motion", *motion);
        }
        return give(vm, data_to_value(vm, *shapes), out);
    });
}

NativeFunction keys_fn() {
    return module_fn("keys", 1, [](Vm& vm, std::span<Value> args, Value& out) {
        Result<PlainData> tracks = value_to_data(vm, args[0]);
        if (!tracks) return raise(vm, "canvas::keys: " + tracks.error());
        ValueMap* object = std::get_if<ValueMap>(&tracks->data);
        if (!object) return raise(vm, "canvas::keys: its tracks are an object, like #{ alpha: [[0, 0], [0.5, 1]] }");
        object->insert_or_assign("kind", PlainData(std::string("keys")));
        Result<view_data::Motion> motion = view_data::parse_motion(*tracks);
        if (!motion) return raise(vm, "canvas::keys: " + motion.error());
        if (Result<void> fits = view_data::check_motion(*motion); !fits) return raise(vm, "canvas::keys: " + fits.error());
        return give(vm, data_to_value(vm, *tracks), out);
    });
}

NativeFunction ease_fn() {
    return module_fn("ease", 2, [](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view name;
        if (!vm.arg_string(args, 0, name)) return false;
        std::optional<view_data::Ease> ease = view_data::ease_by_name(name);
        if (!ease) return raise(vm, "canvas::ease: there's no ease called " + curly(name) + ": " + view_data::ease_names_text());
        Result<PlainData> t = value_to_data(vm, args[1]);
        double at = 0.0;
        if (t && t->as_integer()) at = static_cast<double>(*t->as_integer());
        else if (t && t->as_float()) at = *t->as_float();
        else return raise(vm, "canvas::ease: how far through it is is a number, 0 to 1");
        out = Value::floating(static_cast<double>(view_data::ease_value(*ease, static_cast<float>(at))));
        return true;
    });
}

}  // namespace

Result<Value> make_view_part(Vm& vm, std::string_view kind, const std::vector<PartField>& fields) {
    return build_object(vm, "view::", kind, fields);
}

Result<Value> make_canvas_object(Vm& vm, std::string_view kind, const std::vector<PartField>& fields) {
    return build_object(vm, "canvas::", kind, fields);
}

Result<Value> make_header_object(Vm& vm, const Value& icon, std::string_view title, std::string_view subtitle) {
    return make_view_part(vm, "header",
                          {{"icon", value_to_data(vm, icon)},
                           {"title", PlainData(std::string(title))},
                           {"subtitle", PlainData(std::string(subtitle))}});
}

Result<Value> make_empty_object(Vm& vm, const Value& icon, std::string_view title, std::string_view body) {
    return make_view_part(vm, "empty",
                          {{"icon", value_to_data(vm, icon)},
                           {"title", PlainData(std::string(title))},
                           {"body", PlainData(std::string(body))}});
}

Result<void> install_view_module(Module& module) {
    constexpr Form T = Form::Text, D = Form::Data, N = Form::Number, F = Form::Flag;
    const std::vector<Constructor> table{
        {"column", "column", {{"items", D}}},
        {"columns", "columns", {{"items", D}}},
        {"caption", "caption", {{"text", T}}},
        {"note", "note", {{"text", T}}},
        {"header", "header", {{"icon", D}, {"title", T}, {"subtitle", T}}},
        {"fact", "fact", {{"icon", D}, {"name", T}, {"value", D}}},
        {"stats", "stats", {{"items", D}}},
        {"chips", "chips", {{"chips", D}}},
        {"row", "row", {{"icon", D}, {"text", T}}},
        {"block", "block", {{"icon", D}, {"title", T}, {"lines", D}}},
        {"progress", "progress", {{"done", N}, {"total", N}}},
        {"button", "button", {{"label", T}}},
        {"empty", "empty", {{"icon", D}, {"title", T}, {"body", T}}},
        {"divider", "divider", {}},
        {"switch", "switch", {{"label", T}, {"on", F}}},
        {"check", "check", {{"text", T}, {"done", F}}},
        {"input", "input", {{"hint", T}}},
        {"dropdown", "select", {{"options", D}, {"selected", D}}},
        {"segmented", "segmented", {{"options", D}, {"selected", D}}},
        {"pill", "pill", {{"text", T}}},
        {"sparkline", "sparkline", {{"values", D}}},
        {"tiles", "tiles", {{"items", D}}},
        {"fold", "fold", {{"title", T}, {"items", D}}},
        {"bars", "bars", {{"values", D}}},
        {"metrics", "metrics", {{"items", D}}},
        {"range", "range", {{"label", T}, {"low", N}, {"high", N}}},
        {"markdown", "markdown", {{"text", T}}},
        {"code", "code", {{"text", T}}},
        {"lanes", "lanes", {{"lanes", D}}},
        {"space", "space", {{"size", N}}},
        {"page", "page", {{"title", T}, {"view", D}}},
    };
    std::vector<NativeFunction> fns;
    for (const Constructor& c : table) fns.push_back(view_fn(c));
    return add_functions(module, std::move(fns));
}

Result<void> install_canvas_module(Module& module) {
    return add_functions(module, {
                                     canvas_fn("line", {"from", "to"}),
                                     canvas_fn("path", {"points"}),
                                     canvas_fn("polygon", {"points"}),
                                     canvas_fn("circle", {"center", "radius"}),
                                     canvas_fn("dot", {"center", "radius"}),
                                     canvas_fn("rect", {"min", "max"}),
                                     canvas_fn("fill_rect", {"min", "max"}),
                                     canvas_fn("arc", {"center", "radius", "start", "sweep"}),
                                     canvas_fn("spin", {"origin", "period"}),
                                     canvas_fn("sway", {"origin", "angle", "period"}),
                                     canvas_fn("pulse", {"origin", "amount", "period"}),
                                     canvas_fn("bob", {"by", "period"}),
                                     canvas_fn("drift", {"by", "period"}),
                                     canvas_fn("fade", {"low", "period"}),
                                     canvas_fn("blink", {"period"}),
                                     moving_fn(),
                                     keys_fn(),
                                     ease_fn(),
                                 });
}

}  // namespace tavrik::script::api
