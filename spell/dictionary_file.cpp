#include "spell/dictionary_file.h"

#include "shared/utf8.h"
#include "spell/ascii_text.h"
#include "spell/text_encoding.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrik {

namespace {

std::string system_failure(const std::string& path, int error) {
    return path + ": " + std::strerror(error);
}

struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

Result<std::string> read_dictionary_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return make_error(system_failure(path, errno));
    FdCloser closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        if (S_ISDIR(info.st_mode)) return make_error(system_failure(path, EISDIR));
        if (static_cast<std::uint64_t>(info.st_size) > kMaxDictionaryFileBytes) {
            return make_error(path + ": over 32 MB");
        }
    }
    std::string bytes;
    if (info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return make_error(system_failure(path, errno));
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        // A file that grows while it is read is held to the same cap.
        if (bytes.size() > kMaxDictionaryFileBytes) return make_error(path + ": over 32 MB");
    }
    return bytes;
}

std::optional<std::string> dictionary_set_label(std::string_view aff) {
    if (aff.starts_with("\xEF\xBB\xBF")) aff.remove_prefix(3);
    while (!aff.empty()) {
        const std::size_t end = aff.find('\n');
        const std::string_view line = aff.substr(0, end);
        if (line.size() >= 4 && line.starts_with("SET") &&
            (line[3] == '\t' || line[3] == '\f' || line[3] == '\r' || line[3] == ' ')) {
            std::string label = ascii_lower(trim_ascii_white(lossy_utf8(line.substr(3))));
            if (label.starts_with("microsoft-")) label.erase(0, 10);
            if (label.starts_with("tis620")) label = "tis-620";
            return label;
        }
        if (end == std::string_view::npos) break;
        aff.remove_prefix(end + 1);
    }
    return std::nullopt;
}

std::string dictionary_encoding(std::string_view aff_bytes) {
    const std::optional<std::string> label = dictionary_set_label(aff_bytes);
    if (!label) return "utf-8";
    const std::optional<std::string_view> encoding = encoding_for_label(*label);
    return encoding ? std::string(*encoding) : std::string("utf-8");
}

}  // namespace tavrik
