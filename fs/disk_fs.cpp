#include "fs/disk_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <linux/openat2.h>
#include <sys/syscall.h>

#include <ext/stdio_filebuf.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "fs/atomic_write.h"
#include "fs/disk_file.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

FsTime to_time(const struct statx_timestamp& ts) {
    return FsTime(std::chrono::duration_cast<FsTime::duration>(std::chrono::seconds(ts.tv_sec) +
                                                               std::chrono::nanoseconds(ts.tv_nsec)));
}

FsMeta meta_of(const struct statx& sx) {
    FsMeta meta;
    meta.len = sx.stx_size;
    meta.modified = to_time(sx.stx_mtime);
    // Not every file system keeps a birth time; the last write stands in for it.
    meta.created = (sx.stx_mask & STATX_BTIME) ? to_time(sx.stx_btime) : *meta.modified;
    meta.offline = false;
    meta.is_dir = S_ISDIR(sx.stx_mode);
    return meta;
}

bool is_folder(const stdfs::path& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FsError root_gone(const stdfs::path& root) {
    return fs_error(FsErrorKind::not_found, "the folder " + curly_quoted(root.string()) + " is gone");
}

FsResult<void> make_folders(const stdfs::path& folder) {
    std::error_code ec;
    stdfs::create_directories(folder, ec);
    if (ec) return fs_system_error(ec, folder.string());
    return {};
}

bool in_state_folder(std::string_view path) {
    return path == kStateFolder ||
           (path.starts_with(kStateFolder) && path.size() > kStateFolder.size() &&
            path[kStateFolder.size()] == '/');
}

// The checks of check_confined, a link as the last component allowed when asked; the path's
// components below the root when they pass.
FsResult<std::vector<stdfs::path>> confined_parts(const stdfs::path& root, const stdfs::path& path,
                                                  bool last_may_be_link) {
    auto it = path.begin();
    for (const auto& part : root) {
        if (part.empty()) continue;
        if (it == path.end() || *it != part)
            return fs_other(path.string() + " isn't inside " + root.string());
        ++it;
    }
    std::vector<stdfs::path> rest;
    for (; it != path.end(); ++it)
        if (!it->empty()) rest.push_back(*it);
    stdfs::path acc = root;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const auto& part = rest[i];
        if (part == "." || part == ".." || part.has_root_directory() || part.has_root_name() ||
            has_control_character(part.native()))
            return fs_other(path.string() + " isn't a plain path");
        acc /= part;
        struct stat st;
        if (::lstat(acc.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
            !(last_may_be_link && i + 1 == rest.size()))
            return fs_other(acc.string() + " is a link");
    }
    return rest;
}

FsResult<void> confine(const stdfs::path& root, const stdfs::path& path, bool last_may_be_link) {
    auto parts = confined_parts(root, path, last_may_be_link);
    if (!parts) return std::move(parts).take_fs_error();
    return {};
}

// Whether a disk path, links and all, stays below the root once resolved. A path that does
// not exist yet is judged by the folders that do.
bool resolves_inside(const stdfs::path& root, const stdfs::path& path) {
    std::error_code ec;
    stdfs::path real_root = stdfs::weakly_canonical(root, ec);
    if (ec) return false;
    stdfs::path real = stdfs::weakly_canonical(path, ec);
    if (ec) return false;
    auto r = real_root.begin();
    auto p = real.begin();
    for (; r != real_root.end(); ++r, ++p) {
        if (r->empty()) continue;
        if (p == real.end() || *p != *r) return false;
    }
    return true;
}

FsError outside_error(const stdfs::path& path) {
    return fs_error(FsErrorKind::permission_denied, curly_quoted(path.string()) + " leads out of the vault");
}

// openat2 beneath `dir`. A ".." on the way fails with EAGAIN when anything on the system was
// renamed or mounted meanwhile, which says nothing of the path: it is asked again.
long openat2_call(int dir, const char* path, std::uint64_t flags, std::uint64_t resolve) {
    struct open_how how {};
    how.flags = flags;
    how.resolve = resolve;
    long fd = -1;
    for (int tries = 0; tries < 64; ++tries) {
        fd = ::syscall(SYS_openat2, dir, path, &how, sizeof how);
        if (fd >= 0 || errno != EAGAIN) break;
    }
    return fd;
}

// Opens a file below root for reading without blocking on a pipe or a device. Links are
// followed only while they stay below root: openat2's RESOLVE_BENEATH answers at once for
// relative links; an absolute link, or a kernel without openat2, is judged by the resolved path.
// `dir` is the root opened with O_PATH.
// `disk_of()` gives the file's disk path, made only when the fallback needs it.
template <typename DiskOf>
int open_beneath_at_lazily(int dir, const stdfs::path& root, std::string_view path, const DiskOf& disk_of) {
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    std::string_view relative = path;
    while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
    // The name is put together on the stack unless it is long: a read of many notes makes one each.
    char short_name[256];
    std::string long_name;
    const char* name = ".";
    if (relative.size() >= sizeof short_name) {
        long_name.assign(relative);
        name = long_name.c_str();
    } else if (!relative.empty()) {
        std::memcpy(short_name, relative.data(), relative.size());
        short_name[relative.size()] = '\0';
        name = short_name;
    }
    long fd = openat2_call(dir, name, kFlags, RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS);
    if (fd >= 0) return static_cast<int>(fd);
    const int saved = errno;
    if (saved != ENOSYS && saved != EPERM && saved != EXDEV) {
        errno = saved;
        return -1;
    }
    const stdfs::path disk = disk_of();
    if (!resolves_inside(root, disk)) {
        errno = EXDEV;
        return -1;
    }
    return ::open(disk.c_str(), kFlags);
}

int open_beneath_at(int dir, const stdfs::path& root, std::string_view path, const stdfs::path& disk) {
    return open_beneath_at_lazily(dir, root, path, [&]() -> const stdfs::path& { return disk; });
}

int open_root_path(const stdfs::path& root) { return ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }

int open_beneath(const stdfs::path& root, std::string_view path, const stdfs::path& disk) {
    const int dir = open_root_path(root);
    if (dir < 0) return -1;
    const int fd = open_beneath_at(dir, root, path, disk);
    const int saved = errno;
    ::close(dir);
    errno = saved;
    return fd;
}

// Closes its descriptor when it goes.
struct OwnedFd {
    int fd = -1;
    explicit OwnedFd(int f = -1) : fd(f) {}
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    OwnedFd(OwnedFd&& o) noexcept : fd(std::exchange(o.fd, -1)) {}
    OwnedFd& operator=(OwnedFd&& o) noexcept {
        if (this != &o) {
            if (fd >= 0) ::close(fd);
            fd = std::exchange(o.fd, -1);
        }
        return *this;
    }
    ~OwnedFd() {
        if (fd >= 0) ::close(fd);
    }
    bool ok() const { return fd >= 0; }
};

// Opens a vault path ("" for the root) with flags (O_PATH and the like), every folder on the
// way and a link at the end followed only while it stays beneath root. -1 with errno: EXDEV
// for a path that leads out. openat2's RESOLVE_BENEATH judges relative links at once; an
// absolute link is judged by the resolved path, then opened along that path with no link.
int open_path_beneath(const stdfs::path& root, std::string_view path, int flags) {
    OwnedFd dir(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!dir.ok()) return -1;
    const std::string relative = path.empty() ? std::string(".") : std::string(path);
    const auto open_flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    long fd = openat2_call(dir.fd, relative.c_str(), open_flags, RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS);
    if (fd >= 0) return static_cast<int>(fd);
    const int saved = errno;
    if (saved != EXDEV && saved != ENOSYS && saved != EPERM) {
        errno = saved;
        return -1;
    }
    std::error_code ec;
    const stdfs::path real_root = stdfs::canonical(root, ec);
    if (ec) {
        errno = saved;
        return -1;
    }
    const stdfs::path real = stdfs::canonical(root / relative, ec);
    if (ec) {
        errno = ec.value() ? ec.value() : ENOENT;
        return -1;
    }
    auto r = real_root.begin();
    auto p = real.begin();
    for (; r != real_root.end(); ++r, ++p) {
        if (r->empty()) continue;
        if (p == real.end() || *p != *r) {
            errno = EXDEV;
            return -1;
        }
    }
    if (saved == ENOSYS) return ::open(real.c_str(), flags | O_CLOEXEC);
    stdfs::path rest;
    for (; p != real.end(); ++p) rest /= *p;
    const std::string inner = rest.empty() ? std::string(".") : rest.string();
    OwnedFd real_dir(::open(real_root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!real_dir.ok()) return -1;
    fd = openat2_call(real_dir.fd, inner.c_str(), open_flags, RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS);
    return static_cast<int>(fd);
}

// A vault path split into its folder and last name.
std::pair<std::string_view, std::string> split_last(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return {std::string_view(), std::string(path)};
    return {path.substr(0, slash), std::string(path.substr(slash + 1))};
}

// The folder of a vault path resolved beneath root (or plainly, where outside links are
// followed), and the name in it; the error names the disk path.
struct FolderAndName {
    OwnedFd folder;
    std::string name;
};

FsResult<FolderAndName> folder_beneath(const stdfs::path& root, std::string_view path, bool follow_outside) {
    auto [folder, name] = split_last(path);
    const int flags = O_PATH | O_DIRECTORY;
    int fd = follow_outside ? ::open((folder.empty() ? root : disk_path_of(root, folder)).c_str(), flags | O_CLOEXEC)
                            : open_path_beneath(root, folder, flags);
    if (fd < 0) {
        const auto disk = folder.empty() ? root : disk_path_of(root, folder);
        if (errno == EXDEV) return outside_error(disk_path_of(root, path));
        return disk_errno_error(disk);
    }
    return FolderAndName{OwnedFd(fd), std::move(name)};
}

// Removes a folder and everything in it, by descriptors: a link inside is removed as a link,
// never entered.
int remove_tree_at(int parent, const std::string& name) {
    OwnedFd fd(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.ok()) return errno;
    DIR* d = ::fdopendir(fd.fd);
    if (!d) return errno;
    fd.fd = -1;  // the stream owns it now
    std::vector<std::pair<std::string, bool>> entries;
    while (dirent* entry = ::readdir(d)) {
        std::string_view n = entry->d_name;
        if (n == "." || n == "..") continue;
        bool is_dir = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            is_dir = ::fstatat(::dirfd(d), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        entries.emplace_back(std::string(n), is_dir);
    }
    int failure = 0;
    for (const auto& [n, is_dir] : entries) {
        const int err = is_dir ? remove_tree_at(::dirfd(d), n)
                               : (::unlinkat(::dirfd(d), n.c_str(), 0) == 0 ? 0 : errno);
        if (err != 0 && err != ENOENT && failure == 0) failure = err;
    }
    ::closedir(d);
    if (failure != 0) return failure;
    if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0) return errno;
    return 0;
}

// A stream that owns the descriptor it reads.
class DescriptorStream final : public std::istream {
public:
    explicit DescriptorStream(int fd) : std::istream(nullptr), buf_(fd, std::ios::in | std::ios::binary) {
        rdbuf(&buf_);
    }

private:
    __gnu_cxx::stdio_filebuf<char> buf_;
};

}  // namespace

std::optional<WatchSpec> DiskFs::watch_spec() const { return WatchSpec{root_, std::nullopt, true}; }

std::optional<std::filesystem::path> DiskFs::disk_path(std::string_view path) {
    if (!check_fs_path(path)) return std::nullopt;
    return disk_path_of(root_, path);
}

namespace {

// The metadata of a file opened for reading, and its bytes into `bytes`; closes fd.
// `disk_of()` gives the file's disk path, made only for an error.
template <typename DiskOf>
FsResult<FsMeta> read_open_with_meta(int fd, const DiskOf& disk_of, std::string& bytes, std::uint64_t max_bytes) {
    // errno as the call left it, before the path is made.
    const auto errno_error_here = [&] {
        const int failed = errno;
        return fs_system_error(failed, disk_of().string());
    };
    struct statx sx;
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        auto err = errno_error_here();
        ::close(fd);
        return err;
    }
    if (!S_ISREG(sx.stx_mode)) {
        ::close(fd);
        if (S_ISDIR(sx.stx_mode)) return fs_system_error(EISDIR, disk_of().string());
        return not_a_regular_file(disk_of());
    }
    FsMeta meta;
    meta.len = sx.stx_size;
    meta.modified = to_time(sx.stx_mtime);
    meta.created = (sx.stx_mask & STATX_BTIME) ? to_time(sx.stx_btime) : *meta.modified;
    if (meta.len > max_bytes) {
        ::close(fd);
        return larger_than(disk_of().native(), max_bytes);
    }
    // Room for one byte more than the size: a read that stops short at the size has met the
    // end the metadata gave; a file that grew since fills the room and is read on, up to the
    // limit.
    bytes.resize(static_cast<std::size_t>(meta.len) + 1);
    std::size_t have = 0;
    while (true) {
        if (have == bytes.size()) {
            if (have > max_bytes) {
                ::close(fd);
                bytes.clear();
                return larger_than(disk_of().native(), max_bytes);
            }
            bytes.resize(std::min<std::uint64_t>(max_bytes, 2 * static_cast<std::uint64_t>(have)) + 1);
        }
        const std::size_t asked = bytes.size() - have;
        ssize_t n = ::read(fd, bytes.data() + have, asked);
        if (n < 0) {
            if (errno == EINTR) continue;
            auto err = errno_error_here();
            ::close(fd);
            bytes.clear();
            return err;
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
        if (have == meta.len && static_cast<std::size_t>(n) < asked) break;
    }
    ::close(fd);
    if (have > max_bytes) {
        bytes.clear();
        return larger_than(disk_of().native(), max_bytes);
    }
    bytes.resize(have);
    return meta;
}

}  // namespace

int DiskFs::open_for_reading(std::string_view path, const std::filesystem::path& disk) const {
    if (outside_ == OutsideLinks::followed) return ::open(disk.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    return open_beneath(root_, path, disk);
}

FsResult<std::unique_ptr<std::istream>> DiskFs::open_read(std::string_view path) {
    if (auto bad = check_fs_path(path); !bad) return std::move(bad).take_fs_error();
    auto disk = disk_path_of(root_, path);
    int fd = open_for_reading(path, disk);
    if (fd < 0) return errno == EXDEV ? outside_error(disk) : disk_errno_error(disk);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool is_dir = S_ISDIR(st.st_mode);
        ::close(fd);
        if (is_dir) return fs_system_error(EISDIR, disk.string());
        return not_a_regular_file(disk);
    }
    return std::unique_ptr<std::istream>(std::make_unique<DescriptorStream>(fd));
}

FsResult<std::string> DiskFs::read(std::string_view path) {
    if (auto bad = check_fs_path(path); !bad) return std::move(bad).take_fs_error();
    auto disk = disk_path_of(root_, path);
    int fd = open_for_reading(path, disk);
    if (fd < 0) return errno == EXDEV ? outside_error(disk) : disk_errno_error(disk);
    return read_open_disk_file(fd, disk, kMaxFileReadBytes);
}

FsResult<FsMeta> DiskFs::read_with_meta(std::string_view path, std::string& bytes, std::uint64_t max_bytes, bool) {
    bytes.clear();
    if (auto bad = check_fs_path(path); !bad) return std::move(bad).take_fs_error();
    auto disk = disk_path_of(root_, path);
    int fd = open_for_reading(path, disk);
    if (fd < 0) return errno == EXDEV ? outside_error(disk) : disk_errno_error(disk);
    return read_open_with_meta(fd, [&]() -> const stdfs::path& { return disk; }, bytes, max_bytes);
}

void DiskFs::read_each_with_meta(std::span<const std::string_view> paths, std::uint64_t max_bytes,
                                 const EachRead& take, bool) {
    // The root is opened once for them all, not once a file: at a million notes that open was
    // a tenth of the read.
    OwnedFd dir(outside_ == OutsideLinks::followed ? -1 : open_root_path(root_));
    const int root_errno = errno;
    std::string bytes;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        bytes.clear();
        const std::string_view path = paths[i];
        if (auto bad = check_fs_path(path); !bad) {
            take(i, std::move(bad).take_fs_error(), bytes);
            continue;
        }
        // The disk path is made only where a message or a fallback needs it.
        const auto disk_of = [&] { return disk_path_of(root_, path); };
        int fd = -1;
        if (outside_ == OutsideLinks::followed) {
            fd = open_for_reading(path, disk_of());
        } else if (dir.ok()) {
            fd = open_beneath_at_lazily(dir.fd, root_, path, disk_of);
        } else {
            errno = root_errno;
        }
        if (fd < 0) {
            const int failed = errno;
            const stdfs::path disk = disk_of();
            errno = failed;
            take(i, failed == EXDEV ? outside_error(disk) : disk_errno_error(disk), bytes);
            continue;
        }
        take(i, read_open_with_meta(fd, disk_of, bytes, max_bytes), bytes);
    }
}

