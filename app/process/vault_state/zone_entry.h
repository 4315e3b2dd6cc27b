#pragma once
// What a plugin put into one of the application's places (a menu zone, a section heading, a
// sidebar button), kept in the order added.

#include <optional>
#include <string>

namespace tavrik {

struct ZoneEntry {
    std::string plugin;
    std::string key;
    std::string title;
    std::string place;
    std::optional<std::string> icon_colour;
    std::optional<std::string> icon;
    friend bool operator==(const ZoneEntry&, const ZoneEntry&) = default;
};

}  // namespace tavrik
