#include "fs/disk_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fs/vault_path.h"

namespace tavrik {

namespace stdfs = std::filesystem;

FsError disk_errno_error(const std::filesystem::path& path) { return fs_system_error(errno, path.string()); }

FsResult<void> write_all_to_fd(int fd, std::string_view bytes, const std::filesystem::path& path) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return disk_errno_error(path);
        }
        if (n == 0) return fs_other(curly_quoted(path.string()) + ": the write took no bytes");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

FsResult<void> write_disk_with_flags(const std::filesystem::path& path, int flags, std::string_view bytes) {
    int fd = ::open(path.c_str(), flags | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return disk_errno_error(path);
    auto written = write_all_to_fd(fd, bytes, path);
    if (::close(fd) != 0 && written) return disk_errno_error(path);
    return written;
}

FsResult<std::string> read_open_disk_file(int fd, const std::filesystem::path& disk, std::uint64_t max_bytes) {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        auto err = disk_errno_error(disk);
        ::close(fd);
        return err;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        if (S_ISDIR(st.st_mode)) return fs_system_error(EISDIR, disk.string());
        return not_a_regular_file(disk);
    }
    if (static_cast<std::uint64_t>(st.st_size) > max_bytes) {
        ::close(fd);
        return larger_than(disk.native(), max_bytes);
    }
    // The size it had is read straight into the result; what a file that grows meanwhile adds
    // comes through the buffer.
    std::string out(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t have = 0;
    char buf[65536];
    while (true) {
        const bool direct = have < out.size();
        char* into = direct ? out.data() + have : buf;
        const std::size_t room = direct ? out.size() - have : sizeof buf;
        ssize_t n = ::read(fd, into, room);
        if (n < 0) {
            if (errno == EINTR) continue;
            auto err = disk_errno_error(disk);
            ::close(fd);
            return err;
        }
        if (n == 0) break;
        if (!direct) {
            // A file that grows while it is read still stops at the limit.
            if (out.size() + static_cast<std::size_t>(n) > max_bytes) {
                ::close(fd);
                return larger_than(disk.native(), max_bytes);
            }
            out.append(buf, static_cast<std::size_t>(n));
        }
        have += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.resize(have);  // a file that shrank meanwhile
    return out;
}

FsError not_a_regular_file(const std::filesystem::path& path) {
    return fs_error(FsErrorKind::invalid_data, curly_quoted(path.string()) + " isn't a regular file");
}

FsResult<std::string> read_disk_file(const std::filesystem::path& disk, std::uint64_t max_bytes) {
    int fd = ::open(disk.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return disk_errno_error(disk);
    return read_open_disk_file(fd, disk, max_bytes);
}

FsResult<void> append_disk_file(const std::filesystem::path& path, std::string_view bytes) {
    return write_disk_with_flags(path, O_CREAT | O_APPEND, bytes);
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> modified_and_size(const std::filesystem::path& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || st.st_mtim.tv_sec < 0) return std::nullopt;
    std::uint64_t ns = static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1'000'000'000ull +
                       static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
    return std::pair{ns, static_cast<std::uint64_t>(st.st_size)};
}

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ea, eb;
    auto ca = stdfs::canonical(a, ea);
    auto cb = stdfs::canonical(b, eb);
    return !ea && !eb && ca == cb;
}

}  // namespace tavrik
