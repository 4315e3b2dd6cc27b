#include <gtest/gtest.h>

#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/shell/notices/notices_panel.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {
namespace {

NoticeRecord record(std::uint64_t id, Notice notice, double time, std::uint32_t count = 1) {
    return NoticeRecord{std::move(notice), id, time, count, false};
}

class NoticesPanelTest : public ::testing::Test {
protected:
    NoticesPanelTest() : kit{theme, face} { h.gui().log_painted_text = true; }

    std::optional<NoticesPanelAction> frame() {
        std::optional<NoticesPanelAction> out;
        h.frame([&] { out = notices_panel(kit, listed, muted, now); });
        return out;
    }
    std::optional<NoticesPanelAction> click(ImVec2 at) {
        std::optional<NoticesPanelAction> out;
        h.pointer_move(at);
        frame();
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
    std::vector<NoticeRecord> listed;
    bool muted = false;
    double now = 10000.0;
};

TEST_F(NoticesPanelTest, EmptyPanelKeepsTheMuteButtonOnly) {
    frame();
    EXPECT_TRUE(h.painted_rect("Nothing yet"));
    EXPECT_TRUE(h.painted_rect(
        "What tavrik and your plugins have to say shows up here, and stays until you close tavrik."));
    const float right = 800.0f - 12.0f;
    const auto asked = click({right - 12.0f, 11.0f});
    ASSERT_TRUE(asked);
    EXPECT_TRUE(std::get<notice_request::SetMuted>(*asked).muted);
    // No clear button beside it.
    EXPECT_FALSE(click({right - 24.0f - 2.0f - 12.0f, 11.0f}));

    muted = true;
    frame();
    EXPECT_TRUE(h.painted_rect(
        "Notices are muted, so nothing will come up on screen. Whatever arrives is still kept here."));
    EXPECT_FALSE(h.painted_rect("Notices are muted. They still arrive here."));
    const auto unmute = click({right - 12.0f, 11.0f});
    ASSERT_TRUE(unmute);
    EXPECT_FALSE(std::get<notice_request::SetMuted>(*unmute).muted);
}

TEST_F(NoticesPanelTest, AgeLinesCountRepeats) {
    const struct {
        double age;
        std::uint32_t count;
        const char* line;
    } cases[] = {
        {30, 1, "just now"}, {44 * 60, 1, "44m ago"}, {2 * 3600, 1, "2h ago"}, {30, 5, "\u00d75  \u00b7  just now"},
    };
    for (const auto& c : cases) {
        const NoticeRecord r = record(1, Notice::info("x"), now - c.age, c.count);
        EXPECT_EQ(notice_age_line(r, now), c.line);
    }
}

TEST_F(NoticesPanelTest, CardsNewestFirstWithTheirActions) {
    listed.push_back(record(1, Notice::info("older"), now - 120));
    listed.push_back(record(2, Notice::error("newer").with_action("Retry", "sync.retry"), now - 10, 3));
    frame();
    EXPECT_TRUE(h.painted_rect("THIS SESSION  \u00b7  2"));
    const auto older = h.painted_rect("older"), newer = h.painted_rect("newer");
    ASSERT_TRUE(older && newer);
    EXPECT_LT(newer->Min.y, older->Min.y);
    EXPECT_TRUE(h.painted_rect("\u00d73  \u00b7  just now"));
    EXPECT_TRUE(h.painted_rect("2m ago"));

    const auto run = click(h.painted_rect("Retry")->GetCenter());
    ASSERT_TRUE(run);
    EXPECT_EQ(std::get<notice_request::Run>(*run).what, NoticeWhat(notice_action::RunCommand{"sync.retry"}));

    const float right = 800.0f - 12.0f;
    const auto clear = click({right - 24.0f - 2.0f - 12.0f, 11.0f});
    ASSERT_TRUE(clear);
    EXPECT_TRUE(std::holds_alternative<notice_request::ClearAll>(*clear));

    muted = true;
    frame();
    EXPECT_TRUE(h.painted_rect("Notices are muted. They still arrive here."));
}

}  // namespace
}  // namespace tavrik
