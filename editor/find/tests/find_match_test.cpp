#include <gtest/gtest.h>

#include <string>

#include "editor/find/find_match.h"
#include "editor/find/find_state.h"

namespace tavrik {
namespace {

std::vector<std::string> found(std::string_view text, std::string_view query, bool match_case,
                               bool regex) {
    FindPattern pattern;
    if (find_needs_pattern(query, match_case, regex)) {
        auto compiled = compile_find_pattern(query, match_case, regex);
        EXPECT_TRUE(compiled.ok()) << query;
        if (!compiled) return {};
        pattern = compiled.value();
    }
    std::vector<std::string> out;
    for (const auto& m : find_matches(text, query, pattern.get(), std::nullopt))
        out.emplace_back(text.substr(m.start.value, m.end - m.start));
    return out;
}

TEST(FindMatches, RulesTable) {
    struct Case {
        const char* name;
        const char* text;
        const char* query;
        bool match_case;
        bool regex;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"empty query", "abc", "", false, false, {}},
        {"plain a.b folds case, dot literal", "A.B axb a.b", "a.b", false, false, {"A.B", "a.b"}},
        {"regex a.b matches any char", "A.B axb", "a.b", false, true, {"A.B", "axb"}},
        {"case-sensitive plain", "Note note NOTE", "note", true, false, {"note"}},
        {"case folding non-ASCII", "ÉTÉ été", "été", false, false, {"ÉTÉ", "été"}},
        {"non-overlapping", "aaaa", "aa", true, false, {"aa", "aa"}},
        {"line anchor in every line", "# a\ntext\n# b", "^#", false, true, {"#", "#"}},
        {"end anchor in every line", "ab\nab", "b$", false, true, {"b", "b"}},
        {"metacharacters escaped", "1+1=2 11=2", "1+1", false, false, {"1+1"}},
        {"literal dollar query", "cost $1 and $1", "$1", false, false, {"$1", "$1"}},
    };
    for (const auto& c : cases) EXPECT_EQ(found(c.text, c.query, c.match_case, c.regex), c.want) << c.name;
}

TEST(FindMatches, EmptyMatchesMoveOnOneCharacter) {
    auto pattern = compile_find_pattern("a*", true, true);
    ASSERT_TRUE(pattern.ok());
    const std::string text = "baaé";
    std::vector<std::pair<std::size_t, std::size_t>> got;
    for (const auto& m : find_matches(text, "a*", pattern->get(), std::nullopt))
        got.emplace_back(m.start.value, m.end.value);
    // No empty match right where "aa" ended; after the empty match before the two-byte é the
    // search moves past the whole character.
    const std::vector<std::pair<std::size_t, std::size_t>> want = {{0, 0}, {1, 3}, {5, 5}};
    EXPECT_EQ(got, want);
}

TEST(FindMatches, LimitStopsAtTenThousand) {
    std::string text;
    for (int i = 0; i < 10'050; ++i) text += "x ";
    EXPECT_EQ(find_matches(text, "x", nullptr, find_match_limit).size(), 10'000u);
    auto pattern = compile_find_pattern("x", false, false);
    ASSERT_TRUE(pattern.ok());
    EXPECT_EQ(find_matches(text, "x", pattern->get(), find_match_limit).size(), 10'000u);
    auto all = replace_all_matches(text, "x", "y", false, false);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->second, 10'050u);
}

TEST(FindPattern, ErrorsAreTidyAndSizeIsLimited) {
    auto bad = compile_find_pattern("(", false, true);
    ASSERT_FALSE(bad.ok());
    EXPECT_FALSE(bad.error().empty());
    EXPECT_EQ(bad.error().find("(?m)"), std::string::npos) << bad.error();
    EXPECT_NE(bad.error().back(), '\n');
    // A pattern far beyond 1 MiB compiled is refused rather than built.
    auto huge = compile_find_pattern("(((a{100}){100}){100})", false, true);
    EXPECT_FALSE(huge.ok());
}

TEST(Replace, ExpansionTable) {
    struct Case {
        const char* name;
        const char* text;
        const char* query;
        const char* replacement;
        bool regex;
        const char* want;
        std::size_t count;
    };
    const Case cases[] = {
        {"group by number", "a1 b2", "([a-z])(\\d)", "$2$1", true, "1a 2b", 2},
        {"group in braces then letters", "ab", "(a)", "${1}x", true, "axb", 1},
        {"named group", "k=v", "(?P<key>\\w)=(?P<val>\\w)", "${val}=${key}", true, "v=k", 1},
        {"double dollar is one", "a", "a", "$$1", true, "$1", 1},
        {"missing group is empty", "a", "(a)", "[$7]", true, "[]", 1},
        {"lone dollar stays", "a", "a", "$x $", true, "$x $", 1},
        {"plain mode is literal", "a1", "a1", "$1", false, "$1", 1},
        {"empty matches replaced once each", "ab", "x*", "-", true, "-a-b-", 3},
        {"line anchors in replace all", "a\nb", "^", "> ", true, "> a\n> b", 2},
    };
    for (const auto& c : cases) {
        auto r = replace_all_matches(c.text, c.query, c.replacement, false, c.regex);
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->first, c.want) << c.name;
        EXPECT_EQ(r->second, c.count) << c.name;
    }
    EXPECT_FALSE(replace_all_matches("a", "(", "x", false, true));
}

TEST(Replace, OneMatchMustStillBeThere) {
    const std::string text = "x1 y2";
    EXPECT_EQ(replace_one_match(text, ByteIdx(3), ByteIdx(5), "([a-z])(\\d)", "$2$1", false, true),
              "2y");
    // The match found from 3 spans 3..5, not 3..4.
    EXPECT_FALSE(replace_one_match(text, ByteIdx(3), ByteIdx(4), "[a-z]\\d", "z", false, true));
    // Line anchors see the text before the match.
    EXPECT_FALSE(replace_one_match("ab", ByteIdx(1), ByteIdx(2), "^b", "z", false, true));
    EXPECT_EQ(replace_one_match("a\nb", ByteIdx(2), ByteIdx(3), "^b", "z", false, true), "z");
    EXPECT_EQ(replace_one_match(text, ByteIdx(0), ByteIdx(2), "x1", "$1", false, false), "$1");
    EXPECT_FALSE(replace_one_match(text, ByteIdx(0), ByteIdx(1), "(", "z", false, true));
}

// The editor's side of the bar over one text.
struct Bar {
    std::string text;
    std::uint64_t version = 1;
    std::optional<FindState> state;
};

TEST(FindStage, OpenRevealsFromSelectionAndSteps) {
    Bar bar{"one two one two one"};
    open_find(bar.state, "two", CharIdx(8), {});
    ASSERT_TRUE(bar.state);
    EXPECT_EQ(bar.state->query, "two");
    auto sel = run_find_stage(*bar.state, bar.text, bar.version);
    ASSERT_TRUE(sel);
    EXPECT_EQ(*sel, (FindCharRange{CharIdx(12), CharIdx(15)}));
    EXPECT_EQ(find_count_label(*bar.state).text, "2 of 2");
    // Nothing changed: no new reveal.
    EXPECT_FALSE(run_find_stage(*bar.state, bar.text, bar.version));
    EXPECT_EQ(step_find(*bar.state, FindAction::Next)->start, CharIdx(4));  // wraps
    EXPECT_EQ(step_find(*bar.state, FindAction::Previous)->start, CharIdx(12));
    bar.state->current.reset();
    EXPECT_EQ(step_find(*bar.state, FindAction::Previous)->start, CharIdx(4));
}

TEST(FindStage, TwoLineSelectionOffersNothing) {
    std::optional<FindState> state;
    open_find(state, "a\nb", CharIdx(0), {true, true});
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->query.empty());
    EXPECT_FALSE(state->reveal);
    EXPECT_TRUE(state->match_case);
    EXPECT_TRUE(state->regex);
    EXPECT_EQ(find_count_label(*state).text, "");
}

TEST(FindStage, MatchesAreCharRangesAndFollowEdits) {
    Bar bar{"é a é"};
    open_find(bar.state, "", CharIdx(0), {});
    bar.state->query = "é";
    run_find_stage(*bar.state, bar.text, bar.version);
    ASSERT_EQ(bar.state->matches.size(), 2u);
    EXPECT_EQ(bar.state->matches[1], (FindCharRange{CharIdx(4), CharIdx(5)}));
    EXPECT_EQ(find_count_label(*bar.state).text, "1 of 2");
    bar.text = "a";
    // Same version: the stale matches are kept (the stamp decides).
    run_find_stage(*bar.state, bar.text, bar.version);
    EXPECT_EQ(bar.state->matches.size(), 2u);
    run_find_stage(*bar.state, bar.text, ++bar.version);
    EXPECT_TRUE(bar.state->matches.empty());
    EXPECT_FALSE(bar.state->current);
    EXPECT_EQ(find_count_label(*bar.state).text, "No matches");
}

TEST(FindStage, BadPatternShowsNotAPatternAndDisablesReplace) {
    Bar bar{"a(b"};
    open_find(bar.state, "", CharIdx(0), {false, true});
    bar.state->query = "(";
    run_find_stage(*bar.state, bar.text, bar.version);
    EXPECT_TRUE(bar.state->matches.empty());
    const auto label = find_count_label(*bar.state);
    EXPECT_EQ(label.text, "Not a pattern");
    EXPECT_TRUE(label.danger);
    EXPECT_FALSE(plan_replace_all(*bar.state, bar.text, true));
    EXPECT_FALSE(plan_replace_one(*bar.state, bar.text, bar.version, true));
}

TEST(FindStage, ReplaceOneMovesToNextMatch) {
    Bar bar{"cat cat cat"};
    open_find(bar.state, "cat", CharIdx(4), {});
    bar.state->replacement = "dog";
    run_find_stage(*bar.state, bar.text, bar.version);
    ASSERT_EQ(bar.state->current, 1u);
    // Stale matches replace nothing.
    EXPECT_FALSE(plan_replace_one(*bar.state, bar.text, bar.version + 1, true));
    // A read-only note replaces nothing.
    EXPECT_FALSE(plan_replace_one(*bar.state, bar.text, bar.version, false));
    EXPECT_FALSE(plan_replace_all(*bar.state, bar.text, false));
    auto plan = plan_replace_one(*bar.state, bar.text, bar.version, true);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->range, (FindCharRange{CharIdx(4), CharIdx(7)}));
    bar.text.replace(4, 3, plan->text);
    EXPECT_EQ(after_replace_one(*bar.state, *plan), CharIdx(7));
    auto sel = run_find_stage(*bar.state, bar.text, ++bar.version);
    ASSERT_TRUE(sel);
    EXPECT_EQ(sel->start, CharIdx(8));  // the next match, not the first of the note
}

TEST(FindStage, ReplaceAllThenLabelSaysReplaced) {
    Bar bar{"a a a"};
    open_find(bar.state, "a", CharIdx(0), {});
    bar.state->replacement = "b";
    run_find_stage(*bar.state, bar.text, bar.version);
    auto all = plan_replace_all(*bar.state, bar.text, true);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->second, 3u);
    bar.text = all->first;
    bar.state->replaced = all->second;
    run_find_stage(*bar.state, bar.text, ++bar.version);
    EXPECT_EQ(find_count_label(*bar.state).text, "3 replaced");
    EXPECT_FALSE(plan_replace_all(*bar.state, bar.text, true));  // nothing left: no edit
}

TEST(FindStage, ReplaceCommandOnReadOnlyNoteKeepsRowHidden) {
    std::optional<FindState> state;
    open_replace(state, "word", CharIdx(0), {}, false);
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->replacing);
    std::optional<FindState> writable;
    open_replace(writable, "word", CharIdx(0), {}, true);
    EXPECT_TRUE(writable->replacing);
    EXPECT_EQ(writable->focus_request, FindFocus::ReplaceField);
}

}  // namespace
}  // namespace tavrik
