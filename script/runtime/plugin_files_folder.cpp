// A plugin's files folder on disk: every path checked part by part and never through a link,
// the room counted once and then kept by writes, a whole write made atomic.

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "fs/disk_fs.h"
#include "script/runtime/script_services.h"
#include "shared/ascii_upper.h"
#include "shared/utf8.h"

namespace tavrik::script {

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kMiB = 1'048'576;

std::string q(std::string_view text) { return "“" + std::string(text) + "”"; }

struct CheckedPath {
    std::vector<std::string> parts;  // empty: the files folder itself
    fs::path full;
};

bool lstat_of(const fs::path& p, struct stat& st) { return ::lstat(p.c_str(), &st) == 0; }

bool reserved_stem(std::string_view part) {
    std::string stem = upper_ascii(part.substr(0, part.find('.')));
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '0' && stem[3] <= '9';
}

Result<std::string_view> path_rule(std::string_view path) {
    if (path.starts_with('/')) return make_error("paths start inside its folder, without a /");
    for (std::size_t i = 0; i < path.size();) {
        char32_t c = next_utf8(path, i);
        if (c == '\\' || c == ':' || c < 32 || (c >= 127 && c <= 159))
            return make_error("it has a \\, a : or a control character");
    }
    while (path.ends_with('/')) path.remove_suffix(1);
    if (path.size() > 512) return make_error("it's longer than 512 bytes");
    return path;
}

Result<CheckedPath> check_plugin_path(const PluginFiles& files, std::string_view given) {
    if (!files.files_folder.is_absolute()) return make_error("its files folder isn't known yet");
    auto refuse = [&](std::string rule) { return make_error(q(given) + " isn't a path in its files: " + rule); };
    Result<std::string_view> trimmed = path_rule(given);
    if (!trimmed) return refuse(trimmed.error());
    CheckedPath out;
    if (!trimmed->empty()) {
        std::string_view rest = *trimmed;
        for (;;) {
            std::size_t slash = rest.find('/');
            out.parts.emplace_back(rest.substr(0, slash));
            if (slash == std::string_view::npos) break;
            rest.remove_prefix(slash + 1);
        }
    }
    if (out.parts.size() > 16) return refuse("it's more than 16 folders deep");
    for (const std::string& part : out.parts) {
        if (part.empty() || part == "." || part == "..") return refuse("a part of it is empty, . or ..");
        if (part.size() >= 256 || part.ends_with(' ') || part.ends_with('.') || reserved_stem(part))
            return refuse("a name in it is too long, ends in a dot or a space, or is one the system keeps");
    }
    struct stat st {};
    if (lstat_of(files.files_folder, st) && S_ISLNK(st.st_mode))
        return make_error("its files folder is a link, so tavrik won't use it");
    out.full = files.files_folder;
    for (const std::string& part : out.parts) {
        out.full /= part;
        if (lstat_of(out.full, st) && S_ISLNK(st.st_mode))
            return make_error(q(given) + " goes through a link, and a plugin's files are never links");
    }
    return out;
}

std::string system_text(const std::error_code& ec) { return ec.message(); }

FolderUsage walk(const fs::path& folder) {
    FolderUsage usage;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        struct stat st {};
        if (!lstat_of(it->path(), st)) continue;
        usage.entries += 1;
        if (S_ISDIR(st.st_mode)) {
            FolderUsage inner = walk(it->path());
            usage.bytes += inner.bytes;
            usage.entries += inner.entries;
        } else {
            usage.bytes += static_cast<std::uint64_t>(st.st_size);
        }
    }
    return usage;
}

class DiskFilesFolder final : public FilesFolder {
public:
    Result<std::optional<std::string>> read(PluginFiles& files, std::string_view path) override {
        Result<CheckedPath> checked = check_plugin_path(files, path);
        if (!checked) return std::move(checked).take_error();
        struct stat st {};
        if (::stat(checked->full.c_str(), &st) != 0) return std::optional<std::string>();
        if (S_ISDIR(st.st_mode)) return make_error(q(path) + " is a folder");
        if (static_cast<std::uint64_t>(st.st_size) > files.max_file_bytes)
            return make_error(q(path) + " is more than " + std::to_string(files.max_file_bytes / kMiB) + " MB");
        FsResult<std::string> bytes = read_disk_file(checked->full, files.max_file_bytes);
        if (!bytes) return make_error("couldn't read " + q(path) + ": " + bytes.error());
        return std::optional<std::string>(std::move(*bytes));
    }

