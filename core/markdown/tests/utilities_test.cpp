#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "core/markdown/date_time_format.h"
#include "core/document/line_prefix_edits.h"
#include "core/markdown/search_filter.h"
#include "core/markdown/selection_clamp.h"

namespace tavrik {
namespace {

class UtcZone : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

TEST_F(UtcZone, FormatDateTime) {
    EXPECT_EQ(format_date_time(0.0, "%Y-%m-%d"), "1970-01-01");
    EXPECT_EQ(format_date_time(-0.5, "%Y-%m-%d %H:%M:%S"), "1969-12-31 23:59:59");
    EXPECT_EQ(format_date_time(1e300, "%Y"), "");
    EXPECT_EQ(format_date_time(-1e300, "%Y"), "");
    EXPECT_EQ(format_date_time(std::nan(""), "%Y"), "");
    EXPECT_EQ(format_date_time(86399.9, "%H:%M:%S"), "23:59:59");
}

TEST(ClampSelections, LowersToTheText) {
    Selection s{CharIdx(10), CharIdx(3), 4.0f};
    auto out = clamp_selections({s}, Rope("héllo"));
    EXPECT_EQ(out[0].anchor, CharIdx(5));
    EXPECT_EQ(out[0].head, CharIdx(3));
    EXPECT_EQ(out[0].goal_x, 4.0f);
}

TEST(LinePrefixEdits, LeadingRuns) {
    EXPECT_EQ(leading_indent(" \t x"), " \t ");
    EXPECT_EQ(leading_indent("x  "), "");
    EXPECT_EQ(leading_indent(""), "");
    EXPECT_EQ(leading_indent("\xC2\xA0 x"), "");
    EXPECT_EQ(leading_fence("~~~ title"), "~~~");
    EXPECT_EQ(leading_fence("~~` x"), "~~`");
    EXPECT_EQ(leading_fence("  ~~~"), "");
}

TEST(LinePrefixEdits, PrefixChanges) {
    auto del = line_prefix_changes({{4, true, 6}}, true, "- [ ] ");
    EXPECT_EQ(del, (std::vector<TextChange>{{"", CharIdx(4), CharIdx(10)}}));
    auto ins = line_prefix_changes({{2, true, 2}, {7, false, 0}}, false, "> ");
    EXPECT_EQ(ins, (std::vector<TextChange>{{"> ", CharIdx(7), CharIdx(7)}}));
    EXPECT_TRUE(line_prefix_changes({}, false, "x").empty());
    auto arrow = line_prefix_changes({{0, true, 2}}, true, "\u2192 ");
    EXPECT_EQ(arrow, (std::vector<TextChange>{{"", CharIdx(0), CharIdx(2)}}));

    Document doc("a\nb\nc");
    auto tabs = indent_changes(doc, {LineIdx(0), LineIdx(2)}, "\t");
    EXPECT_EQ(tabs, (std::vector<TextChange>{{"\t", CharIdx(0), CharIdx(0)}, {"\t", CharIdx(4), CharIdx(4)}}));
}

TEST(LinePrefixEdits, HeadingLevels) {
    Document doc("## A\n# B\n##\nA\n####### x\n- [ ] ## T\n> ## Q");
    auto lines = [](std::initializer_list<std::size_t> l) {
        std::vector<LineIdx> out;
        for (auto i : l) out.push_back(LineIdx(i));
        return out;
    };
    EXPECT_FALSE(same_heading_level(doc, lines({0, 1}), 2));
    EXPECT_TRUE(same_heading_level(doc, lines({0, 2}), 2));
    EXPECT_FALSE(same_heading_level(doc, lines({3}), 2));
    EXPECT_FALSE(same_heading_level(doc, lines({4}), 2));
    EXPECT_TRUE(same_heading_level(doc, lines({}), 2));
    EXPECT_TRUE(same_heading_level(doc, lines({5, 6}), 2));
}

struct Entry {
    std::vector<std::uint64_t> trigram_bits;
};

bool passes_trigram_filter(const std::vector<std::string>& terms, const Entry& entry) {
    return probe_passes(make_trigram_probe(terms), entry.trigram_bits);
}

Entry entry_with(std::string_view text, std::size_t words) {
    Entry e{std::vector<std::uint64_t>(words, 0)};
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        std::uint32_t h = trigram_hash(text[i], text[i + 1], text[i + 2]);
        std::size_t p = (h >> 8) & (64 * words - 1);
        e.trigram_bits[p >> 6] |= std::uint64_t{1} << (p & 63);
    }
    return e;
}

TEST(SearchFilter, Trigrams) {
    EXPECT_EQ(trigram_hash('a', 'b', 'c'), 0x881ad173u);
    EXPECT_EQ(trigram_hash('A', 'B', 'C'), 0x881ad173u);
    Entry abc{std::vector<std::uint64_t>(4, 0)};
    abc.trigram_bits[3] = std::uint64_t{1} << 17;
    EXPECT_TRUE(passes_trigram_filter({"abc"}, abc));
    EXPECT_TRUE(passes_trigram_filter({"ABC"}, abc));
    EXPECT_FALSE(passes_trigram_filter({"abd"}, abc));
    EXPECT_TRUE(passes_trigram_filter({"ab", "x"}, Entry{std::vector<std::uint64_t>(4, 0)}));
    EXPECT_TRUE(passes_trigram_filter({}, Entry{}));
    EXPECT_TRUE(passes_trigram_filter({"ab"}, Entry{}));
    EXPECT_FALSE(passes_trigram_filter({"ab", "abc"}, Entry{}));
    EXPECT_TRUE(passes_trigram_filter({"abc", "ABC", "aBc"}, abc));

    Entry note = entry_with("Hello World", 8);
    EXPECT_TRUE(passes_trigram_filter({"hello", "WORLD"}, note));
    EXPECT_FALSE(passes_trigram_filter({"hello", "planet"}, note));
    EXPECT_NE(trigram_hash(0xC3, 0x89, 'x'), trigram_hash(0xC3, 0xA9, 'x'));
}

// One probe over many notes, as a search tests it: each answer is the plain probe's, and a
// trigram that turned a note away is tested first from then on.
TEST(SearchFilter, AReorderingProbeAnswersAsThePlainOne) {
    const std::vector<std::string> terms = {"harbour", "lantern42"};
    const TrigramProbe probe = make_trigram_probe(terms);
    const std::uint32_t n42 = trigram_hash('n', '4', '2');
    std::vector<std::uint32_t> order = probe.hashes;
    const char* texts[] = {"the harbour and a lantern41", "lantern42 by the harbour", "", "lantern420 at harbours",
                           "a lantern4 in the harbour", "LANTERN42 HARBOUR", "harbour lantern43", "nothing here"};
    for (int round = 0; round < 3; ++round) {
        for (const char* text : texts) {
            const Entry note = entry_with(text, 16);
            const bool passes = probe_passes(probe, note.trigram_bits);
            EXPECT_EQ(probe_passes_reordering(order, note.trigram_bits), passes) << text;
            if (!passes && !note.trigram_bits.empty() && std::string_view(text).find("harbour") != std::string_view::npos) {
                EXPECT_EQ(order.front(), n42) << text;  // the only trigram these lack
            }
        }
    }
    std::vector<std::uint32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, probe.hashes);  // reordered, never lost or repeated
    std::vector<std::uint32_t> none;
    EXPECT_TRUE(probe_passes_reordering(none, {}));
    EXPECT_FALSE(probe_passes_reordering(order, {}));
}

TEST(SearchFilter, BuildResults) {
    Entry e;
    std::vector<SearchHit<Entry>> hits;
    for (int i = 0; i < 10; ++i) {
        hits.push_back({std::make_shared<const std::string>("n" + std::to_string(i)), 10u - i, std::uint64_t(i), &e});
    }
    auto snippets = [](const Entry&, const std::vector<std::string>& terms) { return terms; };
    auto six = build_search_results(hits, {"t"}, 6, snippets);
    ASSERT_EQ(six.size(), 6u);
    EXPECT_EQ(six[5].path, "n5");
    EXPECT_EQ(six[5].match_count, 5u);
    EXPECT_FALSE(six[0].flag);
    EXPECT_EQ(six[0].snippets, std::vector<std::string>{"t"});
    std::vector<SearchHit<Entry>> two(hits.begin(), hits.begin() + 2);
    EXPECT_EQ(build_search_results(two, {}, 6, snippets).size(), 2u);
    EXPECT_TRUE(build_search_results(hits, {}, 0, snippets).empty());
}

}  // namespace
}  // namespace tavrik
