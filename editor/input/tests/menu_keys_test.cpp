#include <gtest/gtest.h>

#include <vector>

#include "editor/input/menu_keys.h"

namespace tavrik {
namespace {

TEST(MenuKeys, MoveClampChooseAndClose) {
    struct Case {
        const char* name;
        std::size_t selected;
        std::uint8_t phase;
        Key key;
        std::size_t rows;
        bool consumed;
        std::optional<std::size_t> chosen;
        std::size_t selected_after;
        std::uint8_t phase_after;
    };
    const std::vector<Case> cases = {
        {"down on the last row stays", 2, 0, Key::ArrowDown, 3, true, std::nullopt, 2, 1},
        {"up on the first row stays", 0, 0, Key::ArrowUp, 3, true, std::nullopt, 0, 1},
        {"enter beyond a shrunk list takes the last row", 7, 0, Key::Enter, 3, true, 2, 7, 0},
        {"tab chooses", 1, 1, Key::Tab, 3, true, 1, 1, 1},
        {"escape closes", 1, 0, Key::Escape, 3, true, std::nullopt, 1, 2},
        {"no rows: escape consumed", 0, 0, Key::Escape, 0, true, std::nullopt, 0, 2},
        {"no rows: enter closes and passes on", 0, 0, Key::Enter, 0, false, std::nullopt, 0, 2},
    };
    for (const Case& c : cases) {
        std::size_t selected = c.selected;
        std::uint8_t phase = c.phase;
        MenuKeyResult r = menu_key(selected, phase, c.key, c.rows);
        EXPECT_EQ(r.consumed, c.consumed) << c.name;
        EXPECT_EQ(r.chosen, c.chosen) << c.name;
        EXPECT_EQ(selected, c.selected_after) << c.name;
        EXPECT_EQ(phase, c.phase_after) << c.name;
    }
    Modifiers shift;
    shift.shift = true;
    EXPECT_FALSE(is_menu_key(Key::Enter, shift));
    Modifiers ctrl = Modifiers::ctrl_only();
    EXPECT_FALSE(is_menu_key(Key::ArrowDown, ctrl));
    EXPECT_TRUE(is_menu_key(Key::Tab, {}));
}

}  // namespace
}  // namespace tavrik