FsResult<void> DiskFs::prepare_write(std::string_view path, bool last_may_be_link) {
    if (auto bad = check_fs_path(path); !bad) return std::move(bad).take_fs_error();
    auto disk = disk_path_of(root_, path);
    // A vault from elsewhere may hold links in its state folder; state files must not
    // land outside the vault through them.
    if (in_state_folder(path)) {
        auto confined = confine(root_, disk, last_may_be_link);
        if (!confined) return confined;
    } else if (outside_ == OutsideLinks::refused && !resolves_inside(root_, disk)) {
        // A note's link may point elsewhere in the vault, never out of it.
        return outside_error(disk);
    }
    return make_folders_beneath(parent_of(path).value_or(""));
}

FsResult<void> DiskFs::write(std::string_view path, std::string_view bytes) {
    auto prepared = prepare_write(path, false);
    if (!prepared) return prepared;
    auto disk = disk_path_of(root_, path);
    return in_state_folder(path) ? atomic_write(disk, bytes) : write_file_atomic(disk, bytes);
}

FsResult<void> DiskFs::create_new(std::string_view path, std::string_view bytes) {
    auto prepared = prepare_write(path, false);
    if (!prepared) return prepared;
    return write_disk_with_flags(disk_path_of(root_, path), O_CREAT | O_EXCL, bytes);
}

