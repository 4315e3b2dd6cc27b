#include "app/frame/stages/region_data.h"

#include <string_view>


namespace tavrik {

std::map<std::string, std::string> chosen_openers(std::vector<OpenerGroup> groups,
                                                  const std::map<std::string, std::string, std::less<>>& open_with) {
    std::map<std::string, std::string> out;
    for (OpenerGroup& g : groups) {
        auto stored = open_with.find(g.key);
        if (stored != open_with.end() && stored->second == "app") continue;
        if (g.options.empty()) continue;
        const OpenerOption* chosen = &g.options.front();
        if (stored != open_with.end()) {
            for (const OpenerOption& o : g.options) {
                if (o.label == stored->second) {
                    chosen = &o;
                    break;
                }
            }
        }
        out[g.key] = chosen->value;
    }
    return out;
}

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
