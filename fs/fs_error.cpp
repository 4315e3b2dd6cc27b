#include "fs/fs_error.h"

#include <cerrno>
#include <cctype>
#include <cstring>

namespace tavrik {

FsError fs_system_error(const std::error_code& code, const std::string& path) {
    FsErrorKind kind = FsErrorKind::other;
    if (code.category() == std::generic_category() || code.category() == std::system_category()) {
        switch (code.value()) {
        case ENOENT:
        case ENOTDIR: kind = FsErrorKind::not_found; break;
        case EEXIST:
        case ENOTEMPTY: kind = FsErrorKind::already_exists; break;
        case EACCES:
        case EPERM: kind = FsErrorKind::permission_denied; break;
        case EINVAL:
        case ENAMETOOLONG: kind = FsErrorKind::invalid_input; break;
        default: break;
        }
    }
    std::string message = code.message();
    if (!message.empty()) message[0] = static_cast<char>(std::tolower(message[0]));
    if (!path.empty()) message = curly_quoted(path) + ": " + message;
    return FsError{kind, std::move(message)};
}

FsError fs_system_error(int errno_value, const std::string& path) {
    return fs_system_error(std::error_code(errno_value, std::generic_category()), path);
}

FsError larger_than(std::string_view path, std::uint64_t max_bytes) {
    return fs_error(FsErrorKind::invalid_data,
                    curly_quoted(path) + " is larger than " + std::to_string(max_bytes / (1024 * 1024)) + " MB");
}

std::string curly_quoted(std::string_view text) {
    std::string out = "\xE2\x80\x9C";
    out += text;
    out += "\xE2\x80\x9D";
    return out;
}

}  // namespace tavrik
