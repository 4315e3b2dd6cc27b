#include "ui/kit/widgets/overlays.h"

#include "ui/kit/widgets/buttons.h"

#include "ui/kit/widgets/hover_card.h"
#include "ui/kit/widgets/hover_card_body.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/notice_card.h"
#include "ui/kit/widgets/tests/kit_fixture.h"

namespace tavrik {
namespace {

using OverlaysTest = KitTest;

TEST_F(OverlaysTest, BackdropCatchesClicksAndScalesTheScrim) {
    theme.scrim = Color32{0, 0, 0, 0xc0};
    EXPECT_EQ(theme.scrim.scaled(0.92f), (Color32{0, 0, 0, 0xb1}));
    bool clicked = false;
    auto draw = [&] { clicked = modal_backdrop("palette-backdrop", theme, Layer::Middle, 0.0f); };
    frame(draw);
    click({400, 300}, draw);
    EXPECT_TRUE(clicked);  // invisible, still catching clicks
}

TEST_F(OverlaysTest, GripSensesOnlyItsVisiblePartAndDrags) {
    Response r;
    auto draw = [&] {
        ImGui::PushClipRect(ImVec2(0, 0), ImVec2(800, 200), true);
        r = resize_grip(make_id("sidebar-grip"), theme, 240, 0, 500);
        ImGui::PopClipRect();
    };
    frame(draw);
    EXPECT_EQ(r.rect.Max.y, 200.0f);
    EXPECT_EQ(*node(make_id("sidebar-grip"))->label, "Resize");
    h.pointer_move({240, 100});
    auto out = frame(draw);
    EXPECT_EQ(out.cursor, CursorIcon::ResizeHorizontal);
    h.pointer_press({240, 100});
    frame(draw);
    h.pointer_move({260, 100});
    frame(draw);
    h.pointer_move({280, 100});
    frame(draw);
    EXPECT_TRUE(r.dragged);
}

TEST_F(OverlaysTest, HintBubbleWidth) {
    float left = 0, text_w = 0;
    frame([&] { left = hint_bubble(kit, "", 300, 20); });
    EXPECT_EQ(left, 288.0f);
    frame([&] { hint_bubble(kit, "/", 300, 20); });
    frame([&] {
        left = hint_bubble(kit, "/", 300, 20);
        text_w = width_of(layout_face_text(face, "/", theme.text_muted, false, 11.5f, 560, 180));
    });
    EXPECT_NEAR(left, 288.0f - text_w, 0.01);
}

TEST_F(OverlaysTest, HeldForWaitsWithARepaint) {
    const Id id = make_id("decode-picture");
    bool held = true;
    h.set_time(5.0);
    auto out = frame([&] { held = held_for(id, true, 0.15); });
    EXPECT_FALSE(held);
    ASSERT_TRUE(out.repaint_after);
    EXPECT_NEAR(*out.repaint_after, 0.15, 1e-9);
    h.advance(0.15);
    frame([&] { held = held_for(id, true, 0.15); });
    EXPECT_TRUE(held);
    frame([&] { held = held_for(id, false, 0.15); });  // a break starts the wait again
    frame([&] { held = held_for(id, true, 0.15); });
    EXPECT_FALSE(held);
    frame([&] { held = held_for(make_id("now"), true, 0.0); });
    EXPECT_TRUE(held);
}

TEST_F(OverlaysTest, NoticeCardLayoutAndClicks) {
    CardResponse r;
    bool hover_close = false;
    auto draw = [&] {
        r = closable_card({.actions = {"Reload", "Keep mine", "Compare"},
                           .icon = kit_icons::alert,
                           .icon_tint = theme.warning,
                           .kit = kit,
                           .id = make_id("notice-card"),
                           .body = "The note changed on disk.",
                           .width = 400,
                           .close_on_hover = hover_close});
    };
    frame(draw);
    const float body_h = height_of(layout_plain_text("The note changed on disk.", theme.text, 12.5f, 316));
    EXPECT_NEAR(r.rect.GetHeight(), 14 + body_h + 14 + 38, 0.01);  // three short buttons, one row
    EXPECT_FALSE(r.dismissed);
    click({400 - 24, 24}, draw);  // the close button
    EXPECT_TRUE(r.dismissed);
    hover_close = true;
    h.pointer_move({700, 500});
    frame(draw);
    EXPECT_EQ(node(id_with(make_id("notice-card"), "close")), nullptr);
    h.pointer_move({100, 20});
    frame(draw);
    EXPECT_NE(node(id_with(make_id("notice-card"), "close")), nullptr);
}

TEST_F(OverlaysTest, NoticeCardActionsAndClickableCard) {
    CardResponse r;
    auto draw = [&] {
        r = closable_card({.actions = {"Undo"}, .icon = kit_icons::bell, .icon_tint = theme.accent,
                           .kit = kit, .id = make_id("toast"), .body = "Moved to the trash.",
                           .width = 320, .clickable = true});
    };
    frame(draw);
    const AccessNode* undo = node(id_with(id_with(make_id("toast"), "action"), std::uint64_t{0}));
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->rect.max_x - undo->rect.min_x, 72.0f);  // a short label gets 72
    const ImVec2 on_undo{(undo->rect.min_x + undo->rect.max_x) / 2, (undo->rect.min_y + undo->rect.max_y) / 2};
    click(on_undo, draw);
    EXPECT_EQ(r.action, 0u);
    EXPECT_FALSE(r.dismissed);
    click({20, r.rect.Max.y - 4}, draw);
    EXPECT_TRUE(r.dismissed);
    EXPECT_FALSE(r.action);
}

TEST_F(OverlaysTest, HoverTipShowsAfterTheDelay) {
    Response anchor;
    const Id id = make_id("copy-button");
    auto draw = [&] {
        anchor = kit_button(kit, ImRect(100, 100, 140, 130), id, kit_icons::copy, "", Tone::Plain);
        hover_tip(kit, anchor, "Copy\nCtrl+C");
    };
    h.set_time(1.0);
    h.pointer_move({120, 115});
    auto out = frame(draw);
    EXPECT_EQ(hover_card_owner(), id_with(id, "tip"));
    ASSERT_TRUE(out.repaint_after);
    EXPECT_NEAR(*out.repaint_after, 0.45, 1e-6);
    bool shown = false;
    for (const auto& p : h.painted_text()) shown |= p.text == "Copy";
    EXPECT_FALSE(shown);
    h.advance(0.7);
    frame(draw);
    for (const auto& p : h.painted_text()) shown |= p.text == "Copy";
    EXPECT_TRUE(shown);
    ASSERT_NE(node(id), nullptr);
    EXPECT_EQ(*node(id)->description, "Copy\nCtrl+C");
    for (const auto& p : h.painted_text())
        if (p.text == "Copy") {
            EXPECT_GT(p.rect.Min.y, 130.0f);  // below the anchor
        }
    h.pointer_move({600, 500});
    frame(draw);
    h.advance(0.2);
    frame(draw);
    EXPECT_FALSE(hover_card_owner());
}

TEST(HoverTipRules, TitleDetailAndSide) {
    TipText one = split_tip("Next (Enter)");
    EXPECT_EQ(one.title, "Next (Enter)");
    EXPECT_FALSE(one.detail);
    TipText three = split_tip("Rectangle\nR or 2\nmore");
    EXPECT_EQ(three.title, "Rectangle");
    EXPECT_EQ(*three.detail, "R or 2\nmore");

    EXPECT_EQ(tip_side(ImRect(0, 400, 10, 481), 600), CardSide::Above);
    EXPECT_EQ(tip_side(ImRect(0, 400, 10, 480), 600), CardSide::Below);
}

TEST_F(OverlaysTest, HoverCardBodyWrapsTheTitleAndPutsTheDetailTwoPointsBelow) {
    HoverCardLines one, two;
    float min_width = 0.0f;
    auto draw = [&] {
        ImGui::SetNextWindowPos(ImVec2(50, 50));
        ImGui::Begin("body-probe", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize);
        one = hover_card_body(kit, {.title = "Copy", .wrap_width = 200, .card_width = 240, .margin = 8});
        min_width = ImGui::GetCurrentWindow()->DC.CursorMaxPos.x - ImGui::GetCurrentWindow()->DC.CursorStartPos.x;
        ImGui::End();
        ImGui::Begin("body-probe-2", nullptr, ImGuiWindowFlags_NoDecoration);
        two = hover_card_body(kit, {.title = "Words toward today's goal, written in a sentence that runs on",
                                    .detail = "Ctrl+G",
                                    .wrap_width = 90,
                                    .card_width = 108,
                                    .margin = 8});
        ImGui::End();
    };
    frame(draw);
    frame(draw);
    const float line = height_of(plain_text("Copy", 12.5f, theme.text, 1000));
    // One line, no detail; the content is still as wide as the card less its margins.
    EXPECT_NEAR(one.title.GetHeight(), line, 0.5f);
    EXPECT_FALSE(one.detail);
    EXPECT_GE(min_width, 224.0f);
    // A long title wraps at the wrap width (plus a point); the detail starts two points under its last line.
    EXPECT_GT(two.title.GetHeight(), 2.0f * line - 0.5f);
    EXPECT_LE(two.title.GetWidth(), 91.0f);
    ASSERT_TRUE(two.detail);
    // The toolkit puts items on whole pixels.
    EXPECT_NEAR(two.detail->Min.y, two.title.Max.y + 2.0f, 1.0f);
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

TEST_F(OverlaysTest, InteractiveCardTakesClicks) {
    Response anchor;
    bool clicked = false;
    const Id id = make_id("status-badge");
    auto draw = [&] {
        anchor = kit_button(kit, ImRect(100, 500, 160, 530), id, kit_icons::bell, "", Tone::Plain);
        HoverCardParams p{.theme = &theme, .owner = id, .anchor = anchor.rect, .width = 324, .margin = 12,
                          .interactive = true, .side = CardSide::Above};
        hover_card(p, anchor.hovered, [&] {
            clicked |= kit_button(kit, ImRect(ImGui::GetCursorScreenPos(),
                                              ImVec2(ImGui::GetCursorScreenPos().x + 100, ImGui::GetCursorScreenPos().y + 30)),
                                  make_id("card-action"), kit_icons::none, "Open", Tone::Primary)
                           .clicked;
            ImGui::Dummy(ImVec2(100, 30));
        });
    };
    h.set_time(1.0);
    h.pointer_move({130, 515});
    frame(draw);
    h.advance(1.0);
    frame(draw);
    frame(draw);
    const AccessNode* open = node(make_id("card-action"));
    ASSERT_NE(open, nullptr);
    const ImVec2 on_open{(open->rect.min_x + open->rect.max_x) / 2, (open->rect.min_y + open->rect.max_y) / 2};
    h.pointer_move({130, 495});  // through the corridor
    frame(draw);
    h.pointer_move(on_open);
    frame(draw);
    click(on_open, draw);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(hover_card_owner(), id);
}

}  // namespace
}  // namespace tavrik
