#include "script/runtime/event_value.h"

#include "script/module_loader.h"
#include "script/names.h"
#include "script/object_types.h"
#include "script/plain_data.h"

namespace tavrik::script {

namespace {

enum : std::uint8_t {
    kAppReady, kSecondInstance, kVaultOpened, kNoteOpened, kNoteClosed, kNoteChanged, kNoteSaved, kNoteCreated,
    kNoteRenamed, kNoteDeleted, kDrawingOpened, kDrawingSaved, kThemeChanged, kCommandRan, kSidebarItem, kKeyDown,
    kKeyUp, kHiddenChanged, kZoneChanged, kSoundWants, kSoundEnded,
};

bool set_variant(Vm& vm, Value& object, std::string_view key, ScriptEnum e, std::size_t variant) {
    std::int32_t type = installed_enum_type(vm, e);
    if (type < 0) return true;  // a context without the enumeration gets no such field
    auto* o = static_cast<ObjectObj*>(object.obj());
    return vm.object_set(o, key, Value::variant(static_cast<std::uint32_t>(type), static_cast<std::uint32_t>(variant)));
}

}  // namespace

PlainData event_data(const ScriptEvent& event, const std::optional<std::filesystem::path>& vault_root) {
    ValueMap m;
    auto vault_path = [&](const std::filesystem::path& p) { return PlainData(relative_path_text(p, vault_root)); };
    m["name"] = PlainData(script_event_name(event));
    if (event.kind >= kLifecycleEventKind) return PlainData(std::move(m));
    switch (event.kind) {
    case kSecondInstance: {
        ValueList args;
        for (const std::string& a : event.args) args.emplace_back(a);
        m["args"] = PlainData(std::move(args));
        m["cwd"] = PlainData(event.cwd.string());
        break;
    }
    case kVaultOpened: m["name_of_vault"] = PlainData(event.path.filename().string()); break;
    case kNoteOpened: case kNoteClosed: case kNoteChanged: case kNoteSaved: case kNoteCreated: case kNoteDeleted:
    case kDrawingOpened: case kDrawingSaved: m["path"] = vault_path(event.path); break;
    case kNoteRenamed:
        m["from"] = vault_path(event.path);
        m["to"] = vault_path(event.to);
        break;
    case kThemeChanged:
        m["id"] = PlainData(event.id);
        m["dark"] = PlainData(event.dark);
        break;
    case kCommandRan: m["id"] = PlainData(event.id); break;
    case kSidebarItem:
        m["section"] = PlainData(event.section);
        m["item"] = PlainData(event.item);
        break;
    case kKeyDown: case kKeyUp:
        if (event.kind == kKeyDown) m["repeat"] = PlainData(event.repeat);
        m["place"] = PlainData(event.place);
        if (event.key) {
            m["key"] = PlainData(event.key->key);
            m["shift"] = PlainData(event.key->shift);
            m["ctrl"] = PlainData(event.key->ctrl);
            m["alt"] = PlainData(event.key->alt);
            m["command"] = PlainData(event.key->command);
            m["taken"] = PlainData(event.key->taken);
        }
        break;
    case kHiddenChanged:
        m["path"] = vault_path(event.path);
        m["hidden"] = PlainData(event.hidden);
        break;
    case kZoneChanged: m["zone"] = PlainData(event.zone); break;
    case kSoundWants:
        m["id"] = PlainData(event.id);
        m["ms"] = PlainData(static_cast<std::int64_t>(event.ms));
        break;
    case kSoundEnded: m["id"] = PlainData(event.id); break;
    default: break;
    }
    return PlainData(std::move(m));
}

Result<Value> event_value(Vm& vm, const ScriptEvent& event, const std::optional<std::filesystem::path>& vault_root) {
    Result<Value> value = data_to_value(vm, event_data(event, vault_root));
    if (!value) return value;
    if (event.kind >= kLifecycleEventKind) return value;
    auto fail = [&]() -> Result<Value> { return make_error(vm.last_error().text); };
    if (!set_variant(vm, *value, "kind", ScriptEnum::Event, event.kind)) return fail();
    if (event.kind == kKeyDown || event.kind == kKeyUp) {
        KeySource source = key_source_for_place(event.place);
        if (!set_variant(vm, *value, "source", ScriptEnum::KeySource, static_cast<std::size_t>(source))) return fail();
        if (event.key) {
            if (std::optional<Key> which = key_by_name(event.key->key)) {
                if (!set_variant(vm, *value, "which", ScriptEnum::Key, static_cast<std::size_t>(*which))) return fail();
            }
        }
    }
    return value;
}

}  // namespace tavrik::script
