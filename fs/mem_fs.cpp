#include "fs/mem_fs.h"

#include <sstream>

#include "fs/vault_path.h"

namespace tavrik {
namespace {

FsError nothing_at(std::string_view path) {
    return fs_error(FsErrorKind::not_found, "there's nothing at " + std::string(path));
}

FsError taken(std::string_view path) {
    return fs_error(FsErrorKind::already_exists, std::string(path) + " is taken");
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

}  // namespace

MemFs::MemFs(std::filesystem::path root) : root_(std::move(root)) {}

std::unique_ptr<MemFs> MemFs::from_body(std::filesystem::path root, const VaultBody& body) {
    auto fs = std::make_unique<MemFs>(std::move(root));
    FsTime now = std::chrono::system_clock::now();
    for (const auto& file : body.files) put_file(fs->state_, file.path, file.content, now);
    for (const auto& folder : body.folders) fs->state_.folders.insert(folder);
    return fs;
}

std::unique_ptr<MemFs> MemFs::empty() { return std::make_unique<MemFs>("/in-memory"); }

bool MemFs::has_folder(const State& state, std::string_view path) {
    std::string prefix = std::string(path) + "/";
    auto f = state.folders.lower_bound(path);
    if (f != state.folders.end() && *f == path) return true;
    // Paths beginning with prefix sort at or after it.
    auto g = state.folders.lower_bound(prefix);
    if (g != state.folders.end() && starts_with(*g, prefix)) return true;
    auto h = state.files.lower_bound(prefix);
    return h != state.files.end() && starts_with(h->first, prefix);
}

void MemFs::add_parent_folders(State& state, std::string_view path) {
    for (std::size_t slash = path.find('/'); slash != std::string_view::npos;
         slash = path.find('/', slash + 1)) {
        state.folders.emplace(path.substr(0, slash));
    }
}

void MemFs::put_file(State& state, std::string_view path, std::string content, FsTime time) {
    add_parent_folders(state, path);
    std::string key(path);
    state.times.insert_or_assign(key, time);
    state.files.insert_or_assign(std::move(key), std::move(content));
}

FsResult<VaultBody> MemFs::snapshot() const {
    return with_read([](const State& s) -> FsResult<VaultBody> {
        VaultBody body;
        body.files.reserve(s.files.size());
        for (const auto& [path, content] : s.files) body.files.push_back({path, content});
        body.folders.assign(s.folders.begin(), s.folders.end());
        return body;
    });
}

FsResult<std::unique_ptr<std::istream>> MemFs::open_read(std::string_view path) {
    auto bytes = read(path);
    if (!bytes) return std::move(bytes).take_fs_error();
    return std::unique_ptr<std::istream>(std::make_unique<std::istringstream>(std::move(*bytes)));
}

FsResult<std::string> MemFs::read(std::string_view path) {
    if (auto bad = check_fs_path(path); !bad) return std::move(bad).take_fs_error();
    return with_read([&](const State& s) -> FsResult<std::string> {
        auto it = s.files.find(path);
        if (it == s.files.end()) return nothing_at(path);
        return it->second;
    });
}

FsResult<void> MemFs::write(std::string_view path, std::string_view bytes) {
    if (auto bad = check_fs_path(path); !bad) return bad;
    return with_write([&](State& s) -> FsResult<void> {
        put_file(s, path, std::string(bytes), std::chrono::system_clock::now());
        return {};
    });
}

FsResult<void> MemFs::create_new(std::string_view path, std::string_view bytes) {
    if (auto bad = check_fs_path(path); !bad) return bad;
    return with_write([&](State& s) -> FsResult<void> {
        if (s.files.contains(path) || has_folder(s, path)) return taken(path);
        put_file(s, path, std::string(bytes), std::chrono::system_clock::now());
        return {};
    });
}

FsResult<void> MemFs::append(std::string_view path, std::string_view bytes) {
    if (auto bad = check_fs_path(path); !bad) return bad;
    return with_write([&](State& s) -> FsResult<void> {
        add_parent_folders(s, path);
        auto it = s.files.find(path);
        if (it == s.files.end()) it = s.files.emplace(std::string(path), std::string()).first;
        it->second.append(bytes);
        s.times.insert_or_assign(it->first, std::chrono::system_clock::now());
        return {};
    });
}

FsResult<std::vector<ListEntry>> MemFs::list(std::optional<std::string_view> folder) {
    if (folder) {
        if (auto bad = check_fs_path(*folder); !bad) return std::move(bad).take_fs_error();
    }
    return with_read([&](const State& s) -> FsResult<std::vector<ListEntry>> {
        std::string prefix;
        if (folder) {
            if (!has_folder(s, *folder)) return nothing_at(*folder);
            prefix = std::string(*folder) + "/";
        }
        std::map<std::string, bool, std::less<>> children;  // name -> is folder
        auto visit = [&](std::string_view path, bool is_folder_set) {
            if (!starts_with(path, prefix)) return;
            std::string_view rest = path.substr(prefix.size());
            if (rest.empty()) return;
            std::size_t slash = rest.find('/');
            if (slash != std::string_view::npos) {
                children.insert_or_assign(std::string(rest.substr(0, slash)), true);
            } else {
                children.emplace(std::string(rest), is_folder_set);
            }
        };
        for (auto it = s.files.lower_bound(prefix); it != s.files.end() && starts_with(it->first, prefix); ++it)
            visit(it->first, false);
        for (auto it = s.folders.lower_bound(prefix); it != s.folders.end() && starts_with(*it, prefix); ++it)
            visit(*it, true);
        std::vector<ListEntry> out;
        out.reserve(children.size());
        for (auto& [name, is_dir] : children) out.push_back({name, is_dir, false});
        return out;
    });
}

FsResult<FsMeta> MemFs::metadata(std::string_view path) {
    if (auto bad = check_fs_path(path); !bad) return std::move(bad).take_fs_error();
    return with_read([&](const State& s) -> FsResult<FsMeta> {
        FsMeta meta;
        if (auto it = s.files.find(path); it != s.files.end()) {
            meta.len = it->second.size();
            if (auto t = s.times.find(path); t != s.times.end()) {
                meta.modified = t->second;
                meta.created = t->second;
            }
            meta.offline = s.offline.contains(path);
            return meta;
        }
        if (has_folder(s, path)) {
            meta.is_dir = true;
            return meta;
        }
        return nothing_at(path);
    });
}

bool MemFs::exists(std::string_view path) { return metadata(path).ok(); }

FsResult<void> MemFs::create_dir(std::string_view path) {
    if (auto bad = check_fs_path(path); !bad) return bad;
    return with_write([&](State& s) -> FsResult<void> {
        if (s.files.contains(path) || has_folder(s, path)) return taken(path);
        s.folders.emplace(path);
        return {};
    });
}

FsResult<void> MemFs::create_dir_all(std::string_view path) {
    if (auto bad = check_fs_path(path); !bad) return bad;
    return with_write([&](State& s) -> FsResult<void> {
        s.folders.emplace(path);
        return {};
    });
}

FsResult<void> MemFs::rename(std::string_view from, std::string_view to) {
    if (auto bad = check_fs_path(from); !bad) return bad;
    if (auto bad = check_fs_path(to); !bad) return bad;
    return with_write([&](State& s) { return move_entry(s, from, to); });
}

FsResult<void> MemFs::rename_new(std::string_view from, std::string_view to) {
    if (auto bad = check_fs_path(from); !bad) return bad;
    if (auto bad = check_fs_path(to); !bad) return bad;
    return with_write([&](State& s) -> FsResult<void> {
        if (s.files.contains(to) || has_folder(s, to)) return taken(to);
        return move_entry(s, from, to);
    });
}

FsResult<void> MemFs::move_entry(State& s, std::string_view from, std::string_view to) {
    {
        FsTime now = std::chrono::system_clock::now();
        if (auto it = s.files.find(from); it != s.files.end()) {
            std::string content = std::move(it->second);
            s.files.erase(it);
            FsTime time = now;
            if (auto t = s.times.find(from); t != s.times.end()) {
                time = t->second;
                s.times.erase(t);
            }
            bool offline = s.offline.erase(std::string(from)) > 0;
            put_file(s, to, std::move(content), time);
            if (offline) s.offline.emplace(to);
            return {};
        }
        if (!has_folder(s, from)) return nothing_at(from);
        std::string prefix = std::string(from) + "/";
        auto moved = [&](std::string_view path) {
            return std::string(to) + "/" + std::string(path.substr(prefix.size()));
        };
        // Collected before anything moves, so a target inside from moves exactly once.
        std::vector<std::string> file_paths;
        for (auto it = s.files.lower_bound(prefix); it != s.files.end() && starts_with(it->first, prefix); ++it)
            file_paths.push_back(it->first);
        std::vector<std::string> folder_paths;
        for (auto it = s.folders.lower_bound(from); it != s.folders.end(); ++it) {
            if (*it == from || starts_with(*it, prefix)) folder_paths.push_back(*it);
            else if (!starts_with(*it, from)) break;
        }
        std::vector<std::tuple<std::string, std::string, FsTime, bool>> taken_files;
        for (const auto& path : file_paths) {
            auto it = s.files.find(path);
            FsTime time = now;
            if (auto t = s.times.find(path); t != s.times.end()) {
                time = t->second;
                s.times.erase(t);
            }
            bool offline = s.offline.erase(path) > 0;
            taken_files.emplace_back(moved(path), std::move(it->second), time, offline);
            s.files.erase(it);
        }
        for (auto& [path, content, time, offline] : taken_files) {
            s.times.insert_or_assign(path, time);
            if (offline) s.offline.insert(path);
            s.files.insert_or_assign(std::move(path), std::move(content));
        }
        for (const auto& path : folder_paths) s.folders.erase(path);
        for (const auto& path : folder_paths) s.folders.insert(path == from ? std::string(to) : moved(path));
        return {};
    }
}

FsResult<void> MemFs::remove(std::string_view path) {
    if (auto bad = check_fs_path(path); !bad) return bad;
    return with_write([&](State& s) -> FsResult<void> {
        if (auto it = s.files.find(path); it != s.files.end()) {
            s.files.erase(it);
            s.times.erase(std::string(path));
            s.offline.erase(std::string(path));
            return {};
        }
        if (!has_folder(s, path)) return nothing_at(path);
        std::string prefix = std::string(path) + "/";
        for (auto it = s.files.lower_bound(prefix); it != s.files.end() && starts_with(it->first, prefix);) {
            s.times.erase(it->first);
            s.offline.erase(it->first);
            it = s.files.erase(it);
        }
        for (auto it = s.folders.lower_bound(path); it != s.folders.end();) {
            if (*it == path || starts_with(*it, prefix)) it = s.folders.erase(it);
            else if (starts_with(*it, path)) ++it;
            else break;
        }
        return {};
    });
}

}  // namespace tavrik
