#include "core/history/line_merge.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

struct MergeCase {
    const char* name;
    std::string_view base;
    std::string_view ours;
    std::string_view theirs;
    std::optional<std::string_view> merged;  // none: a clash
};

// The edits applied to ours, last first.
std::string applied(std::string ours, const std::vector<MergeEdit>& edits) {
    for (auto it = edits.rbegin(); it != edits.rend(); ++it)
        ours.replace(it->from.value, it->to.value - it->from.value, it->text);
    return ours;
}

TEST(LineMerge, JoinsChangesOfDifferentLinesAndRefusesOnesThatMeet) {
    const MergeCase cases[] = {
        {"disjoint lines", "a\nb\nc\nd\n", "A\nb\nc\nd\n", "a\nb\nc\nD\n", "A\nb\nc\nD\n"},
        {"neighbouring lines", "a\nb\nc\n", "a\nB\nc\n", "a\nb\nC\n", "a\nB\nC\n"},
        {"the same line", "a\nb\nc\n", "a\nbee\nc\n", "a\nbea\nc\n", std::nullopt},
        {"the same change on both sides", "a\nb\nc\n", "a\nB\nc\nd\n", "a\nB\nc\n", "a\nB\nc\nd\n"},
        {"an append while typing in line 3", "# T\n\nwords\nend\n", "# T\n\nwords typed here\nend\n",
         "# T\n\nwords\nend\nline 1\n", "# T\n\nwords typed here\nend\nline 1\n"},
        {"appends on both sides", "a\nb\n", "a\nb\nmine\n", "a\nb\ntheirs\n", std::nullopt},
        {"a line put in before a changed line", "a\nb\nc\n", "a\nB\nc\n", "a\nnew\nb\nc\n", "a\nnew\nB\nc\n"},
        {"a line put in after a changed line", "a\nb\nc\n", "a\nB\nc\n", "a\nb\nnew\nc\n", "a\nB\nnew\nc\n"},
        {"a line taken away beside typing", "a\nb\nc\nd\n", "a\nbb\nc\nd\n", "a\nb\nc\n", "a\nbb\nc\n"},
        {"a line taken away that ours changed", "a\nb\nc\n", "a\nB\nc\n", "a\nc\n", std::nullopt},
        {"a rewrite by rename: a heading changed and a line appended", "# Old\nx\ny\nz\n", "# Old\nx\ny typed\nz\n",
         "# New\nx\ny\nz\nmore\n", "# New\nx\ny typed\nz\nmore\n"},
        {"a rewrite by rename of every line", "x\ny\nz\n", "x\ny typed\nz\n", "X\nY\nZ\n", std::nullopt},
        {"CRLF line ends", "a\r\nb\r\nc\r\n", "a typed\r\nb\r\nc\r\n", "a\r\nb\r\nc\r\nd\r\n",
         "a typed\r\nb\r\nc\r\nd\r\n"},
        {"line ends made CRLF by the other program", "a\nb\n", "a typed\nb\n", "a\r\nb\r\n", std::nullopt},
        {"a missing final newline, appended after", "a\nb\nc", "A\nb\nc", "a\nb\nc\nd", "A\nb\nc\nd"},
        {"a missing final newline, typed into", "a\nb\nc", "a\nb\nc typed", "a\nb\nc\nd", std::nullopt},
        {"a final newline added beside typing", "a\nb", "A\nb", "a\nb\n", "A\nb\n"},
        {"an empty base", "", "mine\n", "theirs\n", std::nullopt},
        {"nothing changed by theirs", "a\nb\n", "a\nB\n", "a\nb\n", "a\nB\n"},
        {"nothing changed by ours", "a\nb\n", "a\nb\n", "a\nb\nc\n", "a\nb\nc\n"},
        {"non-ASCII text", "é\nß\n", "é typed ✓\nß\n", "é\nß\n日本\n", "é typed ✓\nß\n日本\n"},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<LineMerge> merge = merge_lines(c.base, c.ours, c.theirs);
        ASSERT_EQ(merge.has_value(), c.merged.has_value());
        if (!merge) continue;
        EXPECT_EQ(merge->text, *c.merged);
        EXPECT_EQ(applied(std::string(c.ours), merge->edits), merge->text);
        for (std::size_t i = 1; i < merge->edits.size(); ++i)
            EXPECT_LE(merge->edits[i - 1].to, merge->edits[i].from);
    }
}

TEST(LineMerge, AnAppendEverySecondKeepsEveryLineOfBoth) {
    // The other program appends a line at a time while the person types at the end of line 3;
    // each merge is the next base, as the saved merge is what the file then holds.
    std::string base = "# Log\n\nnote\n";
    std::string ours = base;
    std::string theirs = base;
    for (int i = 1; i <= 30; ++i) {
        ours.insert(ours.find("note") + 4, " w" + std::to_string(i));
        theirs += "line " + std::to_string(i) + "\n";
        const std::optional<LineMerge> merge = merge_lines(base, ours, theirs);
        ASSERT_TRUE(merge) << i;
        ours = merge->text;
        base = theirs = merge->text;
    }
    for (int i = 1; i <= 30; ++i) {
        EXPECT_NE(ours.find("line " + std::to_string(i) + "\n"), std::string::npos) << i;
        EXPECT_NE(ours.find(" w" + std::to_string(i)), std::string::npos) << i;
    }
}

}  // namespace
}  // namespace tavrik
