#include <gtest/gtest.h>

#include "ui/kit/harness/harness.h"
#include "ui/kit/text_pieces/one_line_text.h"
#include "ui/kit/text_pieces/typed_text.h"

namespace tavrik {
namespace {

TEST(TypedPrefix, Cases) {
    const struct {
        const char* text;
        double now, start, per;
        const char* typed;
    } cases[] = {
        {"abc", 1.25, 1.0, 0.1, "ab"},       {"abc", 0.5, 1.0, 0.1, ""},
        {"abc", 0.5, 1.0, 0.0, "abc"},       {"abc", 0.5, 1.0, -1.0, "abc"},
        {"abc", 9.0, 1.0, 0.1, "abc"},       {"\u00e9t\u00e9", 1.15, 1.0, 0.1, "\u00e9"},
        {"abc", std::nan(""), 1.0, 0.1, ""}, {"", 5.0, 1.0, 0.1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(typed_prefix(c.text, c.now, c.start, c.per), c.typed) << c.text << " " << c.now;
}

TEST(OneLineRichText, CutsWithAnEllipsisOnOneRow) {
    Harness h;
    h.frame([&] {
        const TextFormat plain{.size = 13.0f};
        const TextFormat bold{.size = 13.0f, .weight = 700.0f};
        const std::vector<TextRun> runs = {{"Short ", plain}, {"line", bold}};
        GalleyPtr fits = one_line_rich_text(runs, 400.0f);
        ASSERT_TRUE(fits);
        EXPECT_EQ(fits->rows.size(), 1u);
        EXPECT_FALSE(fits->elided);
        EXPECT_EQ(fits->job->text, "Short line");

        const std::vector<TextRun> long_runs = {{std::string(200, 'x'), plain},
                                                {" later run", bold}};
        GalleyPtr cut = one_line_rich_text(long_runs, 120.0f);
        EXPECT_EQ(cut->rows.size(), 1u);
        EXPECT_TRUE(cut->elided);
        EXPECT_LE(cut->size().x, 120.5f);
        EXPECT_FALSE(cut->glyph_of_char(CharIdx{202}));  // the later run does not show

        GalleyPtr empty = one_line_rich_text({}, 100.0f);
        EXPECT_LE(empty->rows.size(), 1u);
    });
}

}  // namespace
}  // namespace tavrik
