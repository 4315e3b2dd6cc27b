#pragma once
// A kind of board card a plugin registered: what a new card of it gets. One list for all
// plugins, at most one entry per (plugin id, key).

#include <optional>
#include <string>

#include "core/value/value.h"

namespace tavrik {

struct BoardCardKind {
    std::string plugin;  // the plugin that registered it
    std::string key;     // unique within the plugin
    std::string title;   // the text a new card gets
    std::optional<std::string> icon;
    PlainData data;  // a new card's plugin data
    float width = 0, height = 0;
};

}  // namespace tavrik
