#include "core/markdown/tags.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

using Strings = std::vector<std::string>;

TEST(Tags, FrontMatterLists) {
    EXPECT_EQ(front_matter_tags("---\ntags:\n- a\n\n- b\ntitle: x\n- c\n---\n"), (Strings{"a", "b"}));
    EXPECT_EQ(front_matter_tags("---\nTag: [x, \"#y\"]\nTAGS: z w\n---\n"), (Strings{"x", "y", "z", "w"}));
    EXPECT_TRUE(front_matter_tags("no front matter #x").empty());
}

TEST(Tags, ExtractKeepsFirstForms) {
    EXPECT_EQ(extract_tags("---\ntags: [A, a]\n---\n#a"), Strings{"A"});
    EXPECT_EQ(extract_tags("#Plan #plan #PLAN"), Strings{"Plan"});
    EXPECT_EQ(extract_tags("#ΣΟΦΙΑ #σοφια"), Strings{"ΣΟΦΙΑ"});
    EXPECT_EQ(extract_tags("---\ntags: x\n---\nbody #y `#z` [#w](u) \\#v"), (Strings{"x", "y"}));
    EXPECT_TRUE(extract_tags("plain text").empty());
    EXPECT_EQ(extract_tags("```\n#no\n```\n#yes"), Strings{"yes"});
}

TEST(Tags, Validity) {
    EXPECT_FALSE(is_valid_tag(""));
    EXPECT_FALSE(is_valid_tag("a b"));
    EXPECT_FALSE(is_valid_tag("a,b"));
    EXPECT_FALSE(is_valid_tag("123"));
    EXPECT_FALSE(is_valid_tag("a#b"));
    EXPECT_TRUE(is_valid_tag("project/alpha"));
    EXPECT_TRUE(is_valid_tag("日本"));
}

TEST(Tags, RangesAndRenames) {
    std::string text = "---\ntags: [a]\n---\n#a/b x #c";
    auto ranges = tag_ranges(text);
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(text.substr(ranges[0].first, ranges[0].second - ranges[0].first), "a");
    EXPECT_EQ(text.substr(ranges[1].first, ranges[1].second - ranges[1].first), "a/b");

    std::string note = "#project #projects #Project/alpha";
    auto edits = rename_tag_edits(note, "#project", "work");
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[0], (TagEdit{1, 8, "work"}));
    EXPECT_EQ(edits[1], (TagEdit{20, 33, "work/alpha"}));
    EXPECT_EQ(rename_tag_edits("#a #A #a/c #ab", "a", "#b").size(), 3u);
    EXPECT_TRUE(rename_tag_edits(note, "###", "x").empty());
}

}  // namespace
}  // namespace tavrik
