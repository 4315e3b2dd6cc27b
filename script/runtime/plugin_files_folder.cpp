// A plugin's files folder on disk. The path rules are checked on the text first; then every
// operation opens the folders of the path one at a time from the files folder's descriptor
// with O_NOFOLLOW and acts on the last name relative to its parent's descriptor, so nothing
// swapped in between the check and the act can lead outside.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <span>
#include <system_error>
#include <utility>

#include "script/runtime/files_folder.h"
#include "shared/ascii_upper.h"
#include "shared/utf8.h"

namespace tavrik::script {

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kMiB = 1'048'576;

std::string q(std::string_view text) { return "“" + std::string(text) + "”"; }
std::string system_text(int error) { return std::system_category().message(error); }

// An open descriptor, closed with its owner.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    explicit operator bool() const { return fd_ >= 0; }

private:
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
};

struct CheckedPath {
    std::vector<std::string> parts;  // empty: the files folder itself
    std::string trimmed;             // the path without its trailing slashes
    fs::path full;
};

bool lstat_of(const fs::path& p, struct stat& st) { return ::lstat(p.c_str(), &st) == 0; }

bool reserved_stem(std::string_view part) {
    std::string stem = ascii_uppercase(part.substr(0, part.find('.')));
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

std::string link_text(std::string_view trimmed) {
    return q(trimmed) + " goes through a link, and a plugin's files are never links";
}

Result<CheckedPath> check_path(const FilesFolder& folder, std::string_view given) {
    if (!folder.root.is_absolute()) return make_error("its files folder isn't known yet");
    auto refuse = [&](std::string rule) { return make_error(q(given) + " isn't a path in its files: " + rule); };
    Result<std::string_view> trimmed = path_rule(given);
    if (!trimmed) return refuse(trimmed.error());
    CheckedPath out;
    out.trimmed = std::string(*trimmed);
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
    if (lstat_of(folder.root, st) && S_ISLNK(st.st_mode))
        return make_error("its files folder is a link, so tavrik won't use it");
    out.full = folder.root;
    for (const std::string& part : out.parts) {
        out.full /= part;
        if (lstat_of(out.full, st) && S_ISLNK(st.st_mode)) return make_error(link_text(out.trimmed));
    }
    return out;
}

// A listing of the folder open at `dir`, on a descriptor of its own.
DIR* list_folder(int dir) {
    Fd copy(::dup(dir));
    if (!copy) return nullptr;
    DIR* listing = ::fdopendir(copy.get());
    if (listing) copy.release();  // the listing closes it
    return listing;
}

// Opening a folder of the path from its parent's descriptor.
enum class Walk : std::uint8_t { Open, Missing, Failed };
struct Opened {
    Walk walk = Walk::Failed;
    Fd fd;
    std::string error;  // for Failed
};

Opened open_root(const FilesFolder& folder, bool create) {
    if (create) {
        std::error_code ec;
        fs::create_directories(folder.root, ec);
        if (ec) return {Walk::Failed, Fd(), ec.message()};
    }
    Fd fd(::open(folder.root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd) return {Walk::Open, std::move(fd), {}};
    const int error = errno;
    if (error == ENOENT) return {Walk::Missing, Fd(), {}};
    if (error == ELOOP) return {Walk::Failed, Fd(), "its files folder is a link, so tavrik won't use it"};
    return {Walk::Failed, Fd(), system_text(error)};
}

// The folder that the first `count` parts name, made on the way when `create` is set. A link
// met on the way fails with the link text, whoever put it there.
Opened open_parts(const FilesFolder& folder, const CheckedPath& path, std::size_t count, bool create) {
    Opened at = open_root(folder, create);
    for (std::size_t i = 0; i < count && at.walk == Walk::Open; ++i) {
        const char* name = path.parts[i].c_str();
        Fd next(::openat(at.fd.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next && errno == ENOENT && create) {
            if (::mkdirat(at.fd.get(), name, 0777) != 0 && errno != EEXIST) return {Walk::Failed, Fd(), system_text(errno)};
            next = Fd(::openat(at.fd.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        }
        if (next) {
            at.fd = std::move(next);
            continue;
        }
        const int error = errno;
        if (error == ENOENT) return {Walk::Missing, Fd(), {}};
        struct stat st {};
        if (error == ELOOP || (::fstatat(at.fd.get(), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)))
            return {Walk::Failed, Fd(), link_text(path.trimmed)};
        return {Walk::Failed, Fd(), system_text(error)};
    }
    return at;
}

Opened open_parent(const FilesFolder& folder, const CheckedPath& path, bool create) {
    return open_parts(folder, path, path.parts.size() - 1, create);
}

bool stat_at(int dir, const std::string& name, struct stat& st) {
    return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

FolderUsage walk_at(int dir) {
    FolderUsage usage;
    DIR* listing = list_folder(dir);
    if (!listing) return usage;
    while (dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (!stat_at(dir, name, st)) continue;
        usage.entries += 1;
        if (S_ISDIR(st.st_mode)) {
            Fd inner(::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!inner) continue;
            FolderUsage below = walk_at(inner.get());
            usage.bytes += below.bytes;
            usage.entries += below.entries;
        } else if (!S_ISLNK(st.st_mode)) {
            usage.bytes += static_cast<std::uint64_t>(st.st_size);
        }
    }
    ::closedir(listing);
    return usage;
}

// Removes the folder `name` in `dir` with everything in it, never following a link.
int remove_tree_at(int dir, const std::string& name) {
    Fd folder(::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) return errno;
    DIR* listing = list_folder(folder.get());
    if (!listing) return errno;
    std::vector<std::pair<std::string, bool>> inside;
    while (dirent* entry = ::readdir(listing)) {
        const std::string inner = entry->d_name;
        if (inner == "." || inner == "..") continue;
        struct stat st {};
        inside.emplace_back(inner, stat_at(folder.get(), inner, st) && S_ISDIR(st.st_mode));
    }
    ::closedir(listing);
    for (const auto& [inner, is_dir] : inside) {
        const int error = is_dir ? remove_tree_at(folder.get(), inner) : (::unlinkat(folder.get(), inner.c_str(), 0) == 0 ? 0 : errno);
        if (error != 0 && error != ENOENT) return error;
    }
    return ::unlinkat(dir, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

}  // namespace

Result<fs::path> check_plugin_path(const FilesFolder& folder, std::string_view path) {
    Result<CheckedPath> checked = check_path(folder, path);
    if (!checked) return std::move(checked).take_error();
    return std::move(checked->full);
}

Result<std::vector<FileEntry>> files_list(FilesFolder& folder, std::string_view path) {
    Result<CheckedPath> checked = check_path(folder, path);
    if (!checked) return std::move(checked).take_error();
    Opened dir = open_parts(folder, *checked, checked->parts.size(), false);
    if (dir.walk == Walk::Missing) return std::vector<FileEntry>();
    if (dir.walk == Walk::Failed) {
        if (dir.error.ends_with("never links") || dir.error.ends_with("won't use it")) return make_error(dir.error);
        return make_error("couldn't list " + q(path) + ": " + dir.error);
    }
    DIR* listing = list_folder(dir.fd.get());
    if (!listing) return make_error("couldn't list " + q(path) + ": " + system_text(errno));
    std::vector<FileEntry> entries;
    while (dirent* entry = ::readdir(listing)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (!stat_at(dir.fd.get(), name, st) || S_ISLNK(st.st_mode) || !is_utf8(name)) continue;
        const bool is_dir = S_ISDIR(st.st_mode);
        entries.push_back({std::move(name), is_dir ? 0 : static_cast<std::uint64_t>(st.st_size), is_dir});
    }
    ::closedir(listing);
    std::stable_sort(entries.begin(), entries.end(), [](const FileEntry& a, const FileEntry& b) {
        if (a.is_dir != b.is_dir) return a.is_dir;
        return a.name < b.name;
    });
    return entries;
}

Result<std::optional<std::string>> files_read(FilesFolder& folder, std::string_view path) {
    Result<CheckedPath> checked = check_path(folder, path);
    if (!checked) return std::move(checked).take_error();
    if (checked->parts.empty()) {
        Opened root = open_root(folder, false);
        if (root.walk == Walk::Missing) return std::optional<std::string>();
        return make_error(q(path) + " is a folder");
    }
    Opened parent = open_parent(folder, *checked, false);
    if (parent.walk == Walk::Missing) return std::optional<std::string>();
    if (parent.walk == Walk::Failed) return make_error(parent.error);
    Fd file(::openat(parent.fd.get(), checked->parts.back().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!file) {
        if (errno == ELOOP) return make_error(link_text(checked->trimmed));
        return std::optional<std::string>();
    }
    struct stat st {};
    if (::fstat(file.get(), &st) != 0) return make_error("couldn't read " + q(path) + ": " + system_text(errno));
    if (S_ISDIR(st.st_mode)) return make_error(q(path) + " is a folder");
    if (static_cast<std::uint64_t>(st.st_size) > folder.max_file_bytes)
        return make_error(q(path) + " is more than " + std::to_string(folder.max_file_bytes / kMiB) + " MB");
    if (!S_ISREG(st.st_mode)) return make_error("couldn't read " + q(path) + ": " + system_text(EINVAL));
    std::string bytes;
    char buffer[65'536];
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return make_error("couldn't read " + q(path) + ": " + system_text(errno));
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > folder.max_file_bytes)
            return make_error(q(path) + " is more than " + std::to_string(folder.max_file_bytes / kMiB) + " MB");
    }
    return std::optional<std::string>(std::move(bytes));
}

Result<bool> files_exists(FilesFolder& folder, std::string_view path) {
    Result<CheckedPath> checked = check_path(folder, path);
    if (!checked) return std::move(checked).take_error();
    if (checked->parts.empty()) return open_root(folder, false).walk == Walk::Open;
    Opened parent = open_parent(folder, *checked, false);
    if (parent.walk != Walk::Open) return false;
    struct stat st {};
    return stat_at(parent.fd.get(), checked->parts.back(), st) && !S_ISLNK(st.st_mode);
}

Result<void> files_write(FilesFolder& folder, std::string_view path, std::string_view bytes, bool append) {
    Result<CheckedPath> checked = check_path(folder, path);
    if (!checked) return std::move(checked).take_error();
    if (checked->parts.empty()) return make_error("a file needs a name");
    const std::string& name = checked->parts.back();

    // What is there now, and how many folders the write makes.
    std::uint64_t old_size = 0;
    bool present = false;
    std::size_t folders_to_make = 0;
    {
        const std::size_t depth = checked->parts.size() - 1;
        std::size_t existing = 0;
        Opened at = open_root(folder, false);
        if (at.walk == Walk::Failed) return make_error(at.error);
        while (at.walk == Walk::Open && existing < depth) {
            Opened next = open_parts(folder, *checked, existing + 1, false);
            if (next.walk == Walk::Failed) return make_error(next.error);
            if (next.walk == Walk::Missing) break;
            at = std::move(next);
            ++existing;
        }
        folders_to_make = at.walk == Walk::Open ? depth - existing : depth;
        struct stat st {};
        if (at.walk == Walk::Open && existing == depth && stat_at(at.fd.get(), name, st)) {
            if (S_ISLNK(st.st_mode)) return make_error(link_text(checked->trimmed));
            if (S_ISDIR(st.st_mode)) return make_error(q(path) + " is a folder");
            present = true;
            old_size = static_cast<std::uint64_t>(st.st_size);
        }
    }
    const std::uint64_t new_size = bytes.size() + (append ? old_size : 0);
    if (new_size > folder.max_file_bytes)
        return make_error("a file holds at most " + std::to_string(folder.max_file_bytes / kMiB) + " MB");
    const FolderUsage used = files_usage(folder);
    const FolderUsage after{used.bytes - std::min(used.bytes, old_size) + new_size,
                            used.entries + folders_to_make + (present ? 0 : 1)};
    if (after.bytes > folder.room_bytes || after.entries > folder.room_entries)
        return make_error("its files would take more than their room (" + std::to_string(folder.room_bytes / kMiB) +
                          " MB, " + std::to_string(folder.room_entries) + " files and folders)");

    Opened parent = open_parent(folder, *checked, true);
    if (parent.walk != Walk::Open) {
        if (parent.error.ends_with("never links") || parent.error.ends_with("won't use it")) return make_error(parent.error);
        return make_error("couldn't make a folder for " + q(path) + ": " + parent.error);
    }
    const int dir = parent.fd.get();
    auto failed = [&](int error) { return make_error("couldn't write " + q(path) + ": " + system_text(error)); };
    if (append) {
        Fd file(::openat(dir, name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!file) return errno == ELOOP ? make_error(link_text(checked->trimmed)) : failed(errno);
        if (!write_all(file.get(), bytes)) return failed(errno);
    } else {
        // A temporary file beside it, flushed, then renamed over it.
        std::string temp;
        Fd file;
        for (int attempt = 0; attempt < 100 && !file; ++attempt) {
            temp = "." + name.substr(0, 200) + ".tavrik-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
            file = Fd(::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
            if (!file && errno != EEXIST) return failed(errno);
        }
        if (!file) return failed(EEXIST);
        if (!write_all(file.get(), bytes) || ::fsync(file.get()) != 0) {
            const int error = errno;
            ::unlinkat(dir, temp.c_str(), 0);
            return failed(error);
        }
        if (::renameat(dir, temp.c_str(), dir, name.c_str()) != 0) {
            const int error = errno;
            ::unlinkat(dir, temp.c_str(), 0);
            return failed(error);
        }
    }
    folder.usage = after;
    return {};
}

Result<void> files_remove(FilesFolder& folder, std::string_view path) {
    Result<CheckedPath> checked = check_path(folder, path);
    if (!checked) return std::move(checked).take_error();
    if (checked->parts.empty()) return make_error("its files folder itself can't be removed; remove what's in it");
    Opened parent = open_parent(folder, *checked, false);
    if (parent.walk == Walk::Missing) return {};
    if (parent.walk == Walk::Failed) return make_error(parent.error);
    const std::string& name = checked->parts.back();
    struct stat st {};
    if (!stat_at(parent.fd.get(), name, st)) return {};
    folder.usage.reset();
    const int error = S_ISDIR(st.st_mode) ? remove_tree_at(parent.fd.get(), name)
                                          : (::unlinkat(parent.fd.get(), name.c_str(), 0) == 0 ? 0 : errno);
    if (error != 0) return make_error("couldn't remove " + q(path) + ": " + system_text(error));
    return {};
}

Result<void> files_move(FilesFolder& folder, std::string_view from, std::string_view to) {
    Result<CheckedPath> source = check_path(folder, from);
    if (!source) return std::move(source).take_error();
    Result<CheckedPath> target = check_path(folder, to);
    if (!target) return std::move(target).take_error();
    if (source->parts.empty() || target->parts.empty()) return make_error("its files folder itself can't be moved");
    Opened source_parent = open_parent(folder, *source, false);
    if (source_parent.walk == Walk::Failed) return make_error(source_parent.error);
    struct stat st {};
    if (source_parent.walk == Walk::Missing || !stat_at(source_parent.fd.get(), source->parts.back(), st))
        return make_error("there's no " + q(from));
    const bool inside = target->parts.size() > source->parts.size() &&
                        std::equal(source->parts.begin(), source->parts.end(), target->parts.begin());
    {
        // Inside a file ("a" to "a/b") the walk to the target fails on "a": nothing is there,
        // and the answer is that it can't go inside itself, not the walk's "Not a directory".
        Opened target_parent = open_parent(folder, *target, false);
        if (target_parent.walk == Walk::Failed && !inside) return make_error(target_parent.error);
        if (target_parent.walk == Walk::Open && stat_at(target_parent.fd.get(), target->parts.back(), st))
            return make_error("there's a " + q(to) + " already");
    }
    if (inside) return make_error(q(from) + " can't go inside itself");
    Opened target_parent = open_parent(folder, *target, true);
    if (target_parent.walk != Walk::Open) return make_error(target_parent.error);
    folder.usage.reset();
    if (::renameat(source_parent.fd.get(), source->parts.back().c_str(), target_parent.fd.get(),
                   target->parts.back().c_str()) != 0)
        return make_error("couldn't move " + q(from) + ": " + system_text(errno));
    return {};
}

FolderUsage files_usage(FilesFolder& folder) {
    if (folder.usage) return *folder.usage;
    if (!folder.root.is_absolute()) return {};
    Opened root = open_root(folder, false);
    folder.usage = root.walk == Walk::Open ? walk_at(root.fd.get()) : FolderUsage{};
    return *folder.usage;
}

Result<fs::path> files_open_path(FilesFolder& folder, std::string_view path) {
    Result<CheckedPath> checked = check_path(folder, path);
    if (!checked) return std::move(checked).take_error();
    const std::string missing = "there's no " + q(path) + " in its files";
    if (checked->parts.empty())
        return open_root(folder, false).walk == Walk::Open ? make_error(q(path) + " is a folder") : make_error(missing);
    Opened parent = open_parent(folder, *checked, false);
    if (parent.walk == Walk::Missing) return make_error(missing);
    if (parent.walk == Walk::Failed) return make_error(parent.error);
    const std::string& name = checked->parts.back();
    struct stat st {};
    if (!stat_at(parent.fd.get(), name, st)) return make_error(missing);
    if (S_ISLNK(st.st_mode)) return make_error(link_text(checked->trimmed));
    if (S_ISDIR(st.st_mode)) return make_error(q(path) + " is a folder");
    const std::size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos || dot == 0 ? "" : ascii_uppercase(name.substr(dot + 1));
    if (!S_ISREG(st.st_mode) || (extension != "MD" && extension != "MARKDOWN" && extension != "TXT"))
        return make_error(q(path) + " isn't a note's kind of file (.md, .markdown or .txt), so a tab can't show it");
    return std::move(checked->full);
}

}  // namespace tavrik::script
