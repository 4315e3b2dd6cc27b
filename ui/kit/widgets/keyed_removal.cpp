#include "ui/kit/widgets/keyed_removal.h"

namespace tavrik {

bool is_builtin_side_panel(std::string_view id) {
    return id == "links" || id == "properties" || id == "outline" || id == "history";
}

bool is_plain_relative_path(std::string_view path) {
    if (path.front() == '/' || path.front() == '\\') return false;  // root or share
    if (path.size() >= 2 && path[1] == ':') return false;           // drive prefix
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace tavrik
