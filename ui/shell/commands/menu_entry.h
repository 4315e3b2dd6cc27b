#pragma once
// One entry of a small command menu (a formatting-bar button's menu, a section item's menu).

#include <string>

namespace tavrik::commands {

struct MenuEntry {
    std::string label;
    std::string command;  // empty: the entry does nothing
    float scale = 1.0f;   // label size relative to the menu's normal text
    friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

}  // namespace tavrik::commands