FsResult<void> DiskFs::append(std::string_view path, std::string_view bytes) {
    auto prepared = prepare_write(path, false);
    if (!prepared) return prepared;
    return append_disk_file(disk_path_of(root_, path), bytes);
}

FsResult<std::vector<ListEntry>> DiskFs::list(std::optional<std::string_view> folder) {
    if (folder) {
        if (auto bad = check_fs_path(*folder); !bad) return std::move(bad).take_fs_error();
    }
    stdfs::path dir = folder ? disk_path_of(root_, *folder) : root_;
    const int flags = O_RDONLY | O_DIRECTORY | O_NONBLOCK;
    int fd = outside_ == OutsideLinks::followed ? ::open(dir.c_str(), flags | O_CLOEXEC)
                                                : open_path_beneath(root_, folder.value_or(""), flags);
    if (fd < 0) return errno == EXDEV ? outside_error(dir) : disk_errno_error(dir);
    // A listing (a vault's scan lists its root) shows the root is there.
    if (!root_seen_.load(std::memory_order_relaxed)) root_seen_.store(true, std::memory_order_relaxed);
    DIR* d = ::fdopendir(fd);
    if (!d) {
        auto err = disk_errno_error(dir);
        ::close(fd);
        return err;
    }
    std::vector<ListEntry> out;
    while (true) {
        errno = 0;
        dirent* entry = ::readdir(d);
        if (!entry) {
            if (errno != 0) {
                auto err = disk_errno_error(dir);
                ::closedir(d);
                return err;
            }
            break;
        }
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        // The entry's own type saves a stat per file; only file systems that leave it
        // unknown are asked.
        bool is_dir = entry->d_type == DT_DIR;
        bool is_link = entry->d_type == DT_LNK;
        bool is_special = entry->d_type != DT_DIR && entry->d_type != DT_REG && entry->d_type != DT_LNK;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(::dirfd(d), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            is_link = S_ISLNK(st.st_mode);
            is_dir = S_ISDIR(st.st_mode);
            is_special = !is_link && !is_dir && !S_ISREG(st.st_mode);
        }
        if (is_link) {
            struct stat target;
            is_special = ::fstatat(::dirfd(d), entry->d_name, &target, 0) != 0 ||
                         !(S_ISREG(target.st_mode) || S_ISDIR(target.st_mode)) ||
                         (outside_ == OutsideLinks::refused && !resolves_inside(root_, dir / entry->d_name));
        }
        out.push_back({path_component_text(stdfs::path(std::string(name))), is_dir && !is_link, is_link, is_special});
    }
    ::closedir(d);
    return out;
}

