#include "script/api/pickers.h"

#include <sys/stat.h>

#include <algorithm>

#include "fs/disk_file.h"
#include "script/api/api_support.h"
#include "script/plain_data.h"
#include "script/runtime/host_requests.h"
#include "script/runtime/script_host.h"
#include "shared/utf8.h"

namespace tavrik::script::api {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxListedPaths = 20'000;
constexpr std::uint64_t kMaxPickedFileBytes = 67'108'864;

// A picker's options, read from its title or an object; a value of the wrong kind takes
// the default.
struct PickerOptions {
    std::optional<std::string> title;
    bool folder = false;
    std::string name;
    std::vector<std::string> filters;
};

std::optional<std::string> text_option(const ValueMap& options, std::string_view key) {
    auto it = options.find(key);
    if (it == options.end() || !it->second.as_text()) return std::nullopt;
    return *it->second.as_text();
}

Result<PickerOptions> picker_options(const Vm& vm, const Value& value, std::initializer_list<std::string_view> keys) {
    Result<PlainData> data = value_to_data(vm, value);
    if (!data) return std::move(data).take_error();
    ValueMap options;
    if (const std::string* title = data->as_text()) options.emplace("title", PlainData(*title));
    else if (const ValueMap* map = data->as_map()) options = *map;
    else return make_error("a picker's options are its title, or #{ title, … }");
    for (const auto& [key, item] : options) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) return make_error("a picker has no option " + curly(key));
    }
    PickerOptions read;
    read.title = text_option(options, "title");
    if (auto it = options.find("folder"); it != options.end() && it->second.as_bool()) read.folder = *it->second.as_bool();
    read.name = text_option(options, "name").value_or("");
    if (auto it = options.find("filters"); it != options.end() && it->second.as_list())
        read.filters = filter_extensions(*it->second.as_list());
    return read;
}

Result<fs::path> picked_path(std::int64_t id) {
    std::optional<PickedFile> picked = with_host([&](ScriptHost& h) { return picked_files(h, id); });
    if (!picked) return make_error("nothing was picked as " + std::to_string(id));
    return fs::path(picked->path);
}

bool read_picked_body(Vm& vm, std::span<Value> args, bool as_text, Value& out) {
    std::int64_t id;
    std::string_view path;
    if (!vm.arg_int(args, 0, id) || !vm.arg_string(args, 1, path)) return false;
    Result<fs::path> picked = picked_path(id);
    if (!picked) return raise(vm, picked.error());
    Result<std::optional<std::string>> bytes = read_picked_file(*picked, path);
    if (!bytes) return raise(vm, bytes.error());
    if (!*bytes) {
        out = Value::none();
        return true;
    }
    Value inner;
    if (as_text ? !vm.make_string(lossy_utf8(**bytes), inner) : !vm.make_bytes(**bytes, inner)) return false;
    return make_some(vm, std::move(inner), out);
}

}  // namespace

std::vector<std::string> filter_extensions(const ValueList& list) {
    std::vector<std::string> out;
    for (const PlainData& item : list) {
        const std::string* text = item.as_text();
        if (!text) continue;
        std::size_t start = text->find_first_not_of('.');
        if (start == std::string::npos) continue;
        out.push_back(text->substr(start));
    }
    return out;
}

