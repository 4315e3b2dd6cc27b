#include "fs/atomic_write.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "fs/disk_file.h"
#include "shared/hex.h"

namespace tavrik {

namespace stdfs = std::filesystem;

FsResult<void> write_file_atomic(const std::filesystem::path& path, std::string_view bytes) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        std::error_code ec;
        auto target = stdfs::canonical(path, ec);
        if (ec) return fs_system_error(ec, path.string());
        return atomic_write(target, bytes);
    }
    return atomic_write(path, bytes);
}

FsResult<void> atomic_write(const std::filesystem::path& target, std::string_view bytes) {
    stdfs::path folder = target.has_parent_path() ? target.parent_path() : stdfs::path(".");
    struct stat target_st;
    const bool target_exists = ::stat(target.c_str(), &target_st) == 0;
    const mode_t mode = target_exists ? (target_st.st_mode & 07777) : 0666;
    // The rename below replaces the file whatever its mode: one that nobody may write (made
    // read-only, which binds an administrator's editor too) or that this process may not is
    // left as it is.
    if (target_exists && S_ISREG(target_st.st_mode)) {
        if ((target_st.st_mode & 0222) == 0) return fs_system_error(EACCES, target.string());
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return disk_errno_error(target);
    }

    // A fresh name per write, so two writers of one path never share a temporary file.
    stdfs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temp = folder / write_temporary_name();
        fd = ::open(temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) return disk_errno_error(folder);
    }
    if (fd < 0) return disk_errno_error(folder);
    // Held until the rename: a clean-up never removes a temporary a live writer holds.
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    auto fail = [&](FsError err) -> FsResult<void> {
        ::close(fd);
        ::unlink(temp.c_str());
        return err;
    };
    // Failures name the folder: the temporary file's name means nothing to the person told.
    auto written = write_all_to_fd(fd, bytes, folder);
    if (!written) return fail(std::move(written).take_fs_error());
    // The creation mode passed through the umask; the target's bits are set as they were.
    if (target_exists && ::fchmod(fd, mode) != 0) return fail(disk_errno_error(folder));
    if (::fsync(fd) != 0) return fail(disk_errno_error(folder));
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail(disk_errno_error(target));
    ::close(fd);
    // The rename itself reaches the disk with the folder's flush; the file is in place either way.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return {};
}

bool is_write_temporary_name(std::string_view name) {
    if (name.starts_with(kWriteTemporaryPrefix)) {
        // Exactly the 16 hex digits write_temporary_name gives: a user's ".tavrik-tmp-notes.md" is a note.
        std::string_view rest = name.substr(kWriteTemporaryPrefix.size());
        return rest.size() == 16 && rest.find_first_not_of("0123456789abcdef") == std::string_view::npos;
    }
    // The per-target name of earlier builds: ".{name}.tavrik-tmp".
    return name.size() > 12 && name.starts_with('.') && name.ends_with(".tavrik-tmp");
}

std::string write_temporary_name() {
    std::uint8_t random[8];
    std::size_t got = 0;
    while (got < sizeof random) {
        ssize_t n = ::getrandom(random + got, sizeof random - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    if (got < sizeof random) {
        // No system randomness: the process id and a clock still make the name unlikely to repeat.
        static std::atomic<std::uint64_t> counter{0};
        std::uint64_t v = static_cast<std::uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull ^
                          static_cast<std::uint64_t>(
                              std::chrono::steady_clock::now().time_since_epoch().count()) ^
                          counter.fetch_add(1) * 0xBF58476D1CE4E5B9ull;
        std::memcpy(random, &v, sizeof random);
    }
    return std::string(kWriteTemporaryPrefix) + hex_encode(std::string_view(reinterpret_cast<const char*>(random), sizeof random));
}

namespace {

// Removes a temporary no writer holds (a live atomic_write keeps its lock until the rename).
bool remove_if_abandoned(const stdfs::path& path, stdfs::file_time_type now, std::chrono::seconds min_age) {
    std::error_code ec;
    const auto written = stdfs::last_write_time(path, ec);
    if (ec || now - written < min_age) return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    const bool removed = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                         ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

}  // namespace

std::size_t remove_stale_write_temporaries(const std::filesystem::path& root, std::chrono::seconds min_age) {
    std::size_t removed = 0;
    const auto now = stdfs::file_time_type::clock::now();
    std::error_code ec;
    // Links are neither followed nor entered: only what lies in the vault is touched.
    stdfs::recursive_directory_iterator it(root, stdfs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code entry_ec;
        if (!it->is_regular_file(entry_ec) || it->is_symlink(entry_ec)) continue;
        if (!is_write_temporary_name(it->path().filename().native())) continue;
        if (remove_if_abandoned(it->path(), now, min_age)) ++removed;
    }
    return removed;
}

std::size_t remove_stale_temporaries_beside(const std::filesystem::path& file, std::chrono::seconds min_age) {
    std::size_t removed = 0;
    const auto now = stdfs::file_time_type::clock::now();
    const stdfs::path folder = file.has_parent_path() ? file.parent_path() : stdfs::path(".");
    std::error_code ec;
    for (stdfs::directory_iterator it(folder, stdfs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code entry_ec;
        if (!it->is_regular_file(entry_ec) || it->is_symlink(entry_ec)) continue;
        if (!is_write_temporary_name(it->path().filename().native())) continue;
        if (remove_if_abandoned(it->path(), now, min_age)) ++removed;
    }
    return removed;
}

}  // namespace tavrik
