#include <gtest/gtest.h>

#include <vector>

#include "ui/kit/dialog/dialog_content.h"
#include "ui/kit/dialog/dialog_host.h"
#include "ui/kit/dialog/dialog_layout.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/gui/region.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/theme/theme.h"
#include "ui/kit/widgets/text_input.h"

namespace tavrik {
namespace {

TEST(DialogLayout, CardWidth) {
    const struct {
        float window;
        bool items;
        bool tag;
        float buttons;
        float width;
    } cases[] = {
        {1280, false, false, 0, 400}, {1280, true, false, 0, 460}, {1280, true, true, 0, 520},
        {500, true, true, 0, 452},    {328, false, false, 0, 280}, {200, false, false, 0, 280},
        // Four buttons wider than the card widen it, as far as the window allows.
        {1280, false, false, 450, 494}, {1280, true, true, 450, 520}, {480, false, false, 450, 432},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dialog_card_width(c.window, c.items, c.tag, c.buttons), c.width) << c.window << " " << c.buttons;
}

TEST(DialogLayout, BodyScrolling) {
    DialogBodyParts parts{.has_items = true, .has_items_heading = true, .list_height = 30.0f * 40};
    // Room = 800 − 48 − (36 + 22) − 76 = 618: the list scrolls alone with 618 − 34.
    DialogBodyPlan plan = plan_dialog_body(800, 36, parts);
    EXPECT_EQ(plan.scroll, DialogScroll::ListOnly);
    EXPECT_EQ(plan.height, 618.0f);
    EXPECT_EQ(plan.list_height, 584.0f);

    // Other parts leave less than 120 for the list: the whole body scrolls.
    parts.has_footnote = true;
    parts.footnote_height = 490.0f;
    plan = plan_dialog_body(800, 36, parts);
    EXPECT_EQ(plan.scroll, DialogScroll::WholeBody);
    EXPECT_EQ(plan.height, 618.0f);

    // Exactly 120 left: still the list alone.
    parts.footnote_height = 618.0f - 34.0f - 12.0f - 120.0f;
    EXPECT_EQ(plan_dialog_body(800, 36, parts).scroll, DialogScroll::ListOnly);

    // Fits: natural height, nothing scrolls.
    DialogBodyParts small{
        .has_items = true, .list_height = 90.0f, .error_height = 18.0f, .has_error = true};
    plan = plan_dialog_body(800, 36, small);
    EXPECT_EQ(plan.scroll, DialogScroll::None);
    EXPECT_EQ(plan.height, 14.0f + 90.0f + 18.0f + 32.0f);

    // A tiny window still gives the body 60.
    EXPECT_EQ(plan_dialog_body(100, 36, parts).height, 60.0f);
    EXPECT_EQ(dialog_card_height(40, 100), 22 + 40 + 100 + 22 + 32 + 22);
    EXPECT_EQ(dialog_button_width(10), 84.0f);
    EXPECT_EQ(dialog_button_width(100), 128.0f);
    EXPECT_EQ(dialog_button_width(900), 428.0f);
}

class DialogHostTest : public ::testing::Test {
protected:
    DialogHostTest() : kit{theme, face} { h.gui().log_painted_text = true; }

    std::optional<std::size_t> frame() {
        std::optional<std::size_t> out;
        h.frame([&] {
            DialogView v = view;
            v.buttons = buttons;
            v.items = items;
            out = dialog_host(kit, v);
        });
        return out;
    }
    std::optional<std::size_t> click(ImVec2 at) {
        h.pointer_move(at);
        auto a = frame();
        h.pointer_press(at);
        if (auto b = frame()) a = b;
        h.pointer_release(at);
        if (auto b = frame()) a = b;
        return a;
    }