    Result<std::vector<FolderEntry>> list(PluginFiles& files, std::string_view path) override {
        Result<CheckedPath> checked = check_plugin_path(files, path);
        if (!checked) return std::move(checked).take_error();
        std::error_code ec;
        fs::directory_iterator it(checked->full, ec), end;
        if (ec) {
            struct stat st {};
            if (!lstat_of(checked->full, st)) return std::vector<FolderEntry>();
            return make_error("couldn't list " + q(path) + ": " + system_text(ec));
        }
        std::vector<FolderEntry> entries;
        for (; !ec && it != end; it.increment(ec)) {
            struct stat st {};
            std::string name = it->path().filename().string();
            if (!lstat_of(it->path(), st) || S_ISLNK(st.st_mode) || !is_utf8(name)) continue;
            bool folder = S_ISDIR(st.st_mode);
            entries.push_back({std::move(name), folder, folder ? 0 : static_cast<std::uint64_t>(st.st_size)});
        }
        std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
            if (a.folder != b.folder) return a.folder;
            return a.name < b.name;
        });
        return entries;
    }

    Result<bool> exists(PluginFiles& files, std::string_view path) override {
        Result<CheckedPath> checked = check_plugin_path(files, path);
        if (!checked) return std::move(checked).take_error();
        struct stat st {};
        return ::stat(checked->full.c_str(), &st) == 0;
    }

    Result<void> remove(PluginFiles& files, std::string_view path) override {
        Result<CheckedPath> checked = check_plugin_path(files, path);
        if (!checked) return std::move(checked).take_error();
        if (checked->parts.empty()) return make_error("its files folder itself can't be removed; remove what's in it");
        struct stat st {};
        if (!lstat_of(checked->full, st)) return {};
        files.usage.reset();
        std::error_code ec;
        if (S_ISDIR(st.st_mode)) fs::remove_all(checked->full, ec);
        else fs::remove(checked->full, ec);
        if (ec) return make_error("couldn't remove " + q(path) + ": " + system_text(ec));
        return {};
    }

    Result<void> rename(PluginFiles& files, std::string_view from, std::string_view to) override {
        Result<CheckedPath> source = check_plugin_path(files, from);
        if (!source) return std::move(source).take_error();
        Result<CheckedPath> target = check_plugin_path(files, to);
        if (!target) return std::move(target).take_error();
        if (source->parts.empty() || target->parts.empty()) return make_error("its files folder itself can't be moved");
        struct stat st {};
        if (!lstat_of(source->full, st)) return make_error("there's no " + q(from));
        if (lstat_of(target->full, st)) return make_error("there's a " + q(to) + " already");
        if (target->parts.size() > source->parts.size() &&
            std::equal(source->parts.begin(), source->parts.end(), target->parts.begin()))
            return make_error(q(from) + " can't go inside itself");
        std::error_code ec;
        fs::create_directories(target->full.parent_path(), ec);
        if (ec) return make_error(system_text(ec));
        files.usage.reset();
        fs::rename(source->full, target->full, ec);
        if (ec) return make_error("couldn't move " + q(from) + ": " + system_text(ec));
        return {};
    }

    Result<void> write(PluginFiles& files, std::string_view path, std::string_view data, bool append) override {
        Result<CheckedPath> checked = check_plugin_path(files, path);
        if (!checked) return std::move(checked).take_error();
        if (checked->parts.empty()) return make_error("a file needs a name");
        struct stat st {};
        const bool present = ::stat(checked->full.c_str(), &st) == 0;
        if (present && S_ISDIR(st.st_mode)) return make_error(q(path) + " is a folder");
        const std::uint64_t old_size = present ? static_cast<std::uint64_t>(st.st_size) : 0;
        const std::uint64_t new_size = data.size() + (append ? old_size : 0);
        if (new_size > files.max_file_bytes)
            return make_error("a file holds at most " + std::to_string(files.max_file_bytes / kMiB) + " MB");
        FolderUsage used = usage(files);
        std::uint64_t new_entries = used.entries + (present ? 0 : 1);
        fs::path folder = files.files_folder;
        for (std::size_t i = 0; i + 1 < checked->parts.size(); ++i) {
            folder /= checked->parts[i];
            if (!lstat_of(folder, st)) new_entries += 1;
        }
        FolderUsage after{used.bytes - std::min(used.bytes, old_size) + new_size, new_entries};
        if (after.bytes > files.max_bytes || after.entries > files.max_entries)
            return make_error("its files would take more than their room (" + std::to_string(files.max_bytes / kMiB) +
                              " MB, " + std::to_string(files.max_entries) + " files and folders)");
        std::error_code ec;
        fs::create_directories(checked->full.parent_path(), ec);
        if (ec) return make_error("couldn't make a folder for " + q(path) + ": " + system_text(ec));
        FsResult<void> written = append ? append_disk_file(checked->full, data) : atomic_write(checked->full, data);
        if (!written) return make_error("couldn't write " + q(path) + ": " + written.error());
        files.usage = after;
        return {};
    }

    Result<fs::path> resolve(PluginFiles& files, std::string_view path) override {
        Result<CheckedPath> checked = check_plugin_path(files, path);
        if (!checked) return std::move(checked).take_error();
        return checked->full;
    }

    FolderUsage usage(PluginFiles& files) override {
        if (!files.files_folder.is_absolute()) return {};
        if (!files.usage) files.usage = walk(files.files_folder);
        return *files.usage;
    }
};

}  // namespace

std::shared_ptr<FilesFolder> disk_files_folder() { return std::make_shared<DiskFilesFolder>(); }

}  // namespace tavrik::script
