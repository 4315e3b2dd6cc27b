#include "plugin/manifest/plugin_id.h"

namespace tavrik {

namespace {

bool is_id_part(std::string_view part) {
    if (part.empty() || part.size() > 40 || part.front() == '-' || part.back() == '-') return false;
    for (char c : part)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

}  // namespace

Result<std::string> check_plugin_id(std::string_view text) {
    std::size_t parts = 0;
    std::size_t start = 0;
    bool ok = true;
    std::string_view first;
    while (true) {
        std::size_t dot = text.find('.', start);
        std::string_view part = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (parts == 0) first = part;
        ++parts;
        if (!is_id_part(part)) ok = false;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (parts < 2 || !ok) {
        return make_error("“" + std::string(text) +
                          "” isn't a plugin id: the author's name and the plugin's, like author.plugin-name, in lowercase");
    }
    if (first == "tavrik") return make_error("“" + std::string(text) + "”: ids starting with tavrik. are tavrik's own");
    return std::string(text);
}

}  // namespace tavrik
