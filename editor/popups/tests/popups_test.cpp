#include <gtest/gtest.h>

#include "editor/popups/caret_menu.h"
#include "editor/popups/hover_cards.h"
#include "editor/popups/peek_card.h"
#include "editor/popups/popup_panel.h"
#include "ui/kit/gui/response.h"
#include "ui/kit/widgets/tests/kit_fixture.h"

namespace tavrik {
namespace {

const ImRect kScreen(0, 0, 800, 600);

TEST(CaretMenuPlacement, HeightsByRows) {
    struct Case {
        CaretMenu menu;
        std::size_t rows;
        float height;
    } cases[] = {
        {CaretMenu::Slash, 0, 56}, {CaretMenu::Slash, 1, 56}, {CaretMenu::Slash, 9, 320},
        {CaretMenu::Link, 0, 42},  {CaretMenu::Link, 3, 102}, {CaretMenu::Link, 20, 252},
    };
    for (const Case& c : cases)
        EXPECT_EQ(caret_menu_height(c.menu, c.rows), c.height) << c.rows;
}

TEST(CaretMenuPlacement, BelowAboveAndInsideTheWindow) {
    // Room below: 6 under the caret, 8 left of it.
    ImVec2 p = caret_menu_origin(CaretMenu::Slash, ImRect(100, 100, 101, 120), 3, kScreen);
    EXPECT_EQ(p.x, 92.0f);
    EXPECT_EQ(p.y, 126.0f);
    // The last line of a short window: above the caret.
    p = caret_menu_origin(CaretMenu::Slash, ImRect(100, 560, 101, 580), 9, kScreen);
    EXPECT_EQ(p.y, 560.0f - 6.0f - 320.0f);
    // Near the right edge: 328 (slash) or 368 (link) stay free.
    EXPECT_EQ(caret_menu_origin(CaretMenu::Slash, ImRect(780, 100, 781, 120), 1, kScreen).x, 472.0f);
    EXPECT_EQ(caret_menu_origin(CaretMenu::Link, ImRect(780, 100, 781, 120), 1, kScreen).x, 432.0f);
    // A window narrower than the menu: the left limit wins.
    EXPECT_EQ(caret_menu_origin(CaretMenu::Link, ImRect(50, 10, 51, 30), 1, ImRect(0, 0, 300, 600)).x,
              8.0f);
}

TEST(PeekCardPlacement, BelowAboveAndPushedLeft) {
    EXPECT_EQ(peek_card_origin({460, 100}, {200, 100}, kScreen).x, 176.0f);
    EXPECT_EQ(peek_card_origin({460, 100}, {200, 100}, kScreen).y, 120.0f);
    // Near the bottom it opens 20 above the anchor.
    EXPECT_EQ(peek_card_origin({200, 100}, {200, 500}, kScreen).y, 380.0f);
    // Near the right edge it stays 8 inside.
    EXPECT_EQ(peek_card_origin({200, 100}, {790, 100}, kScreen).x, 592.0f);
    EXPECT_EQ(peek_card_origin({900, 100}, {400, 100}, kScreen).x, 8.0f);
    // Too tall for either side of an anchor near the middle: over the anchor, inside the window,
    // and a card taller than the window keeps its top in it.
    const float tall = kScreen.GetHeight() - 100.0f;
    const float y = peek_card_origin({200, tall}, {200, kScreen.GetHeight() / 2}, kScreen).y;
    EXPECT_GE(y, 8.0f);
    EXPECT_LE(y + tall, kScreen.Max.y - 8.0f);
    EXPECT_EQ(peek_card_origin({200, kScreen.GetHeight() + 50}, {200, 40}, kScreen).y, 8.0f);
}

TEST(HoverCardSpecs, MarginRules) {
    EXPECT_EQ(hover_card_margin(8.9f), 8.0f);
    EXPECT_EQ(hover_card_margin(-300.0f), -128.0f);
    EXPECT_EQ(hover_card_margin(500.0f), 127.0f);
}

class PopupFrames : public KitTest {};

TEST_F(PopupFrames, PanelPivotAndOutsidePresses) {
    PopupResult r;
    PopupOptions o;
    o.theme = &theme;
    o.id = make_id("find-panel");
    o.pos = {700, 40};
    o.pivot = PopupPivot::right_top();
    o.margin = 5;
    o.exclude = ImRect(0, 0, 50, 50);
    auto draw = [&] { r = popup_panel(o, [] { ImGui::Dummy(ImVec2(200, 30)); }); };
    frame(draw);
    frame(draw);
    EXPECT_NEAR(r.rect.Max.x, 700.0f, 0.5f);
    EXPECT_NEAR(r.rect.Min.y, 40.0f, 0.5f);
    EXPECT_NEAR(r.rect.GetWidth(), 210.0f, 0.5f);
    EXPECT_FALSE(r.pressed_outside);

    h.pointer_move({600, 50});
    h.pointer_press({600, 50});
    frame(draw);
    EXPECT_FALSE(r.pressed_outside);  // on the panel
    h.pointer_release({600, 50});
    frame(draw);

    h.pointer_move({20, 20});
    h.pointer_press({20, 20});
    frame(draw);
    EXPECT_FALSE(r.pressed_outside);  // inside the excluded anchor
    h.pointer_release({20, 20});
    frame(draw);

    h.pointer_move({300, 400});
    h.pointer_press({300, 400});
    frame(draw);
    EXPECT_TRUE(r.pressed_outside);
    h.pointer_release({300, 400});
    frame(draw);

    h.key(Key::Escape);
    frame(draw);
    EXPECT_TRUE(r.escape_pressed);
}

int display_index(const char* name) {
    ImGuiContext& g = *GImGui;
    for (int i = 0; i < g.Windows.Size; ++i)
        if (std::string_view(g.Windows[i]->Name) == name) return i;
    return -1;
}

TEST_F(PopupFrames, PanelWithALayerOrderSitsRightAboveItsParent) {
    const Id popup = make_id("pinned-popup");
    char popup_name[32];
    floating_area_name(popup, popup_name);
    auto draw = [&] {
        for (const char* name : {"##parent-layer", "##other-layer"}) {
            ImGui::SetNextWindowPos(ImVec2(10, 10));
            ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            ImGui::Dummy(ImVec2(50, 50));
            ImGui::End();
        }
        PopupOptions o;
        o.theme = &theme;
        o.id = popup;
        o.pos = {20, 20};
        o.parent = ImHashStr("##parent-layer");
        o.layer_order = 1;
        popup_panel(o, [] { ImGui::Dummy(ImVec2(40, 20)); });
        // Raised last: the other layer ends on top, the popup stays right above its parent.
        ImGui::BringWindowToDisplayFront(ImGui::FindWindowByName("##other-layer"));
    };
    frame(draw);
    frame(draw);
    const int parent = display_index("##parent-layer");
    ASSERT_GE(parent, 0);
    EXPECT_EQ(display_index(popup_name), parent + 1);
    EXPECT_GT(display_index("##other-layer"), parent + 1);
}

TEST_F(PopupFrames, CaretMenuDismissedByAPressElsewhereOnly) {
    CaretMenuFrame m;
    bool picked = false;
    const ImRect caret(100, 100, 101, 120);
    auto draw = [&] {
        m = caret_menu_popup(CaretMenu::Slash, theme, caret, 2, [&] {
            const Response row = interact(ImRect(ImGui::GetCursorScreenPos(),
                                                 ImGui::GetCursorScreenPos() + ImVec2(300, 88)),
                                          make_id("row"), Sense::clicks());
            ImGui::Dummy(ImVec2(300, 88));
            if (row.pressed) picked = true;
            return row.pressed;
        });
    };
    frame(draw);
    frame(draw);
    EXPECT_NEAR(m.rect.Min.x, 92.0f, 0.5f);
    EXPECT_NEAR(m.rect.Min.y, 126.0f, 0.5f);

    click({150, 150}, draw);  // on the menu: chooses, never dismisses
    EXPECT_TRUE(picked);
    EXPECT_FALSE(m.dismissed);

    h.pointer_move({600, 500});
    h.pointer_press({600, 500});
    frame(draw);
    EXPECT_TRUE(m.dismissed);
}

TEST_F(PopupFrames, PeekCardClicksAndPoints) {
    PeekCardFrame f;
    ImVec2 painted_at{-1, -1};
    auto draw = [&] {
        f = peek_card(make_id("editor"), {200, 80}, {300, 100}, theme,
                      [&](ImDrawList*, ImVec2 at) { painted_at = at; });
    };
    frame(draw);
    EXPECT_EQ(painted_at.x, 276.0f);
    EXPECT_EQ(painted_at.y, 120.0f);
    h.pointer_move({300, 150});
    PlatformOutput out = frame(draw);
    EXPECT_EQ(out.cursor, CursorIcon::PointingHand);
    click({300, 150}, draw);
    EXPECT_TRUE(f.clicked);
}

TEST_F(PopupFrames, TipShowsAfterTheDelayAndNamesTheControl) {
    Response control;
    auto draw = [&] {
        control = interact(ImRect(100, 100, 140, 124), make_id("next"), Sense::clicks());
        if (AccessNode* n = h.gui().access_tree().node(control.id, AccessRole::Unknown))
            n->actions |= AccessActionClick;
        show_tip(kit, control, "Next (Enter)");
    };
    h.pointer_move({120, 110});
    frame(draw);
    ASSERT_TRUE(node(make_id("next")));
    EXPECT_EQ(node(make_id("next"))->role, AccessRole::Button);
    EXPECT_EQ(*node(make_id("next"))->label, "Next (Enter)");
    EXPECT_EQ(hover_card_owner(), id_with(make_id("next"), "tip"));
    h.advance(0.3);
    frame(draw);
    EXPECT_FALSE(h.painted_rect("Next (Enter)"));
    h.advance(0.4);
    frame(draw);
    const auto at = h.painted_rect("Next (Enter)");
    ASSERT_TRUE(at);
    EXPECT_GT(at->Min.y, 124.0f);  // below the control
}

TEST_F(PopupFrames, EmptyTipAndFormattedTip) {
    Response control;
    auto draw = [&](std::string_view text) {
        control = interact(ImRect(100, 100, 140, 124), make_id("case"), Sense::clicks());
        h.gui().access_tree().node(control.id, AccessRole::Label);
        if (text.empty()) show_tip(kit, control, text);
        else show_tip_formatted(kit, control, text, "Alt+");
    };
    h.pointer_move({120, 110});
    frame([&] { draw(""); });
    EXPECT_FALSE(hover_card_owner());  // an empty text never shows a card
    frame([&] { draw("Match case ({}C)"); });
    EXPECT_EQ(*node(make_id("case"))->value, "Match case (Alt+C)");  // a label takes a value
}

}  // namespace
}  // namespace tavrik
