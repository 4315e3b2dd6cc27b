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

}  // namespace tavrik