    Harness h{{.screen_size = {1000, 700}}};
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    KitContext kit;
    std::vector<DialogButton> buttons = {{"Delete", DialogButtonStyle::Danger},
                                         {"Cancel", DialogButtonStyle::Plain}};
    std::vector<DialogItem> items;
    DialogView view{.title = "Delete note?", .message = "It goes to the trash."};
};

TEST_F(DialogHostTest, NoButtonsDrawsNothing) {
    buttons.clear();
    h.key(Key::Escape);
    EXPECT_EQ(frame(), std::nullopt);
    EXPECT_FALSE(h.painted_rect("Delete note?"));
}

TEST_F(DialogHostTest, DangerDefaultWaitsForTheOpening) {
    h.set_time(5.0);
    frame();
    h.advance(0.1);
    h.key(Key::Enter);
    EXPECT_EQ(frame(), std::nullopt);  // consumed, not confirmed
    h.advance(0.1);
    h.key(Key::Enter);
    EXPECT_EQ(frame(), 0u);
}

TEST_F(DialogHostTest, PrimaryDefaultConfirmsAtOnce) {
    buttons.front().style = DialogButtonStyle::Primary;
    h.key(Key::Enter);
    EXPECT_EQ(frame(), 0u);
}

TEST_F(DialogHostTest, KeyRules) {
    buttons.front().style = DialogButtonStyle::Primary;
    view.enter_confirms = false;
    h.key(Key::Enter);
    EXPECT_EQ(frame(), std::nullopt);
    h.key(Key::Escape);
    EXPECT_EQ(frame(), 1u);

    view.enter_confirms = true;
    h.key(Key::Enter);
    h.key(Key::Escape);
    EXPECT_EQ(frame(), 0u);  // Enter wins when it may confirm
    view.enter_confirms = false;
    h.key(Key::Enter);
    h.key(Key::Escape);
    EXPECT_EQ(frame(), 1u);
}

TEST_F(DialogHostTest, OneButtonEscapeAndBackdropAnswerIt) {
    buttons = {{"OK", DialogButtonStyle::Primary}};
    h.key(Key::Escape);
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(click({10, 10}), 0u);
}

TEST_F(DialogHostTest, BackdropGivesTheCancelAnswerAndAButtonWins) {
    h.set_time(1.0);
    frame();
    h.advance(1.0);
    EXPECT_EQ(click({10, 10}), 1u);
    frame();
    const auto del = h.painted_rect("Delete");
    ASSERT_TRUE(del);
    EXPECT_EQ(click(del->GetCenter()), 0u);

    // A key answer and a backdrop click in one frame: the key's answer stays.
    h.pointer_move({10, 10});
    frame();
    h.pointer_press({10, 10});
    frame();
    h.pointer_release({10, 10});
    h.key(Key::Enter);
    EXPECT_EQ(frame(), 0u);
}

TEST_F(DialogHostTest, CardIsCentredAndNarrowWindowsKeep280) {
    frame();
    h.advance(1.0);
    frame();
    auto card = area_rect(make_id("dialog"));
    ASSERT_TRUE(card);
    EXPECT_FLOAT_EQ(card->GetWidth(), 400.0f);
    EXPECT_FLOAT_EQ(card->GetCenter().x, 500.0f);
    EXPECT_NEAR(card->GetCenter().y, 350.0f, 0.01);
    // Buttons: Delete rightmost.
    const auto del = h.painted_rect("Delete");
    const auto cancel = h.painted_rect("Cancel");
    ASSERT_TRUE(del && cancel);
    EXPECT_GT(del->Min.x, cancel->Max.x);

    Harness narrow({.screen_size = {300, 500}});
    float narrow_width = 0.0f;
    for (int i = 0; i < 2; ++i)
        narrow.frame([&] {
            dialog_host(kit, {.title = "T", .message = "M", .buttons = buttons});
            narrow_width = area_rect(make_id("dialog"))->GetWidth();
        });
    EXPECT_FLOAT_EQ(narrow_width, 280.0f);
}

TEST_F(DialogHostTest, OpeningRisesAndIsNotReplayedForTheSameTitle) {
    h.set_time(2.0);
    frame();
    const float start_top = area_rect(make_id("dialog"))->Min.y;
    h.advance(0.5);
    frame();
    const float settled = area_rect(make_id("dialog"))->Min.y;
    EXPECT_NEAR(start_top - settled, 12.0f, 0.01);
    h.advance(0.01);
    frame();
    EXPECT_FLOAT_EQ(area_rect(make_id("dialog"))->Min.y, settled);
}

TEST_F(DialogHostTest, FocusOutsideIsTakenAwayFocusInsideStays) {
    const Id outside = make_id("editor-behind");
    const Id inside = make_id("passphrase");
    std::string text;
    h.gui().request_focus(outside);
    view.extra = [&] {
        ImGui::PushItemWidth(200);
        text_input({.kit = kit, .id = inside, .buffer = text, .placeholder = "Passphrase"});
        ImGui::PopItemWidth();
    };
    frame();
    EXPECT_FALSE(h.gui().has_focus(outside));
    h.gui().request_focus(inside);
    frame();
    frame();
    EXPECT_TRUE(h.gui().has_focus(inside));
    // The extra content's height is remembered and the card grows to it.
    EXPECT_GT(dialog_extra_height(view.title), 14.0f);
}

TEST_F(DialogHostTest, TallListScrollsInAShortWindow) {
    for (int i = 0; i < 60; ++i) items.push_back({"item " + std::to_string(i), "", 0});
    frame();
    frame();
    const auto card = area_rect(make_id("dialog"));
    ASSERT_TRUE(card);
    EXPECT_LE(card->GetHeight(), 700.0f - 48.0f + 0.01f);
    EXPECT_TRUE(h.painted_rect("item 0"));
    EXPECT_FALSE(h.painted_rect("item 59"));
}

TEST_F(DialogHostTest, TallFootnoteScrollsTheWholeBody) {
    Harness short_window({.screen_size = {800, 300}});
    std::string footnote;
    for (int i = 0; i < 40; ++i) footnote += "A long footnote line that keeps going. ";
    const std::vector<DialogItem> two = {{"a", "", 0}, {"b", "", 0}};
    bool whole_body = false;
    float card_height = 0.0f;
    for (int i = 0; i < 3; ++i)
        short_window.frame([&] {
            dialog_host(kit, {.title = "Tall",
                              .message = "M",
                              .buttons = buttons,
                              .items = two,
                              .footnote = footnote});
            card_height = area_rect(make_id("dialog"))->GetHeight();
            whole_body = ImGui::FindWindowByName("##dialog") != nullptr &&
                         std::any_of(ImGui::GetCurrentContext()->Windows.begin(),
                                     ImGui::GetCurrentContext()->Windows.end(), [](ImGuiWindow* w) {
                                         return w->ParentWindow && w->ScrollMax.y > 0.0f;
                                     });
        });
    EXPECT_TRUE(whole_body);
    EXPECT_LE(card_height, 300.0f - 48.0f + 60.0f);  // the body keeps its 60-point minimum
}

}  // namespace
}  // namespace tavrik