FsResult<FsMeta> DiskFs::metadata(std::string_view path) {
    if (auto bad = check_fs_path(path); !bad) return std::move(bad).take_fs_error();
    auto disk = disk_path_of(root_, path);
    OwnedFd fd(outside_ == OutsideLinks::followed ? ::open(disk.c_str(), O_PATH | O_CLOEXEC)
                                                  : open_path_beneath(root_, path, O_PATH));
    if (!fd.ok()) return errno == EXDEV ? outside_error(disk) : disk_errno_error(disk);
    struct statx sx;
    if (::statx(fd.fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return disk_errno_error(disk);
    return meta_of(sx);
}

std::vector<FsResult<FsMeta>> DiskFs::metadata_in(std::string_view folder, std::span<const std::string_view> names) {
    std::vector<FsResult<FsMeta>> out;
    out.reserve(names.size());
    std::string path;
    auto path_of = [&](std::string_view name) -> const std::string& {
        path.assign(folder);
        if (!folder.empty()) path += '/';
        path += name;
        return path;
    };
    OwnedFd dir;
    if (folder.empty() || check_fs_path(folder)) {
        const int flags = O_PATH | O_DIRECTORY;
        dir = OwnedFd(outside_ == OutsideLinks::followed
                          ? ::open((folder.empty() ? root_ : disk_path_of(root_, folder)).c_str(), flags | O_CLOEXEC)
                          : open_path_beneath(root_, folder, flags));
    }
    std::string own;
    for (std::string_view name : names) {
        const bool single = !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
        if (dir.ok() && single && check_fs_path(path_of(name))) {
            own.assign(name);
            struct statx sx;
            // A link is followed by metadata(), beneath the root.
            if (::statx(dir.fd, own.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0 &&
                !S_ISLNK(sx.stx_mode)) {
                out.push_back(meta_of(sx));
                continue;
            }
        }
        out.push_back(metadata(path_of(name)));
    }
    return out;
}

bool DiskFs::exists(std::string_view path) {
    if (!check_fs_path(path)) return false;
    auto at = folder_beneath(root_, path, outside_ == OutsideLinks::followed);
    if (!at) return false;
    struct stat st;
    return ::fstatat(at->folder.fd, at->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

FsResult<void> DiskFs::create_dir(std::string_view path) {
    if (auto bad = check_fs_path(path); !bad) return bad;
    if (in_state_folder(path)) {
        auto confined = confine(root_, disk_path_of(root_, path), false);
        if (!confined) return confined;
    }
    auto disk = disk_path_of(root_, path);
    auto at = folder_beneath(root_, path, outside_ == OutsideLinks::followed);
    if (!at) return std::move(at).take_fs_error();
    if (::mkdirat(at->folder.fd, at->name.c_str(), 0777) != 0) return disk_errno_error(disk);
    return {};
}

FsResult<void> DiskFs::create_dir_all(std::string_view path) {
    if (auto bad = check_fs_path(path); !bad) return bad;
    if (in_state_folder(path)) {
        auto confined = confine(root_, disk_path_of(root_, path), false);
        if (!confined) return confined;
    }
    return make_folders_beneath(path);
}

DiskFs::DiskFs(stdfs::path root, OutsideLinks outside) : root_(std::move(root)), outside_(outside) {
    root_seen_.store(is_folder(root_), std::memory_order_relaxed);
}

FsResult<void> DiskFs::ensure_root() {
    struct stat st;
    if (::stat(root_.c_str(), &st) == 0) {
        root_seen_.store(true, std::memory_order_relaxed);
        return {};
    }
    // A vault folder moved away or deleted while open: a late save or state file must not leave
    // a new folder of that name behind, holding only what was written after.
    if (root_seen_.load(std::memory_order_relaxed)) return root_gone(root_);
    // The root is the caller's own folder: a write into a vault folder not made yet makes it.
    if (auto made = make_folders(root_); !made) return made;
    root_seen_.store(true, std::memory_order_relaxed);
    return {};
}

FsResult<void> DiskFs::make_folders_beneath(std::string_view path) {
    if (outside_ == OutsideLinks::followed) return make_folders(disk_path_of(root_, path));
    if (auto root = ensure_root(); !root) return root;
    if (path.empty()) return {};
    // Each folder is made in its parent as resolved beneath the root, so a link on the way
    // that leads out stops the walk before anything is made outside.
    std::size_t end = 0;
    while (end != std::string_view::npos) {
        end = path.find('/', end + 1);
        const std::string_view prefix = path.substr(0, end);
        auto at = folder_beneath(root_, prefix, false);
        if (!at) return std::move(at).take_fs_error();
        if (::mkdirat(at->folder.fd, at->name.c_str(), 0777) != 0 && errno != EEXIST)
            return disk_errno_error(disk_path_of(root_, prefix));
    }
    OwnedFd made(open_path_beneath(root_, path, O_PATH | O_DIRECTORY));
    if (!made.ok()) {
        auto disk = disk_path_of(root_, path);
        return errno == EXDEV ? outside_error(disk) : disk_errno_error(disk);
    }
    return {};
}

FsResult<void> DiskFs::prepare_move(std::string_view from, std::string_view to) {
    if (auto bad = check_fs_path(from); !bad) return bad;
    if (in_state_folder(from)) {
        auto confined = confine(root_, disk_path_of(root_, from), true);
        if (!confined) return confined;
    }
    auto prepared = prepare_write(to, false);
    if (!prepared) return prepared;
    return {};
}

FsResult<void> DiskFs::rename(std::string_view from, std::string_view to) {
    if (auto prepared = prepare_move(from, to); !prepared) return prepared;
    auto source = folder_beneath(root_, from, outside_ == OutsideLinks::followed);
    if (!source) return std::move(source).take_fs_error();
    auto target = folder_beneath(root_, to, outside_ == OutsideLinks::followed);
    if (!target) return std::move(target).take_fs_error();
    if (::renameat(source->folder.fd, source->name.c_str(), target->folder.fd, target->name.c_str()) != 0)
        return disk_errno_error(disk_path_of(root_, from));
    return {};
}

FsResult<void> rename_no_replace(const stdfs::path& source, const stdfs::path& target) {
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS) return errno == EEXIST ? disk_errno_error(target) : disk_errno_error(source);
    // A file system without the flag: a file moves by a new hard link (which never replaces)
    // and the removal of the old name; a folder is refused.
    struct stat info {};
    if (::lstat(source.c_str(), &info) != 0) return disk_errno_error(source);
    if (S_ISDIR(info.st_mode)) return fs_other("can't move the folder " + source.string() + " safely on this file system");
    if (::link(source.c_str(), target.c_str()) != 0) return errno == EEXIST ? disk_errno_error(target) : disk_errno_error(source);
    if (::unlink(source.c_str()) != 0) return disk_errno_error(source);
    return {};
}

FsResult<void> DiskFs::rename_new(std::string_view from, std::string_view to) {
    if (auto prepared = prepare_move(from, to); !prepared) return prepared;
    auto source = folder_beneath(root_, from, outside_ == OutsideLinks::followed);
    if (!source) return std::move(source).take_fs_error();
    auto target = folder_beneath(root_, to, outside_ == OutsideLinks::followed);
    if (!target) return std::move(target).take_fs_error();
    const int sf = source->folder.fd, tf = target->folder.fd;
    const char* sn = source->name.c_str();
    const char* tn = target->name.c_str();
    if (::renameat2(sf, sn, tf, tn, RENAME_NOREPLACE) == 0) return {};
    const auto source_disk = disk_path_of(root_, from), target_disk = disk_path_of(root_, to);
    if (errno != EINVAL && errno != ENOSYS) return errno == EEXIST ? disk_errno_error(target_disk) : disk_errno_error(source_disk);
    // A file system without the flag: a file moves by a new hard link (which never replaces)
    // and the removal of the old name; a folder is refused.
    struct stat info {};
    if (::fstatat(sf, sn, &info, AT_SYMLINK_NOFOLLOW) != 0) return disk_errno_error(source_disk);
    if (S_ISDIR(info.st_mode))
        return fs_other("can't move the folder " + source_disk.string() + " safely on this file system");
    if (::linkat(sf, sn, tf, tn, 0) != 0) return errno == EEXIST ? disk_errno_error(target_disk) : disk_errno_error(source_disk);
    if (::unlinkat(sf, sn, 0) != 0) return disk_errno_error(source_disk);
    return {};
}

FsResult<void> DiskFs::remove(std::string_view path) {
    if (auto bad = check_fs_path(path); !bad) return bad;
    auto disk = disk_path_of(root_, path);
    if (in_state_folder(path)) {
        // A link itself may go; a link on the way would make this delete outside the vault.
        auto confined = confine(root_, disk, true);
        if (!confined) return confined;
    }
    // The folder is resolved beneath the root; the last name is removed as it is, so a link
    // goes and what it points at stays.
    auto at = folder_beneath(root_, path, outside_ == OutsideLinks::followed);
    if (!at) return std::move(at).take_fs_error();
    struct stat st;
    if (::fstatat(at->folder.fd, at->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return disk_errno_error(disk);
    if (!S_ISDIR(st.st_mode)) {
        if (::unlinkat(at->folder.fd, at->name.c_str(), 0) != 0) return disk_errno_error(disk);
        return {};
    }
    if (int err = remove_tree_at(at->folder.fd, at->name); err != 0) return fs_system_error(err, disk.string());
    return {};
}

FsResult<void> check_confined(const std::filesystem::path& root, const std::filesystem::path& path) {
    return confine(root, path, false);
}

FsResult<void> prepare_confined(const std::filesystem::path& root, const std::filesystem::path& path) {
    auto below = confined_parts(root, path, false);
    if (!below) return std::move(below).take_fs_error();
    // Each folder is made in the one above it as opened, from the root down: a root moved away
    // or deleted meanwhile is not made again.
    OwnedFd at(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!at.ok()) return errno == ENOENT || errno == ENOTDIR ? root_gone(root) : disk_errno_error(root);
    stdfs::path made = root;
    for (std::size_t i = 0; i + 1 < below->size(); ++i) {
        const stdfs::path& part = (*below)[i];
        made /= part;
        if (::mkdirat(at.fd, part.c_str(), 0777) != 0 && errno != EEXIST) return disk_errno_error(made);
        OwnedFd next(::openat(at.fd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.ok()) return disk_errno_error(made);
        at = std::move(next);
    }
    return {};
}

}  // namespace tavrik
