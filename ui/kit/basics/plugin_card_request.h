#pragma once

#include <string>

namespace tavrik {

// A card a plugin contributes to the sidebar's item cards.
struct CardContribution {
    std::string plugin_id;
    std::string name;
};

struct PluginCardRequest {
    std::string plugin_id;
    std::string view_key;
    std::string item_path;
    bool drawn = false;
};

inline PluginCardRequest plugin_card_request(const CardContribution& card, const std::string& item_path) {
    return PluginCardRequest{card.plugin_id, "card/" + card.name, item_path, false};
}

}  // namespace tavrik
