#include "core/markdown/tags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/markdown/lines.h"
#include "core/markdown/parse.h"
#include "core/markdown/unicode_text.h"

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
    EXPECT_EQ(extract_tags("#b #a #B #c #A #b2"), (Strings{"b", "a", "c", "b2"}));
    EXPECT_EQ(extract_tags("#ΣΟΦΙΑ #σοφια"), Strings{"ΣΟΦΙΑ"});
    EXPECT_EQ(extract_tags("---\ntags: x\n---\nbody #y `#z` [#w](u) \\#v"), (Strings{"x", "y"}));
    EXPECT_TRUE(extract_tags("plain text").empty());
    EXPECT_EQ(extract_tags("```\n#no\n```\n#yes"), Strings{"yes"});
    // Many tags, or tags beyond ASCII among them, are told apart by sorting their lower-cased
    // forms: the first form of each is kept all the same.
    EXPECT_EQ(extract_tags("#é #A #a #É #b"), (Strings{"é", "A", "b"}));
    std::string many;
    Strings first_forms;
    for (int i = 0; i < 12; ++i) {
        many += " #T" + std::to_string(i);
        first_forms.push_back("T" + std::to_string(i));
    }
    for (int i = 11; i >= 4; --i) many += " #t" + std::to_string(i);
    EXPECT_EQ(extract_tags(many), first_forms);
}

// Notes whose text holds no "#" that can begin a tag skip the parse; the tags found must be
// those of the parse over every text.
TEST(Tags, SkippingTheParseFindsTheSameTags) {
    const auto parsed_tags = [](std::string_view text) {
        Strings tags = front_matter_tags(text);
        const auto parsed = parse_markdown(text, default_parse_options());
        const auto ranges = markdown::split_lines(text);
        for (std::size_t l = 0; l < parsed.size(); ++l) {
            if (parsed[l].kind == LineKind::FrontMatterLine) continue;
            for (const StyleRun& r : parsed[l].runs) {
                if (!(r.mask & TAG)) continue;
                std::string_view t = text.substr(ranges[l].start + r.start, r.end - r.start);
                while (!t.empty() && t.front() == '#') t.remove_prefix(1);
                tags.emplace_back(t);
            }
        }
        Strings kept;
        for (std::string& t : tags) {
            if (std::none_of(kept.begin(), kept.end(), [&](const std::string& k) { return mdtext::lower_full(k) == mdtext::lower_full(t); }))
                kept.push_back(std::move(t));
        }
        return kept;
    };
    const char* pieces[] = {"# Heading", "## Two", "#tag", "#1", "# ", "#", "##", "a #b/c", "x#y", "#-", "#_x",
                            "#é", "`#code`", "```", "---", "tags: [t]", "text", "", "#\u00a0", "> #q", "- #item"};
    std::mt19937 rng(5);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int n = 1 + static_cast<int>(rng() % 6);
        for (int i = 0; i < n; ++i) {
            if (i) text += rng() % 3 ? "\n" : " ";
            text += pieces[rng() % std::size(pieces)];
        }
        EXPECT_EQ(extract_tags(text), parsed_tags(text)) << text;
    }
    EXPECT_FALSE(may_hold_tag("# Heading\n## Two\nprice # 4 and #"));
    EXPECT_TRUE(may_hold_tag("# Heading #a"));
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

TEST(Tags, RenamesFindTheTagAndItsNestedTagsInAnyCase) {
    const std::string text = "---\ntags: [work]\n---\n#Work and #work/deep, not #workshop or `#work`\n";
    auto found = [&](std::string_view tag) {
        std::vector<std::string> out;
        for (const TagEdit& e : rename_tag_edits(text, tag, "x")) out.push_back(text.substr(e.start, e.end - e.start));
        return out;
    };
    EXPECT_EQ(found("#work"), (std::vector<std::string>{"work", "Work", "work/deep"}));
    EXPECT_EQ(found("work"), found("#work"));
    EXPECT_TRUE(found("play").empty());
    EXPECT_TRUE(found("").empty());
}

}  // namespace
}  // namespace tavrik
