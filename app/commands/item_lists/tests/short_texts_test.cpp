// The short texts of slow frames, repaint causes and the dashboard's tags.
#include "app/commands/item_lists/short_texts.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(ShortTexts, SlowFrameSpansTakeAtMostNWithOneDecimal) {
    const std::vector<SpanSample> spans = {{"update", 12.34}, {"paint", 0.0}, {"save", 7.0}, {"scan", 0.05},
                                           {"extra", 99.0}};
    EXPECT_EQ(slow_frame_span_texts(spans, 4),
              (std::vector<std::string>{"update 12.3 ms", "paint 0.0 ms", "save 7.0 ms", "scan 0.1 ms"}));
    EXPECT_EQ(slow_frame_span_texts(std::span(spans).first(2), 4),
              (std::vector<std::string>{"update 12.3 ms", "paint 0.0 ms"}));
    EXPECT_TRUE(slow_frame_span_texts({}, 4).empty());
}

TEST(ShortTexts, RepaintCausesAndTags) {
    const std::vector<DrawCause> causes = {{"update.cpp", 120}, {"wizard.cpp", 9}};
    EXPECT_EQ(repaint_cause_texts(causes), (std::vector<std::string>{"update.cpp:120", "wizard.cpp:9"}));
    std::vector<std::string> tags;
    for (int i = 0; i < 30; ++i) tags.push_back("t" + std::to_string(i));
    const std::vector<std::string> shown = dashboard_tag_texts(tags, 24);
    ASSERT_EQ(shown.size(), 24u);
    EXPECT_EQ(shown.front(), "#t0");
    EXPECT_EQ(shown.back(), "#t23");
    EXPECT_EQ(dashboard_tag_texts({"a/b", "x"}, 24), (std::vector<std::string>{"#a/b", "#x"}));
}

}  // namespace
}  // namespace tavrik
