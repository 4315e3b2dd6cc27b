#include <gtest/gtest.h>

#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/shell/panels/fixed_row_list.h"
#include "ui/shell/panels/history_compare.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {
namespace {

// Lines from a pattern: '=' unchanged, '+' added, '-' removed.
std::vector<DiffLine> diff_of(std::string_view pattern) {
    std::vector<DiffLine> lines;
    for (char c : pattern) {
        const DiffLineKind kind =
            c == '+' ? DiffLineKind::Added : c == '-' ? DiffLineKind::Removed : DiffLineKind::Unchanged;
        lines.push_back({kind, "line " + std::to_string(lines.size())});
    }
    return lines;
}

// Rows written short: "L" a line row, "F<first>x<count>" a folded run.
std::string rows_text(const std::vector<CompareRow>& rows) {
    std::string out;
    for (const CompareRow& row : rows) {
        if (const auto* f = std::get_if<compare_row::Folded>(&row)) {
            out += "F" + std::to_string(f->first) + "x" + std::to_string(f->count) + " ";
        } else {
            out += "L";
        }
    }
    return out;
}

TEST(CompareRows, ChangesKeepThreeLinesOfContextAndLongRunsFold) {
    const std::string twenty(20, '=');
    const struct {
        const char* name;
        std::string pattern;
        OpenedRuns opened;
        std::string rows;
    } cases[] = {
        {"change between twenty each side", twenty + "+-+" + twenty, {}, "F0x17 LLLLLLLLLF26x17 "},
        {"an opened run shows its lines", twenty + "+-+" + twenty, {0}, std::string(26, 'L') + "F26x17 "},
        {"a hidden run of three is shown", "===" "===" "+" "===" "===", {}, std::string(13, 'L')},
        {"a hidden run of four folds", "+" "===" "====" "===" "+", {}, "LLLLF4x4 LLLL"},
        {"no change at all folds everything", "=====", {}, "F0x5 "},
        {"short unchanged text stays", "===", {}, "LLL"},
        {"empty", "", {}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(rows_text(build_compare_rows(diff_of(c.pattern), c.opened)), c.rows) << c.name;
}

TEST(CompareRows, NumbersFollowEachSide) {
    const std::vector<CompareRow> rows = build_compare_rows(diff_of("=-+="), {});
    ASSERT_EQ(rows.size(), 4u);
    using L = compare_row::Line;
    EXPECT_EQ(std::get<L>(rows[0]), (L{1, 1, 0}));
    EXPECT_EQ(std::get<L>(rows[1]), (L{2, std::nullopt, 1}));
    EXPECT_EQ(std::get<L>(rows[2]), (L{std::nullopt, 2, 2}));
    EXPECT_EQ(std::get<L>(rows[3]), (L{3, 3, 3}));
}

TEST(CompareWindowSize, FollowsTheScreen) {
    const struct {
        ImVec2 screen, size;
    } cases[] = {{{1000, 700}, {860, 616}}, {{2000, 1200}, {1120, 920}}, {{500, 380}, {476, 356}}};
    for (const auto& c : cases) {
        const ImVec2 got = compare_window_size(c.screen);
        EXPECT_FLOAT_EQ(got.x, c.size.x);
        EXPECT_FLOAT_EQ(got.y, c.size.y);
    }
}

TEST(FixedRowList, VisibleRowsCoverTheView) {
    EXPECT_EQ(visible_rows(100, 26, 0, 260).first, 0u);
    EXPECT_EQ(visible_rows(100, 26, 0, 260).last, 10u);
    EXPECT_EQ(visible_rows(100, 26, 30, 260).first, 1u);
    EXPECT_EQ(visible_rows(100, 26, 30, 260).last, 12u);
    EXPECT_EQ(visible_rows(5, 26, 0, 1000).last, 5u);
    EXPECT_EQ(visible_rows(0, 26, 0, 1000).last, 0u);
}

class CompareWindowTest : public ::testing::Test {
protected:
    CompareWindowTest() : kit{theme, face} { h.gui().log_painted_text = true; }

    CompareAnswer frame() {
        CompareAnswer out = CompareAnswer::Nothing;
        h.frame([&] { out = compare_window(kit, data, mode, opened); });
        return out;
    }
    CompareAnswer click(ImVec2 at) {
        CompareAnswer out = CompareAnswer::Nothing;
        h.pointer_move(at);
        frame();
        h.pointer_press(at);
        if (auto a = frame(); a != CompareAnswer::Nothing) out = a;
        h.pointer_release(at);
        if (auto a = frame(); a != CompareAnswer::Nothing) out = a;
        return out;
    }
    ImRect painted(std::string_view text) {
        auto r = h.painted_rect(text);
        EXPECT_TRUE(r) << text;
        return r.value_or(ImRect());
    }

    Harness h{HarnessOptions{.screen_size = {1000, 700}}};
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    KitContext kit;
    CompareData data{.title = "Today, 10:00", .subtitle = "2 hours ago \u00b7 version 2 of 3"};
    CompareMode mode = CompareMode::AgainstBefore;
    OpenedRuns opened;
};

TEST_F(CompareWindowTest, EscapeClosesBeforeAnythingIsDrawn) {
    data.lines = diff_of("=+=");
    h.key(Key::Escape);
    EXPECT_EQ(frame(), CompareAnswer::Close);
    EXPECT_TRUE(h.painted_text().empty());
    EXPECT_EQ(frame(), CompareAnswer::Nothing);
    EXPECT_TRUE(h.painted_rect("Today, 10:00"));
}

TEST_F(CompareWindowTest, ButtonsAnswer) {
    data.lines = diff_of("=+=");
    data.can_restore = true;
    data.has_after = true;
    frame();
    EXPECT_TRUE(h.painted_rect("2 hours ago \u00b7 version 2 of 3"));
    EXPECT_FALSE(h.painted_rect("This is the note now"));
    EXPECT_EQ(click(painted("Copy").GetCenter()), CompareAnswer::Copy);
    EXPECT_EQ(click(painted("Restore").GetCenter()), CompareAnswer::Restore);
    // The window is 860 by 616 and centred: its step buttons sit 28 in from its left edge.
    const float left = (1000 - 860) / 2.0f, cy = (700 - 616) / 2.0f + 40.0f;
    EXPECT_EQ(click({left + 28 + 14, cy}), CompareAnswer::Nothing) << "no version before";
    EXPECT_EQ(click({left + 28 + 32 + 14, cy}), CompareAnswer::After);
    EXPECT_EQ(click({left + 860 - 42, cy}), CompareAnswer::Close);
    EXPECT_EQ(click({10, 10}), CompareAnswer::Close) << "the backdrop";
}

TEST_F(CompareWindowTest, TheNoteNowCannotBeRestored) {
    data.lines = diff_of("=+=");
    data.can_restore = false;
    frame();
    EXPECT_TRUE(h.painted_rect("This is the note now"));
    EXPECT_FALSE(h.painted_rect("Restore"));
}

TEST_F(CompareWindowTest, FoldedRunOpensUntilTheModeChanges) {
    data.lines = diff_of(std::string(20, '=') + "+" + std::string(20, '='));
    frame();
    EXPECT_FALSE(h.painted_rect("line 0"));
    EXPECT_TRUE(h.painted_rect("line 20"));
    click(painted("17 unchanged lines").GetCenter());
    EXPECT_EQ(opened, OpenedRuns{0});
    frame();
    EXPECT_TRUE(h.painted_rect("line 0"));
    click(painted("The version").GetCenter());
    EXPECT_EQ(mode, CompareMode::Alone);
    EXPECT_TRUE(opened.empty());
}

TEST_F(CompareWindowTest, EmptyBodiesSayWhyAndSwitchModes) {
    data.lines = diff_of("===");
    frame();
    EXPECT_TRUE(h.painted_rect("Only blank lines changed"));
    click(painted("Compare with now").GetCenter());
    EXPECT_EQ(mode, CompareMode::AgainstNow);
    frame();
    EXPECT_TRUE(h.painted_rect("Nothing's changed since then"));
    click(painted("See what it changed").GetCenter());
    EXPECT_EQ(mode, CompareMode::AgainstBefore);
    // The first version of a new note, and a save that only filled in properties, say so.
    for (const auto& [quiet, said] : {std::pair{QuietChange::Made, "The note was made"},
                                      std::pair{QuietChange::Properties, "Only its properties changed"}}) {
        data.quiet = quiet;
        frame();
        EXPECT_TRUE(h.painted_rect(said)) << said;
        EXPECT_FALSE(h.painted_rect("Only blank lines changed")) << said;
    }
    data.quiet = QuietChange::BlankLines;

    mode = CompareMode::Alone;
    data.lines.clear();
    data.text = "";
    frame();
    EXPECT_TRUE(h.painted_rect("This version is empty"));
    EXPECT_TRUE(h.painted_rect("The note had no text then."));
    data.text = "first\r\nsecond\n";
    frame();
    EXPECT_TRUE(h.painted_rect("first"));
    EXPECT_TRUE(h.painted_rect("second"));
    EXPECT_TRUE(h.painted_rect("2"));
    EXPECT_FALSE(h.painted_rect("3")) << "a final line break starts no line";
}

TEST_F(CompareWindowTest, OnlyRowsInViewArePainted) {
    std::string pattern;
    for (int i = 0; i < 5000; ++i) pattern += i % 2 ? '+' : '-';
    data.lines = diff_of(pattern);
    frame();
    EXPECT_TRUE(h.painted_rect("line 0"));
    EXPECT_FALSE(h.painted_rect("line 4999"));
    EXPECT_LT(h.painted_text().size(), 200u);
}

}  // namespace
}  // namespace tavrik
