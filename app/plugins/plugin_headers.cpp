#include "app/plugins/plugin_headers.h"

#include <string_view>

namespace tavrik {

std::vector<HeaderEntry> header_entries(const std::vector<PluginSurface>& surfaces) {
    constexpr std::string_view kHeader = "header/";
    constexpr std::string_view kOwn = "own/";
    std::vector<HeaderEntry> out;
    for (const PluginSurface& s : surfaces) {
        if (!std::string_view(s.key).starts_with(kHeader)) continue;
        std::string_view rest = std::string_view(s.key).substr(kHeader.size());
        std::string name = rest.starts_with(kOwn) ? s.plugin + "/" + std::string(rest.substr(kOwn.size())) : std::string(rest);
        out.push_back({std::move(name), s.plugin, s.key, s.text, s.detail, s.order});
    }
    return out;
}

}  // namespace tavrik
