#include <gtest/gtest.h>

#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/shell/notices/notice_cards.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {
namespace {

class NoticeCardsTest : public ::testing::Test {
protected:
    NoticeCardsTest() : kit{theme, face}, center(&h.gui()) { h.gui().log_painted_text = true; }

    std::optional<NoticeWhat> frame() {
        std::optional<NoticeWhat> out;
        h.frame([&] { out = show_notices(center, kit, 780.0f, 560.0f); });
        return out;
    }
    // Moves the pointer, presses, releases; the answer of any of those frames.
    std::optional<NoticeWhat> click(ImVec2 at) {
        h.pointer_move(at);
        std::optional<NoticeWhat> out = frame();
        h.pointer_press(at);
        if (auto a = frame()) out = a;
        h.pointer_release(at);
        if (auto a = frame()) out = a;
        return out;
    }

    Harness h;
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    KitContext kit;
    NoticeCenter center;
};

TEST_F(NoticeCardsTest, NewestCardSitsAtTheCornerAndOlderOnesStackAbove) {
    post_notice(center.sender, Notice::info("older card"));
    post_notice(center.sender, Notice::info("newer card"));
    h.advance(0.01);
    frame();
    h.advance(1.0);  // past the entrance
    frame();
    const auto newer = h.painted_rect("newer card");
    const auto older = h.painted_rect("older card");
    ASSERT_TRUE(newer && older);
    EXPECT_LT(older->Max.y, newer->Min.y);
    EXPECT_LE(newer->Max.x, 780.0f);
    EXPECT_GT(newer->Max.x, 780.0f - 340.0f);
}

TEST_F(NoticeCardsTest, ActionButtonAnswersAndTakesTheCardOff) {
    post_notice(center.sender, Notice::info("Moved to the trash").with_put_back("Undo", {"a.md"}));
    frame();
    h.advance(1.0);
    frame();
    const auto undo = h.painted_rect("Undo");
    ASSERT_TRUE(undo);
    const auto answer = click(undo->GetCenter());
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, NoticeWhat(notice_action::PutBack{{"a.md"}}));
    EXPECT_TRUE(center.shown.empty());
    EXPECT_EQ(center.listed.size(), 1u);
}

TEST_F(NoticeCardsTest, CardUnderThePointerDoesNotRunOut) {
    post_notice(center.sender, Notice::info("hover me"));
    frame();
    h.advance(1.0);
    frame();
    const auto rect = h.painted_rect("hover me");
    ASSERT_TRUE(rect);
    h.pointer_move(rect->GetCenter());
    frame();
    h.advance(10.0);  // far past the five seconds, still under the pointer
    frame();
    ASSERT_EQ(center.shown.size(), 1u);
    h.pointer_move({5, 5});
    frame();
    const double left_at = h.time();
    h.advance(1.4);
    frame();
    EXPECT_EQ(center.shown.size(), 1u);
    ASSERT_TRUE(center.shown[0].expires);
    EXPECT_GE(*center.shown[0].expires, left_at + 1.5 - 1e-9);
    h.advance(0.2);
    frame();
    EXPECT_TRUE(center.shown.empty());
}

TEST_F(NoticeCardsTest, StickyCardShowsItsCloseButtonAndAsksNoTimedRepaint) {
    post_notice(center.sender, Notice::error("Could not save").sticky());
    frame();
    h.advance(1.0);
    const PlatformOutput out = h.frame([&] { show_notices(center, kit, 780.0f, 560.0f); });
    EXPECT_FALSE(out.repaint_after);
    ASSERT_EQ(center.shown.size(), 1u);
    h.advance(100.0);
    frame();
    EXPECT_EQ(center.shown.size(), 1u);
}

TEST_F(NoticeCardsTest, TimedCardAsksRepaintWhenDue) {
    post_notice(center.sender, Notice::info("soon gone"));
    frame();
    h.advance(1.0);
    const PlatformOutput out = h.frame([&] { show_notices(center, kit, 780.0f, 560.0f); });
    ASSERT_TRUE(out.repaint_after);
    EXPECT_NEAR(*out.repaint_after, 4.0, 1e-6);
}

TEST_F(NoticeCardsTest, NotificationsListHandsBackTheBodysRequest) {
    post_notice(center.sender, Notice::info("listed"));
    age_notices(center, 0.0);
    std::size_t seen = 0;
    const NoticesPanelBody body = [&](const KitContext&, const std::vector<NoticeRecord>& listed,
                                      bool muted, double) -> std::optional<NoticePanelRequest> {
        seen = listed.size();
        return notice_request::SetMuted{!muted};
    };
    std::optional<NoticePanelRequest> request;
    h.frame([&] {
        request = show_notices_list(ImRect(0, 0, 300, 400), center.listed, false, 1.0, kit, body);
    });
    EXPECT_EQ(seen, 1u);
    ASSERT_TRUE(request);
    EXPECT_TRUE(std::get<notice_request::SetMuted>(*request).muted);
    // Without a body (the panel's list is not drawn), nothing is asked.
    h.frame([&] {
        request = show_notices_list(ImRect(0, 0, 300, 400), center.listed, false, 1.0, kit, {});
    });
    EXPECT_FALSE(request);
}

}  // namespace
}  // namespace tavrik
