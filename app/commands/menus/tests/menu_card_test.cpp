// A plugin's menu row shows the item's card beside it, at the side the item asked.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/commands/item_lists/plugin_places.h"
#include "app/commands/menus/menu_rows.h"
#include "app/plugins/plugin_zones.h"
#include "ui/kit/widgets/tests/kit_fixture.h"

namespace tavrik {
namespace {

class MenuCardTest : public KitTest {
protected:
    static ContextMenu menu_at(float x, float y, std::optional<std::string> side) {
        ZoneEntry carded{"a.bar", "carded", "With a card", "note"};
        if (side) {
            carded.card = std::make_shared<const ViewPart>(parse_view(PlainData(std::string("Words of the card"))));
            carded.card_side = place_card_side(*side);
        }
        const ZoneEntry plain{"a.bar", "plain", "Without a card", "note"};
        return ContextMenu{{plugin_menu_row(carded, "note", PlainData(ValueMap{})),
                            plugin_menu_row(plain, "note", PlainData(ValueMap{}))},
                           x, y, 0.0};
    }
    // Rests the pointer on the menu's row labelled `label` until a card could have come up.
    std::optional<ImRect> rest_on(const ContextMenu& menu, const std::string& label) {
        const MenuScreen screen{0, 0, 800, 600};
        frame([&] { (void)context_menu_popup(kit, menu, screen); });
        const std::optional<ImRect> row = h.painted_rect(label);
        if (!row) return std::nullopt;
        for (int i = 0; i < 12; ++i) {
            h.advance(0.1);
            h.pointer_move(row->GetCenter());
            frame([&] { (void)context_menu_popup(kit, menu, screen); });
        }
        return row;
    }
};

TEST_F(MenuCardTest, TheRowsCardOpensAtTheSideItsItemNames) {
    struct Case {
        std::string side;
        ImVec2 menu;
    };
    for (const Case& c : std::vector<Case>{{"right", {100, 200}}, {"left", {450, 200}}, {"below", {300, 100}}}) {
        const ContextMenu menu = menu_at(c.menu.x, c.menu.y, c.side);
        const std::optional<ImRect> row = rest_on(menu, "With a card");
        ASSERT_TRUE(row) << c.side;
        const std::optional<ImRect> card = h.painted_rect("Words of the card");
        ASSERT_TRUE(card) << c.side << ": no card";
        if (c.side == "right") {
            EXPECT_GT(card->Min.x, row->Max.x) << "the card opens right of its row";
        } else if (c.side == "left") {
            EXPECT_LT(card->Max.x, c.menu.x) << "the card opens left of the menu";
        } else {
            EXPECT_GT(card->Min.y, row->Max.y) << "the card opens below its row";
        }
        h.advance(5.0);
        h.pointer_move({790, 590});
        for (int i = 0; i < 4; ++i) frame([] {});
    }
}

TEST_F(MenuCardTest, ARowWithoutACardShowsNone) {
    const ContextMenu menu = menu_at(100, 200, std::nullopt);
    ASSERT_TRUE(rest_on(menu, "With a card"));
    EXPECT_FALSE(h.painted_rect("Words of the card"));
    ASSERT_TRUE(rest_on(menu_at(100, 200, "right"), "Without a card"));
    EXPECT_FALSE(h.painted_rect("Words of the card")) << "the card is its own row's";
}

}  // namespace
}  // namespace tavrik
