#include "script/api/files_module.h"

#include "script/api/api_support.h"
#include "script/api/install_api.h"
#include "script/api/pickers.h"
#include "script/api/zip_archive.h"
#include "script/runtime/script_limits.h"
#include "script/runtime/host_requests.h"
#include "script/runtime/script_host.h"
#include "shared/utf8.h"

namespace tavrik::script::api {

namespace {

// One path argument, then one host operation on it.
template <typename Op>
NativeFunction path_fn(const char* name, Op op) {
    return module_fn(name, 1, [op](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view path;
        if (!vm.arg_string(args, 0, path)) return false;
        return op(vm, path, out);
    });
}

bool read_file(Vm& vm, std::string_view path, bool as_text, Value& out) {
    Result<std::optional<std::string>> bytes = with_host([&](ScriptHost& h) { return read_plugin_file(h, path); });
    if (!bytes) return raise(vm, bytes.error());
    if (!*bytes) {
        out = Value::none();
        return true;
    }
    Value inner;
    if (as_text) {
        if (!is_utf8(**bytes)) return raise(vm, curly(path) + " isn't text: read it with files::read_bytes");
        if (!vm.make_string(**bytes, inner)) return false;
    } else if (!vm.make_bytes(**bytes, inner)) {
        return false;
    }
    return make_some(vm, std::move(inner), out);
}

NativeFunction write_fn(const char* name, bool append) {
    return module_fn(name, 2, [append](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view path;
        if (!vm.arg_string(args, 0, path)) return false;
        Result<std::string> data = bytes_from_value(args[1], "a file");
        if (!data) return raise(vm, "a file is written from text or bytes");
        Result<void> written = with_host([&](ScriptHost& h) { return write_plugin_file(h, path, *data, append); });
        return raise_if(vm, written) && nothing(out);
    });
}

template <typename Request>
NativeFunction hand_to_app(const char* name) {
    return path_fn(name, [](Vm& vm, std::string_view path, Value& out) {
        Result<std::filesystem::path> file = with_host([&](ScriptHost& h) { return open_plugin_file(h, path); });
        if (!file) return raise(vm, file.error());
        queue_request(Request{*file});
        return nothing(out);
    });
}

// files::zip: the entries read in order, then the archive as a bytes value.
bool zip_body(Vm& vm, std::span<Value> args, Value& out) {
    if (args[0].kind() != Kind::Vec) return raise(vm, "a zip is made from [#{ name, data }, …]");
    std::vector<ZipEntry> parts;
    for (const Value& item : static_cast<const ListObj*>(args[0].obj())->items) {
        if (item.kind() != Kind::Object) return raise(vm, "a zip's entry is #{ name, data }");
        const auto& map = static_cast<const ObjectObj*>(item.obj())->map;
        auto name = map.find("name"), data = map.find("data");
        if (name == map.end() || data == map.end()) return raise(vm, "a zip's entry is #{ name, data }");
        if (name->second.kind() != Kind::String) return raise(vm, "an entry's name is text");
        Result<std::string> bytes = bytes_from_value(data->second, "an entry");
        if (!bytes) return raise(vm, bytes.error());
        parts.push_back({static_cast<const StringObj*>(name->second.obj())->s, std::move(*bytes)});
    }
    // What a script can hold bounds what it can zip.
    Result<std::string> archive = stored_zip(parts, kMemoryLimit);
    if (!archive) return raise(vm, archive.error());
    return vm.make_bytes(*archive, out);
}

}  // namespace

Result<void> install_files_module(Module& module, const PermissionSet& permissions) {
    std::vector<NativeFunction> fns;
    fns.push_back(path_fn("read", [](Vm& vm, std::string_view path, Value& out) { return read_file(vm, path, true, out); }));
    fns.push_back(
        path_fn("read_bytes", [](Vm& vm, std::string_view path, Value& out) { return read_file(vm, path, false, out); }));
    fns.push_back(write_fn("write", false));
    fns.push_back(write_fn("append", true));
    fns.push_back(path_fn("list", [](Vm& vm, std::string_view path, Value& out) {
        Result<std::vector<FileEntry>> entries = with_host([&](ScriptHost& h) { return list_plugin_files(h, path); });
        if (!entries) return raise(vm, entries.error());
        ValueList list;
        for (const FileEntry& e : *entries) {
            ValueMap m;
            m.emplace("name", PlainData(e.name));
            m.emplace("folder", PlainData(e.is_dir));
            m.emplace("size", PlainData(static_cast<std::int64_t>(e.size)));
            list.emplace_back(std::move(m));
        }
        return data_out(vm, PlainData(std::move(list)), out);
    }));
    fns.push_back(path_fn("exists", [](Vm& vm, std::string_view path, Value& out) {
        Result<bool> there = with_host([&](ScriptHost& h) { return plugin_file_exists(h, path); });
        if (!there) return raise(vm, there.error());
        out = Value::boolean(*there);
        return true;
    }));
    fns.push_back(path_fn("remove", [](Vm& vm, std::string_view path, Value& out) {
        return raise_if(vm, with_host([&](ScriptHost& h) { return remove_plugin_file(h, path); })) && nothing(out);
    }));
    fns.push_back(module_fn("rename", 2, [](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view from, to;
        if (!vm.arg_string(args, 0, from) || !vm.arg_string(args, 1, to)) return false;
        return raise_if(vm, with_host([&](ScriptHost& h) { return rename_plugin_file(h, from, to); })) && nothing(out);
    }));
    fns.push_back(module_fn("usage", 0, [](Vm& vm, std::span<Value>, Value& out) {
        auto [used, room] = with_host([](ScriptHost& h) { return std::pair(plugin_files_usage(h), h.files_folder); });
        ValueMap m;
        m.emplace("bytes", PlainData(static_cast<std::int64_t>(used.bytes)));
        m.emplace("entries", PlainData(static_cast<std::int64_t>(used.entries)));
        m.emplace("max_bytes", PlainData(static_cast<std::int64_t>(room.room_bytes)));
        m.emplace("max_entries", PlainData(static_cast<std::int64_t>(room.room_entries)));
        return data_out(vm, PlainData(std::move(m)), out);
    }));
    fns.push_back(hand_to_app<req::OpenFile>("open"));
    fns.push_back(hand_to_app<req::ShowFile>("show"));
    fns.push_back(module_fn("zip", 1, zip_body));
    if (permissions.contains(Permission::FilesPick)) {
        for (NativeFunction& f : picker_functions()) fns.push_back(std::move(f));
    }
    if (permissions.contains(Permission::FilesSave)) fns.push_back(save_function());
    return add_functions(module, std::move(fns));
}

}  // namespace tavrik::script::api
