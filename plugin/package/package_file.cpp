#include "plugin/package/package_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "core/zip/zip_reader.h"

namespace tavrik {

Result<std::string> read_package_file(const std::filesystem::path& path) {
    const std::uint64_t cap = ZipReadLimits{}.max_archive_bytes;
    const std::string too_big = "it's larger than " + std::to_string(cap >> 20) + " MiB, more than a package may be";
    // Not blocking: opening a pipe with no writer would wait for one.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return make_error(std::strerror(errno));
    auto fail = [fd](std::string why) {
        ::close(fd);
        return make_error(std::move(why));
    };
    struct stat st;
    if (::fstat(fd, &st) != 0) return fail(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return fail("it isn't a file");
    if (static_cast<std::uint64_t>(st.st_size) > cap) return fail(too_big);
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    // One byte past the size it had: a file that grew meanwhile is still held to the cap.
    while (true) {
        if (done == bytes.size()) {
            if (bytes.size() > cap) return fail(too_big);
            bytes.resize(std::min<std::uint64_t>(cap + 1, bytes.size() + 65536));
        }
        ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(std::strerror(errno));
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (done > cap) return make_error(too_big);
    bytes.resize(done);
    return bytes;
}

}  // namespace tavrik
