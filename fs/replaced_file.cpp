#include "fs/replaced_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "fs/disk_file.h"

namespace tavrik {
namespace {

// Each held file takes one of the process's descriptors: a save of many notes at once holds
// this many at most, and the rest are not looked at again.
constexpr int kMostHeld = 64;
std::atomic<int> held{0};

std::optional<std::pair<std::uint64_t, std::uint64_t>> time_and_size(const struct stat& st) {
    if (st.st_mtim.tv_sec < 0) return std::nullopt;
    const std::uint64_t ns = static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1'000'000'000ull +
                             static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
    return std::pair{ns, static_cast<std::uint64_t>(st.st_size)};
}

}  // namespace

std::optional<ReplacedFile> ReplacedFile::open(const std::filesystem::path& path) {
    if (held.fetch_add(1) >= kMostHeld) {
        held.fetch_sub(1);
        return std::nullopt;
    }
    // Non-blocking: a pipe or device put in the note's place doesn't hold the opening.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0) ::close(fd);
        held.fetch_sub(1);
        return std::nullopt;
    }
    ReplacedFile file(fd, path);
    file.opened_as_ = time_and_size(st);
    return file;
}

ReplacedFile::ReplacedFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}

ReplacedFile::ReplacedFile(ReplacedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), opened_as_(other.opened_as_) {}

ReplacedFile& ReplacedFile::operator=(ReplacedFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
            held.fetch_sub(1);
        }
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        opened_as_ = other.opened_as_;
    }
    return *this;
}

ReplacedFile::~ReplacedFile() {
    if (fd_ < 0) return;
    ::close(fd_);
    held.fetch_sub(1);
}

std::optional<ReplacedFile::Now> ReplacedFile::now() const {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return std::nullopt;
    return Now{time_and_size(st), st.st_nlink == 0};
}

FsResult<std::string> ReplacedFile::read(std::uint64_t max_bytes) const {
    // A copy of the descriptor, read from the start and closed by the read.
    const int copy = fd_ < 0 ? -1 : ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return disk_errno_error(path_);
    if (::lseek(copy, 0, SEEK_SET) != 0) {
        FsError failed = disk_errno_error(path_);
        ::close(copy);
        return failed;
    }
    return read_open_disk_file(copy, path_, max_bytes);
}

}  // namespace tavrik
