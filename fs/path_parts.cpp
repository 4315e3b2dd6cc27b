#include "fs/path_parts.h"

namespace tavrik {

std::optional<std::string_view> PathParts::next() {
    const std::size_t n = path_.size();
    if (pos_ == 0 && n > 0 && path_[0] == '/' && !root_given_) {
        root_given_ = true;
        while (pos_ < n && path_[pos_] == '/') ++pos_;
        return std::string_view("/");
    }
    if (trailing_) {
        trailing_ = false;
        return std::string_view();
    }
    if (pos_ >= n) return std::nullopt;
    const std::size_t start = pos_;
    while (pos_ < n && path_[pos_] != '/') ++pos_;
    const std::string_view part = path_.substr(start, pos_ - start);
    if (pos_ < n) {
        while (pos_ < n && path_[pos_] == '/') ++pos_;
        trailing_ = pos_ == n;
    }
    return part;
}

}  // namespace tavrik
