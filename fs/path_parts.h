#pragma once
// A path text's components as std::filesystem::path iterates them on POSIX, without making a
// path: "/" for a leading run of separators, then the names between runs of separators, and an
// empty name for a trailing separator.

#include <cstddef>
#include <optional>
#include <string_view>

namespace tavrik {

class PathParts {
public:
    explicit PathParts(std::string_view path) : path_(path) {}

    std::optional<std::string_view> next();

private:
    std::string_view path_;
    std::size_t pos_ = 0;
    bool root_given_ = false;
    bool trailing_ = false;
};

}  // namespace tavrik
