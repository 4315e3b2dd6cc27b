#include "shared/json_sax.h"

namespace tavrik {

std::string json_error_text(const nlohmann::detail::exception& e) {
    std::string_view what = e.what();
    if (!what.empty() && what.front() == '[') {
        std::size_t close_at = what.find("] ");
        if (close_at != std::string_view::npos) what.remove_prefix(close_at + 2);
    }
    return std::string(what);
}

}  // namespace tavrik
