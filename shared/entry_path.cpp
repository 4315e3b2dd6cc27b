#include "shared/entry_path.h"

#include "shared/utf8.h"

namespace tavrik {

bool is_safe_entry_path(std::string_view name) {
    if (name.empty() || !is_utf8(name)) return false;
    if (name.find(':') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = name.find('/', start);
        const std::string_view step = name.substr(start, slash == std::string_view::npos ? name.npos : slash - start);
        if (step.empty() || step == "." || step == "..") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

}  // namespace tavrik