std::vector<std::string> list_picked_paths(const fs::path& picked) {
    std::vector<std::string> out;
    std::error_code ec;
    if (fs::exists(picked, ec) && !fs::is_directory(picked, ec)) out.emplace_back();
    std::vector<fs::path> folders{picked};
    while (!folders.empty() && out.size() < kMaxListedPaths) {
        fs::path folder = std::move(folders.back());
        folders.pop_back();
        fs::directory_iterator it(folder, ec), end;
        for (; !ec && it != end && out.size() < kMaxListedPaths; it.increment(ec)) {
            struct stat st {};
            if (::lstat(it->path().c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
            if (S_ISDIR(st.st_mode)) folders.push_back(it->path());
            else out.push_back(lossy_utf8(it->path().lexically_relative(picked).generic_string()));
        }
        ec.clear();
    }
    std::sort(out.begin(), out.end());
    return out;
}

Result<std::optional<std::string>> read_picked_file(const fs::path& picked, std::string_view path) {
    fs::path target = picked;
    if (!path.empty()) {
        if (path.starts_with('/') || path.find('\\') != std::string_view::npos)
            return make_error(curly(path) + " isn't a path in what was picked");
        for (std::size_t start = 0; start <= path.size();) {
            std::size_t slash = std::min(path.find('/', start), path.size());
            std::string_view part = path.substr(start, slash - start);
            if (part == "." || part == "..") return make_error(curly(path) + " isn't a path in what was picked");
            start = slash + 1;
        }
        std::error_code ec;
        fs::path resolved = fs::canonical(picked / fs::path(std::string(path)), ec);
        if (ec) return std::optional<std::string>();
        fs::path root = fs::canonical(picked, ec);
        if (ec) return make_error(ec.message());
        auto [end_root, end_resolved] = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
        if (end_root != root.end()) return make_error(curly(path) + " leads out of what was picked");
        target = resolved;
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::optional<std::string>();
    if (static_cast<std::uint64_t>(st.st_size) > kMaxPickedFileBytes) return make_error(curly(path) + " is bigger than 64 MB");
    FsResult<std::string> bytes = read_disk_file(target, kMaxPickedFileBytes);
    if (!bytes) return make_error(bytes.error());
    return std::optional<std::string>(std::move(*bytes));
}

std::vector<NativeFunction> picker_functions() {
    std::vector<NativeFunction> fns;
    fns.push_back(module_fn("pick", 1, [](Vm& vm, std::span<Value> args, Value& out) {
        Result<PickerOptions> options = picker_options(vm, args[0], {"title", "folder", "filters"});
        if (!options) return raise(vm, options.error());
        const bool folder = options->folder;
        std::string title = options->title.value_or(folder ? "Pick a folder" : "Pick a file");
        AskAnswer answer = ask_app(ask::PickFiles{folder, std::move(title), std::move(options->filters)});
        if (const auto* failed = std::get_if<answer::Failed>(&answer)) return raise(vm, failed->reason);
        const auto* data = std::get_if<answer::Data>(&answer);
        if (!data || !data->value.as_text()) {
            out = Value::none();
            return true;
        }
        const std::string& path = *data->value.as_text();
        std::size_t id = with_host([&](ScriptHost& h) {
            std::error_code ec;
            return add_picked_file(h, path, fs::is_directory(path, ec) ? PickedKind::Folder : PickedKind::File);
        });
        std::error_code ec;
        ValueMap record;
        record.emplace("id", PlainData(static_cast<std::int64_t>(id)));
        record.emplace("name", PlainData(lossy_utf8(fs::path(path).filename().string())));
        record.emplace("folder", PlainData(fs::is_directory(path, ec)));
        Value inner;
        return data_out(vm, PlainData(std::move(record)), inner) && make_some(vm, std::move(inner), out);
    }));
    fns.push_back(module_fn("list_picked", 1, [](Vm& vm, std::span<Value> args, Value& out) {
        std::int64_t id;
        if (!vm.arg_int(args, 0, id)) return false;
        Result<fs::path> picked = picked_path(id);
        if (!picked) return raise(vm, picked.error());
        ValueList list;
        for (std::string& p : list_picked_paths(*picked)) list.emplace_back(std::move(p));
        return data_out(vm, PlainData(std::move(list)), out);
    }));
    fns.push_back(module_fn("read_picked", 2, [](Vm& vm, std::span<Value> args, Value& out) {
        return read_picked_body(vm, args, true, out);
    }));
    fns.push_back(module_fn("read_picked_bytes", 2, [](Vm& vm, std::span<Value> args, Value& out) {
        return read_picked_body(vm, args, false, out);
    }));
    return fns;
}

NativeFunction save_function() {
    return module_fn("save", 2, [](Vm& vm, std::span<Value> args, Value& out) {
        Result<PickerOptions> options = picker_options(vm, args[0], {"title", "name", "filters"});
        if (!options) return raise(vm, options.error());
        Result<std::string> data = bytes_from_value(args[1], "what's saved");
        if (!data) return raise(vm, data.error());
        AskAnswer answer = ask_app(ask::SaveFile{std::move(*data), options->title.value_or("Save"), std::move(options->name),
                                                 std::move(options->filters)});
        if (const auto* failed = std::get_if<answer::Failed>(&answer)) return raise(vm, failed->reason);
        const auto* saved = std::get_if<answer::Data>(&answer);
        if (!saved || !saved->value.as_text()) {
            out = Value::none();
            return true;
        }
        Value path;
        return make_text(vm, *saved->value.as_text(), path) && make_some(vm, std::move(path), out);
    });
}

}  // namespace tavrik::script::api
