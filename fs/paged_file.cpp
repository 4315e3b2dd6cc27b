#include "fs/paged_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace tavrik {

namespace {

Error system_error(std::string_view what, int err) { return Error{std::string(what) + ": " + std::strerror(err)}; }

// An owner-only file with no name in the folder: O_TMPFILE where the file system has it, else a
// fresh name removed at once.
int unnamed_file(const std::filesystem::path& folder) {
#ifdef O_TMPFILE
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
#endif
    std::string name = (folder / "paged-XXXXXX").native();
    int made = ::mkostemp(name.data(), O_CLOEXEC);
    if (made >= 0) ::unlink(name.c_str());
    return made;
}

}  // namespace

Result<std::unique_ptr<PagedFile>> PagedFile::create(const std::filesystem::path& folder, std::uint64_t capacity,
                                                     std::uint64_t keep_free) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const int fd = unnamed_file(folder);
    if (fd < 0) return system_error("Couldn't make a file in " + folder.string(), errno);
    // The creation mode went through the umask; owner-only either way.
    if (::fchmod(fd, 0600) != 0) {
        const int err = errno;
        ::close(fd);
        return system_error("Couldn't make the file owner-only", err);
    }
    void* base = ::mmap(nullptr, capacity, PROT_READ, MAP_SHARED | MAP_NORESERVE, fd, 0);
    if (base == MAP_FAILED) {
        const int err = errno;
        ::close(fd);
        return system_error("Couldn't map the file", err);
    }
    return std::unique_ptr<PagedFile>(new PagedFile(fd, static_cast<const char*>(base), capacity, keep_free));
}

PagedFile::~PagedFile() {
    ::munmap(const_cast<char*>(base_), capacity_);
    ::close(fd_);
}

std::uint64_t PagedFile::size() const {
    std::lock_guard lock(mutex_);
    return end_;
}

Result<std::uint64_t> PagedFile::append(std::string_view bytes) {
    std::lock_guard lock(mutex_);
    const std::uint64_t start = end_;
    const std::uint64_t padded = (std::uint64_t{bytes.size()} + 7) / 8 * 8;
    if (padded > capacity_ - start) return Error{"The file is full"};
    if (keep_free_ > 0) {
        struct statvfs disk {};
        if (::fstatvfs(fd_, &disk) != 0) return system_error("Couldn't read the disk's free space", errno);
        const std::uint64_t free = std::uint64_t{disk.f_bavail} * disk.f_frsize;
        if (free < keep_free_ || free - keep_free_ < padded) return Error{"The disk is nearly full"};
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(start + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return system_error("Couldn't write", errno);
        }
        done += static_cast<std::size_t>(n);
    }
    // The padding is never read: the next append begins after it, and reads of the last page
    // past the file's end see zeros.
    end_ = start + padded;
    return start;
}

namespace {

std::size_t page_size() {
    static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return page;
}

// The whole pages a range lies on, as the system's calls about pages take them.
std::pair<void*, std::size_t> pages_of(const MappedRange& range) {
    const std::uintptr_t page = page_size();
    const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(range.data) & ~(page - 1);
    const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(range.data) + range.size;
    return {reinterpret_cast<void*>(from), static_cast<std::size_t>(to - from)};
}

}  // namespace

bool mapped_pages_in(std::span<const MappedRange> ranges) {
    const std::size_t page = page_size();
    thread_local std::vector<unsigned char> seen;
    for (const MappedRange& range : ranges) {
        if (range.data == nullptr || range.size == 0) continue;
        const auto [at, length] = pages_of(range);
        seen.resize((length + page - 1) / page);
        if (::mincore(at, length, seen.data()) != 0) continue;
        for (const unsigned char s : seen) {
            if ((s & 1) == 0) return false;
        }
    }
    return true;
}

void read_mapped_ahead(std::span<const MappedRange> ranges) {
    for (const MappedRange& range : ranges) {
        if (range.data == nullptr || range.size == 0) continue;
        const auto [at, length] = pages_of(range);
        (void)::madvise(at, length, MADV_WILLNEED);
    }
}

}  // namespace tavrik
