#include <gtest/gtest.h>

#include <utility>

#include "ui/shell/status/log_texts.h"
#include "ui/shell/status/status_texts.h"

namespace tavrik {
namespace {

TEST(StatusTexts, SaveStatePrecedence) {
    EXPECT_EQ(save_state_text(true, true, true).label, "Only to read");
    EXPECT_TRUE(save_state_text(true, true, true).pill);
    EXPECT_EQ(save_state_text(false, true, true).label, "Saving");
    EXPECT_EQ(save_state_text(false, false, true).label, "Edited");
    EXPECT_EQ(save_state_text(false, false, false).label, "Saved");
    EXPECT_FALSE(save_state_text(false, false, false).pill);
    EXPECT_EQ(save_state_text(false, false, false).tooltip, "Everything is saved");
}

TEST(StatusTexts, NoticesPill) {
    EXPECT_EQ(notice_count_text(99), "99");
    EXPECT_EQ(notice_count_text(100), "99+");
    EXPECT_EQ(notice_tooltip(1), "One notice waiting");
    EXPECT_EQ(notice_tooltip(3), "3 notices waiting");
}

TEST(StatusTexts, CountsAndReadingTime) {
    EXPECT_EQ(word_count_text(0), "0 words");
    EXPECT_EQ(word_count_text(1), "1 word");
    EXPECT_EQ(status_reading_time(0), "Nothing to read yet");
    EXPECT_EQ(status_reading_time(1), "About a minute to read");
    EXPECT_EQ(status_reading_time(220), "About a minute to read");
    EXPECT_EQ(status_reading_time(221), "About 2 minutes to read");
    EXPECT_EQ(line_count_text(1), "1 line");
    EXPECT_EQ(line_count_text(4), "4 lines");
    EXPECT_EQ(caret_text(3, 7, 0), "Ln 3, Col 7");
    EXPECT_EQ(caret_text(3, 7, 5), "Ln 3, Col 7  (5 selected)");
    EXPECT_EQ(cursors_text(2), "2 cursors");
    EXPECT_EQ(board_counts_text(1, 0), "1 card, 0 arrows");
    EXPECT_EQ(board_counts_text(2, 1), "2 cards, 1 arrow");
}

TEST(StatusTexts, ZoomIsShortestFloatText) {
    EXPECT_EQ(zoom_text(1.0f), "100%");
    EXPECT_EQ(zoom_text(0.5f), "50%");
    EXPECT_EQ(zoom_text(1.1f), "110%");
    // 0.15f × 100 in floats is 15.000000953…: no rounding to whole percents.
    EXPECT_EQ(zoom_text(0.15f), "15.000001%");
    EXPECT_EQ(zoom_text(0.333f), "33.3%");
    // The window's zoom, said when it changes, in whole percents.
    for (const auto& [zoom, said] : {std::pair{1.0f, "Zoom 100%"}, std::pair{1.1f, "Zoom 110%"},
                                     std::pair{0.7f, "Zoom 70%"}, std::pair{1.2f + 0.1f, "Zoom 130%"}})
        EXPECT_EQ(window_zoom_text(zoom), said) << zoom;
}

TEST(StatusTexts, Breadcrumb) {
    EXPECT_EQ(breadcrumb_segments("a/b/c.md"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(breadcrumb_segments("a\\b.canvas"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(breadcrumb_segments("notes/x.txt"), (std::vector<std::string>{"notes", "x.txt"}));
}

TEST(LogTexts, Summaries) {
    EXPECT_EQ(timing_summary({3, 12.34, 999, std::nullopt}), "3 calls · 12.3 ms · 999 allocs");
    EXPECT_EQ(timing_summary({1, 1.0, 1000, std::nullopt}), "1 calls · 1.0 ms · 1.0k allocs");
    EXPECT_EQ(timing_summary({1, 1.0, 1000000, std::make_pair(std::string("layout"), 0.25)}),
              "1 calls · 1.0 ms · 1.0M allocs · slowest layout 0.2 ms");
    EXPECT_EQ(times_summary({1, 2.0, 2.0}), "once · 2.0 ms in all · at most 2.0 ms");
    EXPECT_EQ(times_summary({2, 3.0, 2.5}), "2 times · 3.0 ms in all · at most 2.5 ms");
}

}  // namespace
}  // namespace tavrik
