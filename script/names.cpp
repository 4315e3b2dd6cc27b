#include "script/names.h"

#include <stdexcept>
#include <vector>

#include "script/module.h"
#include "script/vm.h"

namespace tavrik::script {

static_assert(name_tables::kEventVariants.size() == 27 && name_tables::kIconVariants.size() == 109 &&
              name_tables::kColorVariants.size() == 55 && name_tables::kCommandVariants.size() == 162 &&
              name_tables::kZoneVariants.size() == 18 && name_tables::kKeyVariants.size() == 117);
static_assert(name_tables::kClosedNames.size() == name_tables::kIpcClosedVariants.size());
static_assert(key_is_letter(Key::A) && key_is_digit(Key::Num9) && !key_is_letter(Key::F1));

std::string zone_place_key(Zone zone) { return std::string(name_tables::kZonePlaceKeys[static_cast<std::size_t>(zone)]); }

KeySource key_source_for_place(std::string_view place) {
    for (std::size_t i = 0; i < name_tables::kKeySourceNames.size(); ++i) {
        if (name_tables::kKeySourceNames[i] == place) return static_cast<KeySource>(i);
    }
    throw std::logic_error("every place a key goes has a name in scripts");
}

namespace {

bool path_is(const HostType& t, const ScriptEnumInfo& info) {
    // "tavrik" + name, or "tavrik" + "ipc" + name.
    std::size_t want = info.module == "tavrik" ? 2 : 3;
    if (t.path.size() != want || t.path.back() != info.name || t.path[0] != "tavrik") return false;
    return want == 2 || t.path[1] == "ipc";
}

}  // namespace

std::optional<EnumValue> script_enum_value(const Context& context, const Value& value) {
    if (value.kind() != Kind::Variant) return std::nullopt;
    const auto& types = context.types();
    if (value.variant_type() >= types.size()) return std::nullopt;
    const HostType& t = types[value.variant_type()];
    if (t.shape != TypeShape::Enum) return std::nullopt;
    for (std::size_t e = 0; e < kScriptEnumCount; ++e) {
        const ScriptEnumInfo& info = kScriptEnums[e];
        if (!path_is(t, info) || t.variants.size() != info.variants.size()) continue;
        if (value.variant_index() >= info.variants.size()) return std::nullopt;
        return EnumValue{static_cast<ScriptEnum>(e), value.variant_index()};
    }
    return std::nullopt;
}

std::optional<std::string_view> enum_value_name(const Context& context, const Value& value) {
    std::optional<EnumValue> e = script_enum_value(context, value);
    if (!e) return std::nullopt;
    const auto v = static_cast<std::uint8_t>(e->variant);
    switch (e->type) {
    case ScriptEnum::Event: return event_name(static_cast<Event>(v));
    case ScriptEnum::Icon: return icon_id(static_cast<Icon>(v));
    case ScriptEnum::Color: return color_key(static_cast<Color>(v));
    case ScriptEnum::Tone: return tone_name(static_cast<Tone>(v));
    case ScriptEnum::Side: return side_name(static_cast<Side>(v));
    case ScriptEnum::Method: return method_name(static_cast<Method>(v));
    case ScriptEnum::Command: return command_id(static_cast<Command>(v));
    case ScriptEnum::Zone: return zone_name(static_cast<Zone>(v));
    case ScriptEnum::KeySource: return key_source_name(static_cast<KeySource>(v));
    case ScriptEnum::Key: return key_name(static_cast<Key>(v));
    case ScriptEnum::IpcEvent:
    case ScriptEnum::IpcClosed: return std::nullopt;
    }
    return std::nullopt;
}

Result<void> install_script_enum(Module& module, ScriptEnum e) {
    const ScriptEnumInfo& info = script_enum_info(e);
    std::vector<std::string> variants(info.variants.begin(), info.variants.end());
    Result<TypeRef> t = module.enumeration(std::string(info.name), std::move(variants));
    if (!t) return std::move(t).take_error();
    return {};
}

namespace {

NativeFunction key_method(std::string name, std::vector<std::string> docs, bool (*test)(Key)) {
    NativeFunction f;
    f.name = std::move(name);
    f.arg_names = {"self"};
    f.docs = std::move(docs);
    f.arity = 1;
    f.body = [test](Vm& vm, std::span<Value> args, Value& out) {
        std::optional<EnumValue> e = args.empty() ? std::nullopt : script_enum_value(vm.context(), args[0]);
        if (!e || e->type != ScriptEnum::Key) return vm.arg_error(args, 0, "a tavrik::Key");
        out = Value::boolean(test(static_cast<Key>(e->variant)));
        return true;
    };
    return f;
}

}  // namespace

Result<void> install_script_enums(Module& root) {
    for (ScriptEnum e : {ScriptEnum::Method, ScriptEnum::Command, ScriptEnum::KeySource, ScriptEnum::Key, ScriptEnum::Icon,
                         ScriptEnum::Side, ScriptEnum::Tone, ScriptEnum::Zone, ScriptEnum::Color}) {
        if (auto r = install_script_enum(root, e); !r) return r;
    }
    std::int32_t key_type = -1;
    for (const Module::Entry& entry : root.entries) {
        if (entry.name == "Key" && entry.type >= 0) key_type = entry.type;
    }
    TypeRef key(&root, static_cast<std::size_t>(key_type));
    if (auto r = key.method(key_method("is_modifier",
                                       {" Whether it's Shift, Ctrl, Alt or Cmd itself, left or right: held for",
                                        " another key. `key.is_modifier()`."},
                                       [](Key k) { return key_is_modifier(k); }));
        !r)
        return r;
    if (auto r = key.method(key_method("is_letter", {" Whether it's a letter, `Key::A` to `Key::Z`. `key.is_letter()`."},
                                       [](Key k) { return key_is_letter(k); }));
        !r)
        return r;
    return key.method(key_method("is_digit", {" Whether it's a digit, `Key::Num0` to `Key::Num9`. `key.is_digit()`."},
                                 [](Key k) { return key_is_digit(k); }));
}

}  // namespace tavrik::script
