#include "core/search/entry_score.h"
#include "core/search/search_chunks.h"
#include "core/search/search_run.h"
#include "core/search/term_counts.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include <re2/re2.h>

#include "core/search/tests/given_link_counts.h"

namespace tavrik {
namespace {

std::string describe(const SearchQuery& q) {
    std::string out;
    for (const auto& t : q.terms) out += "term[" + t + "] ";
    for (const auto& f : q.filters) {
        if (auto* p = std::get_if<QueryFilter::Path>(&f.value)) out += "path[" + p->text + "] ";
        if (auto* t = std::get_if<QueryFilter::Tag>(&f.value)) out += "tag[" + t->text + "] ";
        if (auto* e = std::get_if<QueryFilter::Exclude>(&f.value))
            out += "exclude[" + e->text + "] ";
        if (auto* r = std::get_if<QueryFilter::Pattern>(&f.value))
            out += "pattern[" + r->regex->pattern() + "] ";
    }
    return out;
}

TEST(ParseQuery, Forms) {
    const struct {
        const char* query;
        const char* parsed;
    } cases[] = {
        {"", ""},
        {" \t\u3000 ", ""},
        {"\"\"", ""},
        {"\"two words\"", "term[two words] "},
        {"foo\"bar baz\"", "term[foobar baz] "},
        {"a\"b c", "term[ab c] "},
        {"#work", "tag[work] "},
        {"#2024", "term[#2024] "},
        {"# -", "term[#] term[-] "},
        {"tag:#project", "tag[project] "},
        {"tag: path:", "term[tag:] term[path:] "},
        {"tag:#", "tag[] "},
        {"tag:\"a b\"", "term[tag:a b] "},
        {"-old", "exclude[old] "},
        {"-\"two words\"", "exclude[two words] "},
        {"\"tag:two words\"", "tag[two words] "},
        {"path:Notes/Ä", "path[notes/ä] "},
        {"path:\"My Notes\"", "path[my notes] "},
        {"/[/", "term[/[/] "},
        {"/ab/", "pattern[ab] "},
        {"Plan\u00a0Budget", "term[plan] term[budget] "},
        {"#Work/Sub -OLD Budget", "term[budget] tag[work/sub] exclude[old] "},
    };
    for (const auto& c : cases) EXPECT_EQ(describe(parse_query(c.query)), c.parsed) << c.query;
}

// A scored note as the query's ranking holds it.
std::optional<ScoredNote> score_note(const std::vector<std::string>& terms,
                                     const LinkCounts& link_counts, const SharedPath& key, const SearchEntry& entry) {
    const auto s = score_entry(terms, link_counts, entry);
    if (!s) return std::nullopt;
    return ScoredNote{key, s->score, s->matches, &entry};
}

TEST(FindAsciiCi, Cases) {
    EXPECT_EQ(find_ascii_ci("Hello World", "world", 0), 6u);
    EXPECT_EQ(find_ascii_ci("Hello World", "WORLD", 7), std::nullopt);
    EXPECT_EQ(find_ascii_ci("abc", "", 0), std::nullopt);
    EXPECT_EQ(find_ascii_ci("ab", "abc", 0), std::nullopt);
    EXPECT_EQ(find_ascii_ci("abc", "c", 5), std::nullopt);
    EXPECT_EQ(find_ascii_ci("Ä ä", "ä", 0), 3u);
    EXPECT_EQ(find_ascii_ci("x1#2", "1#2", 0), 1u);
}

// A vault of notes under /v, entered without file times.
class SearchFixture : public testing::Test {
protected:
    void add(const std::string& path, const std::string& text) {
        index.update_note("/v/" + path, text, false);
    }
    SearchResults search(const std::string& q, std::size_t limit = 100) {
        return search_vault(index, std::string("/v"), q, limit);
    }
    std::vector<std::string> paths(const SearchResults& r) {
        std::vector<std::string> out;
        for (const auto& hit : r) out.push_back(hit.path);
        return out;
    }
    std::uint64_t score(const std::string& path, const std::string& query) {
        const auto q = parse_query(query);
        const auto key = std::make_shared<const std::string>("/v/" + path);
        auto hit = score_note(q.terms, index.link_counts(), key, *index.find("/v/" + path));
        return hit ? hit->score : 0;
    }
    SearchIndex index;
};

TEST_F(SearchFixture, ScoresFromNameHeadingsFrequencyAndLinks) {
    add("plan.md", "nothing here");
    add("Plan B.md", "# Budget\n## Q3 budget");
    std::string many_text;
    for (int i = 0; i < 60; ++i) many_text += "word ";
    add("many.md", many_text);
    add("Äpfel.md", "x");
    index.set_link_counts(given_link_counts({{"plan", 9}, {"äpfel", 64}, {"plan b", 100}}));

    const auto q = parse_query("plan");
    auto hit =
        score_note(q.terms, index.link_counts(), std::make_shared<const std::string>("/v/plan.md"),
                   *index.find("/v/plan.md"));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->score, 4000u + 72u);
    EXPECT_EQ(hit->match_count, 0u);
    // 800 for the stem holding the term, 200 for the heading hit, 4 for one occurrence, 192
    // for 64 or more links.
    EXPECT_EQ(score("Plan B.md", "budget"), 200u + 8u + 192u);
    EXPECT_EQ(score("Plan B.md", "plan"), 800u + 192u);
    EXPECT_EQ(score("Plan B.md", "q3"), 200u + 4u + 192u);
    const auto many =
        score_note(parse_query("word").terms, {}, std::make_shared<const std::string>("x"),
                   *index.find("/v/many.md"));
    EXPECT_EQ(many->match_count, 50u);
    EXPECT_EQ(many->score, 32u);
    EXPECT_EQ(score("Äpfel.md", "x"), 4u);  // the ASCII-lower-cased stem "Äpfel" has no count
    // A search ranks by the score, which counts up to 8 occurrences, yet a hit shown has its
    // matches counted in full (up to 50), as the note's score gives them.
    std::string some_text;
    for (int i = 0; i < 12; ++i) some_text += "word ";
    add("some.md", some_text);
    const auto words = search("word");
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].path, "/v/many.md");  // 32 each; equal scores go by path
    EXPECT_EQ(words[0].match_count, 50u);
    EXPECT_EQ(words[1].match_count, 12u);
    EXPECT_FALSE(score_note(parse_query("absent").terms, {},
                            std::make_shared<const std::string>("x"), *index.find("/v/plan.md")));
}

// The heading bonus goes to a term on a line that starts with "#" and has only "#" and spaces
// before the term, whichever of its first four occurrences stands there.
TEST(ScoreNote, HeadingBonusOnlyOnHeadingLines) {
    const struct {
        const char* text;
        const char* term;
        bool heading;
    } cases[] = {
        {"# plan", "plan", true},
        {"#plan", "plan", true},
        {"## # plan", "plan", true},
        {"text\n### plan", "plan", true},
        {"#plan", "#plan", true},  // the term's own "#" starts the line
        {"plan", "plan", false},
        {" # plan", "plan", false},
        {"# a plan", "plan", false},
        {"#\tplan", "plan", false},
        {"#\r\nplan", "plan", false},
        {"# x\nplan", "plan", false},
        {"plan plan plan plan\n# plan", "plan", false},  // the fifth occurrence is not looked at
        {"plan plan plan\n# plan", "plan", true},
    };
    for (const auto& c : cases) {
        const SearchEntry entry = build_search_entry("/v/zzzz.md", c.text, std::nullopt, nullptr);
        const auto s = score_entry({c.term}, {}, entry);
        ASSERT_TRUE(s) << c.text;
        EXPECT_EQ(s->score >= 200, c.heading) << c.text;
    }
}

TEST_F(SearchFixture, EqualScoresComeInPathOrderAndLimitCuts) {
    for (int i = 9; i >= 0; --i) add("n" + std::to_string(i) + ".md", "same text");
    add("sub/a.md", "same text");
    const auto all = paths(search("same"));
    ASSERT_EQ(all.size(), 11u);
    EXPECT_EQ(all.front(), "/v/n0.md");
    EXPECT_EQ(all[9], "/v/n9.md");
    EXPECT_EQ(all.back(), "/v/sub/a.md");
    EXPECT_EQ(paths(search("same", 3)),
              (std::vector<std::string>{"/v/n0.md", "/v/n1.md", "/v/n2.md"}));
    EXPECT_TRUE(search("same", 0).empty());
}

// Each entry keeps the link count a search last read for it: new counts are read again, and a
// copy of the index ranks by its own counts, not by those its entries kept in the original.
TEST_F(SearchFixture, RanksByTheLinkCountsOfTheMoment) {
    add("a.md", "word");
    add("b.md", "word");
    index.set_link_counts(given_link_counts({{"a", 9}}));
    EXPECT_EQ(paths(search("word")), (std::vector<std::string>{"/v/a.md", "/v/b.md"}));
    EXPECT_EQ(paths(search("word")), (std::vector<std::string>{"/v/a.md", "/v/b.md"}));  // as kept
    index.set_link_counts(given_link_counts({{"b", 64}}));
    EXPECT_EQ(paths(search("word")), (std::vector<std::string>{"/v/b.md", "/v/a.md"}));
    SearchIndex copy = index;
    copy.set_link_counts(given_link_counts({{"a", 4}}));
    EXPECT_EQ(paths(search_vault(copy, std::string("/v"), "word", 10)), (std::vector<std::string>{"/v/a.md", "/v/b.md"}));
    EXPECT_EQ(paths(search("word")), (std::vector<std::string>{"/v/b.md", "/v/a.md"}));
    index.set_link_counts({});
    EXPECT_EQ(paths(search("word")), (std::vector<std::string>{"/v/a.md", "/v/b.md"}));  // a tie: path order
}

TEST_F(SearchFixture, Filters) {
    add("Work/Ä notes.md", "#project/alpha and text");
    add("Work/b.md", "#projects text");
    add("Home/c.md", "text tagged #Project");
    add("Home/old.md", "text");
    add("Home/d.md", "text with OLD in it");
    index.set_link_counts(given_link_counts({{"c", 4}}));
    // Filters alone: every passing note, by link bonus then path, without snippets.
    const auto tagged = search("#project");
    EXPECT_EQ(paths(tagged), (std::vector<std::string>{"/v/Home/c.md", "/v/Work/Ä notes.md"}));
    EXPECT_TRUE(tagged[0].snippets.empty());
    EXPECT_EQ(tagged[0].match_count, 0u);
    EXPECT_EQ(paths(search("tag:project/alpha")), (std::vector<std::string>{"/v/Work/Ä notes.md"}));
    EXPECT_TRUE(search("tag:#").empty());
    EXPECT_EQ(paths(search("path:work/ä text")), (std::vector<std::string>{"/v/Work/Ä notes.md"}));
    EXPECT_TRUE(search("path:v/work").empty());  // the root is not part of the shown path
    EXPECT_EQ(paths(search("text -old")),
              (std::vector<std::string>{"/v/Home/c.md", "/v/Work/b.md", "/v/Work/Ä notes.md"}));
    EXPECT_EQ(paths(search("/OLD/")), (std::vector<std::string>{"/v/Home/d.md"}));
    EXPECT_EQ(paths(search("/(?i)old/ text")), (std::vector<std::string>{"/v/Home/d.md"}));
    // Two filters: passing only the first is not enough.
    EXPECT_EQ(paths(search("path:home -old")), (std::vector<std::string>{"/v/Home/c.md"}));
}

TEST_F(SearchFixture, NonAsciiMatchesOnlyInTheSameCase) {
    add("a.md", "Äpfel");
    add("b.md", "äpfel");
    EXPECT_EQ(paths(search("ä")), (std::vector<std::string>{"/v/b.md"}));
}

TEST_F(SearchFixture, HostilePatternFinishes) {
    add("long.md", std::string(200000, 'a') + "b");
    add("match.md", "aaaa");
    // Exponential for a backtracking engine; linear here.
    EXPECT_EQ(paths(search("/(a+)+$/")), (std::vector<std::string>{"/v/match.md"}));
    EXPECT_EQ(paths(search("/(x+x+)+y/")), (std::vector<std::string>{}));
}

TEST_F(SearchFixture, SnippetWindowsAndHighlights) {
    std::string text = std::string(300, 'x');
    text += "needle";
    text += std::string(194, 'y');
    add("long.md", text);
    const auto long_hit = search("needle");
    ASSERT_EQ(long_hit.size(), 1u);
    ASSERT_EQ(long_hit[0].snippets.size(), 1u);
    const Snippet& s = long_hit[0].snippets[0];
    EXPECT_EQ(s.text, "\u2026" + text.substr(254, 140) + "\u2026");
    EXPECT_EQ(s.highlights, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{49, 55}}));
    EXPECT_EQ(s.position, 300u);

    add("two.md", "  cat and CAT  \nno\nthe cat\nlast cat");
    const auto two = search("cat");
    ASSERT_EQ(two.size(), 1u);
    ASSERT_EQ(two[0].snippets.size(), 2u);
    EXPECT_EQ(two[0].snippets[0].text, "cat and CAT");
    EXPECT_EQ(two[0].snippets[0].highlights,
              (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 3}, {8, 11}}));
    EXPECT_EQ(two[0].snippets[1].text, "the cat");
    EXPECT_EQ(two[0].snippets[1].position, 23u);
    EXPECT_EQ(two[0].match_count, 4u);

    add("aa.md", "aaaa");
    // Occurrences never overlap: "aa" is twice in "aaaa"; touching ranges merge.
    EXPECT_EQ(search("aa")[0].match_count, 2u);
    const auto aa = make_snippets(*index.find("/v/aa.md"), {"aa"});
    EXPECT_EQ(aa[0].highlights, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 4}}));
    // Overlapping terms merge into one range.
    const auto merged = make_snippets(*index.find("/v/aa.md"), {"aaa", "aa"});
    EXPECT_EQ(merged[0].highlights, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 4}}));
    // A window never cuts a character in two.
    std::string wide;
    for (int i = 0; i < 70; ++i) wide += "\u20ac";
    add("wide.md", wide + "find" + wide);
    const auto w = search("find")[0].snippets[0];
    EXPECT_TRUE(w.text.starts_with("\u2026\u20ac"));
    EXPECT_EQ(w.text.substr(w.highlights[0].first, 4), "find");
}

TEST_F(SearchFixture, NarrowingReusesThePreviousHits) {
    add("a.md", "plan planner");
    add("b.md", "plan");
    EXPECT_EQ(search("plan").size(), 2u);
    ASSERT_TRUE(index.cached_result());
    // Only the cached hits are looked at again: a note left out of them stays out.
    index.store_cached_result(
        CachedResult{{"plan"}, {std::make_shared<const std::string>("/v/b.md")}});
    EXPECT_TRUE(search("plann").empty());
    // "pla" does not contain "plann": every note again.
    index.store_cached_result(CachedResult{{"plann"}, {}});
    EXPECT_EQ(search("pla").size(), 2u);
    // A cached path without an entry any more falls back to every note.
    index.store_cached_result(
        CachedResult{{"plan"}, {std::make_shared<const std::string>("/v/gone.md")}});
    EXPECT_EQ(search("planner").size(), 1u);
    // Filters clear the cache; an empty query leaves it alone.
    EXPECT_TRUE(index.cached_result());
    search("   ");
    EXPECT_TRUE(index.cached_result());
    search("plan -zzz");
    EXPECT_FALSE(index.cached_result());
}

// A narrowing query starts from the hits' own slots, kept with the cached result; they count
// only in the index that made them and only until its entries change.
TEST_F(SearchFixture, NarrowingFromKeptSlotsMatchesAFreshSearch) {
    add("a.md", "plan planner");
    add("b.md", "plan");
    add("c.md", "planet");
    ASSERT_EQ(search("plan").size(), 3u);
    ASSERT_NE(index.cached_slots(), nullptr);
    EXPECT_EQ(paths(search("plann")), (std::vector<std::string>{"/v/a.md"}));
    // A copy cannot use the kept slots, which point into the original's entries, and has no
    // paths for them: it searches afresh, after the original is changed and then gone.
    ASSERT_EQ(search("plan").size(), 3u);
    auto copy = std::make_unique<SearchIndex>(index);
    EXPECT_EQ(copy->cached_slots(), nullptr);
    add("b.md", "planner too");
    index = SearchIndex{};
    EXPECT_EQ(search_vault(*copy, std::string("/v"), "plann", 100).size(), 1u);
    // A change to the entries drops the cache: the new note is found by the next query.
    ASSERT_EQ(search_vault(*copy, std::string("/v"), "plan", 100).size(), 3u);
    copy->update_note("/v/d.md", "plannery", false);
    EXPECT_EQ(copy->cached_slots(), nullptr);
    EXPECT_EQ(search_vault(*copy, std::string("/v"), "plann", 100).size(), 2u);
    // The slots are dropped when a plain cached result is stored.
    ASSERT_EQ(search_vault(*copy, std::string("/v"), "plan", 100).size(), 4u);
    copy->store_cached_result(CachedResult{{"plan"}, {std::make_shared<const std::string>("/v/b.md")}});
    EXPECT_EQ(copy->cached_slots(), nullptr);
    EXPECT_TRUE(search_vault(*copy, std::string("/v"), "plann", 100).empty());
}

TEST(SearchChunks, Sizes) {
    const auto many = [](std::size_t count, std::size_t size, std::size_t last) {
        std::vector<std::size_t> out(count, size);
        out.back() = last;
        return out;
    };
    EXPECT_EQ(search_chunks(0, 8), (std::vector<std::size_t>{}));
    // Up to `least` candidates stay in one chunk on the calling thread.
    EXPECT_EQ(search_chunks(128, 8), (std::vector<std::size_t>{128}));
    EXPECT_EQ(search_threads(128, 8), 1u);
    // Past it, four chunks per thread, none under a quarter of `least`.
    EXPECT_EQ(search_threads(129, 8), 8u);
    EXPECT_EQ(search_chunks(129, 8), (std::vector<std::size_t>{32, 32, 32, 32, 1}));
    EXPECT_EQ(search_chunks(300, 2), many(8, 38, 34));
    EXPECT_EQ(search_chunks(1100, 8), many(32, 35, 15));
    // At most eight threads, whatever the processors; none reported counts as one.
    EXPECT_EQ(search_threads(2000, 16), 8u);
    EXPECT_EQ(search_chunks(2000, 16), many(32, 63, 47));
    EXPECT_EQ(search_threads(3000, 0), 1u);
    EXPECT_EQ(search_chunks(3000, 0), (std::vector<std::size_t>{3000}));
    // Entries whose filters the threads test come in longer chunks.
    EXPECT_EQ(search_chunks(4096, 8, kLeastFilteredChunk), (std::vector<std::size_t>{4096}));
    EXPECT_EQ(search_chunks(10000, 8, kLeastFilteredChunk), many(10, 1024, 784));
    EXPECT_EQ(search_chunks(100000, 8, kLeastFilteredChunk), many(32, 3125, 3125));
}

// Enough entries that eight threads share the filter tests of a fresh query; then again once
// a scan dropped a third of them, so no thread walks a slot that is gone.
TEST(SearchThreads, SameResultsOnOneAndEightThreads) {
    SearchIndex index;
    std::set<std::string> kept;
    for (int i = 0; i < 9000; ++i) {
        std::string text = "note " + std::to_string(i) + "\n";
        if (i % 3 == 0) text += "# alpha heading\n";
        if (i % 5 == 0) text += "alpha beta gamma alpha\n";
        if (i % 7 == 0) text += "#tagged\n";
        const std::string path = "/v/n" + std::to_string(i % 97) + "/" + std::to_string(i) + ".md";
        index.update_note(path, text, false);
        if (i % 3 != 1) kept.insert(path_key(path));
    }
    index.set_link_counts(given_link_counts({{"21", 30}, {"42", 2}}));
    for (int round = 0; round < 2; ++round) {
        for (const char* q :
             {"alpha", "alpha beta", "#tagged alpha", "-beta alpha", "/gam+a/", "note 1"}) {
            index.store_cached_result(std::nullopt);
            const auto one = search_vault_on(index, std::string("/v"), q, 5000, 1);
            index.store_cached_result(std::nullopt);
            const auto eight = search_vault_on(index, std::string("/v"), q, 5000, 8);
            ASSERT_FALSE(one.empty()) << q;
            ASSERT_EQ(one.size(), eight.size()) << q;
            for (std::size_t i = 0; i < one.size(); ++i) {
                EXPECT_EQ(one[i].path, eight[i].path) << q;
                EXPECT_EQ(one[i].snippets, eight[i].snippets) << q;
                EXPECT_EQ(one[i].match_count, eight[i].match_count) << q;
            }
        }
        SearchScanResult fewer;
        fewer.paths.assign(kept.begin(), kept.end());
        index.apply_scan(std::move(fewer));
        ASSERT_EQ(index.entries().size(), kept.size());
    }
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

// The first place at or after `from` where the needle's bytes equal the text's, ASCII letters
// folded: one start at a time.
std::optional<std::size_t> plain_find_ci(std::string_view text, std::string_view needle, std::size_t from) {
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (needle.empty()) return std::nullopt;
    for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() && fold(text[i + k]) == fold(needle[k])) ++k;
        if (k == needle.size()) return i;
    }
    return std::nullopt;
}

// Occurrence counts of score_note, and every find_ascii_ci, against a plain walk.
TEST(ScoreNote, CountsAgreeWithPlainFinds) {
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    const char alphabet[] = "aAbB# \n";
    for (int round = 0; round < 500; ++round) {
        std::string text;
        const int length = static_cast<int>(next() % 300);
        for (int i = 0; i < length; ++i) text += alphabet[next() % 7];
        std::string term;
        const int term_length = 1 + static_cast<int>(next() % 3);
        for (int i = 0; i < term_length; ++i) term += alphabet[next() % 5];
        for (char& c : term) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

        std::uint64_t expected = 0;
        std::size_t p = 0;
        while (expected < 50) {
            const auto at = plain_find_ci(text, term, p);
            EXPECT_EQ(find_ascii_ci(text, term, p), at) << text << " / " << term << " / " << p;
            if (!at) break;
            ++expected;
            p = *at + term.size();
        }
        const SearchEntry entry = build_search_entry("/v/zzzz.md", text, std::nullopt, nullptr);
        const auto hit = score_note({term}, {}, std::make_shared<const std::string>("k"), entry);
        EXPECT_EQ(hit ? hit->match_count : 0u, expected) << text << " / " << term;
    }
    // Longer texts and terms, with bytes that equal a letter once bit 5 is set ("@", "`",
    // "\x01"...) and bytes above 127.
    const char wide[] = "aAbBzZ@`[{\x01!\xc3\xa9 \n#";
    const std::size_t wide_size = sizeof wide - 1;
    for (int round = 0; round < 1500; ++round) {
        std::string text;
        const int length = static_cast<int>(next() % 700);
        for (int i = 0; i < length; ++i) text += wide[next() % wide_size];
        std::string term;
        const int term_length = 1 + static_cast<int>(next() % 6);
        for (int i = 0; i < term_length; ++i) term += wide[next() % wide_size];
        for (char& c : term) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (next() % 3 == 0 && length > 80) {
            // A term taken from the text, so that long terms match too: some longer than a
            // 64-byte block.
            const std::size_t at = next() % static_cast<std::size_t>(length - 72);
            term = text.substr(at, 2 + next() % (next() % 4 == 0 ? 70 : 10));
            for (char& c : term) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }

        std::string capitals = term;  // the needle may be written in capitals too
        for (char& c : capitals) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        std::uint64_t expected = 0;
        std::size_t p = 0;
        while (expected < 50) {
            const auto at = plain_find_ci(text, term, p);
            EXPECT_EQ(find_ascii_ci(text, term, p), at) << text << " / " << term << " / " << p;
            EXPECT_EQ(find_ascii_ci(text, capitals, p), at) << text << " / " << capitals << " / " << p;
            if (!at) break;
            ++expected;
            p = *at + term.size();
        }
        const SearchEntry entry = build_search_entry("/v/zzzz.md", text, std::nullopt, nullptr);
        const auto hit = score_note({term}, {}, std::make_shared<const std::string>("k"), entry);
        EXPECT_EQ(hit ? hit->match_count : 0u, expected) << text << " / " << term;
        if (HasFailure()) break;
    }
}

// Several terms counted in one pass over a text give what each counted alone gives: its
// places without overlap up to 50, the heading bonus of its first four, the name bonus. Texts
// shorter and longer than a block, terms that share bytes or overlap, terms of 64 bytes and
// more, and queries of more terms than one pass takes.
TEST(ScoreNote, SeveralTermsCountAsEachAlone) {
    std::uint32_t seed = 777;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    const auto heading_line = [](std::string_view text, std::size_t at) {
        std::size_t line = at;
        while (line > 0 && text[line - 1] != '\n') --line;
        for (std::size_t i = line; i < at; ++i) {
            if (text[i] != '#' && text[i] != ' ') return false;
        }
        return line < text.size() && text[line] == '#';
    };
    const char alphabet[] = "aAbBzZ@`# \n";
    const std::size_t letters = sizeof alphabet - 1;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int length = static_cast<int>(next() % (round % 4 == 0 ? 40 : 400));
        for (int i = 0; i < length; ++i) text += alphabet[next() % letters];
        std::vector<std::string> terms;
        const int term_count = 1 + static_cast<int>(next() % 6);
        for (int t = 0; t < term_count; ++t) {
            std::string term;
            if (next() % 3 == 0 && length > 4) {
                // Taken from the text, so that long terms match: some of 64 bytes and more.
                const std::size_t at = next() % static_cast<std::size_t>(length - 2);
                term = text.substr(at, 2 + next() % (next() % 4 == 0 ? 70 : 6));
            } else {
                const int term_length = 2 + static_cast<int>(next() % 3);
                for (int i = 0; i < term_length; ++i) term += alphabet[next() % letters];
            }
            if (round % 7 == 0) term = "zz";  // the stem's own name
            for (char& c : term) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            terms.push_back(term);
        }
        const SearchEntry entry = build_search_entry("/v/zz.md", text, std::nullopt, nullptr);
        std::optional<EntryScore> expected = EntryScore{};
        for (const std::string& term : terms) {
            std::uint64_t count = 0;
            bool heading = false;
            for (auto at = plain_find_ci(text, term, 0); at && count < 50; at = plain_find_ci(text, term, *at + term.size())) {
                ++count;
                if (count <= 4 && heading_line(text, *at)) heading = true;
            }
            const bool in_stem = entry.stem.find(term) != std::string::npos;
            if (count == 0 && !in_stem) {
                expected.reset();
                break;
            }
            expected->score += (entry.stem == term ? 4000 : in_stem ? 800 : 0) + (heading ? 200 : 0) + 4 * std::min<std::uint64_t>(count, 8);
            expected->matches += count;
        }
        const auto got = score_entry(terms, {}, entry);
        ASSERT_EQ(got.has_value(), expected.has_value()) << text << " / " << terms.front();
        if (got) {
            EXPECT_EQ(got->score, expected->score) << text << " / " << terms.front();
            EXPECT_EQ(got->matches, expected->matches) << text << " / " << terms.front();
        }
        if (HasFailure()) break;
    }
}

}  // namespace
}  // namespace tavrik

#include <algorithm>
#include <chrono>

#include "core/vault/path_compare.h"
#include "core/vault/vault_index.h"

namespace tavrik {
namespace {

// Every note scored on its own and ordered by a stable sort on score, then path: the order
// the query must give, whatever it does to get there.
std::vector<ScoredNote> reference_hits(const SearchIndex& index, const SearchQuery& q) {
    std::vector<ScoredNote> hits;
    for (const auto& [key, slot] : index.entries()) {
        const bool passes = std::all_of(q.filters.begin(), q.filters.end(), [&](const auto& f) {
            return filter_matches(f, *slot.key, std::string("/v"), slot.entry);
        });
        if (!passes) continue;
        if (auto hit = score_note(q.terms, index.link_counts(), slot.key, slot.entry)) hits.push_back(*hit);
    }
    std::stable_sort(hits.begin(), hits.end(), [](const ScoredNote& x, const ScoredNote& y) {
        if (x.score != y.score) return x.score > y.score;
        return path_less(*x.path, *y.path);
    });
    return hits;
}

std::vector<std::string> reference_order(const SearchIndex& index, const std::string& query,
                                         std::size_t limit) {
    const std::vector<ScoredNote> hits = reference_hits(index, parse_query(query));
    std::vector<std::string> out;
    for (std::size_t i = 0; i < std::min(limit, hits.size()); ++i) out.push_back(*hits[i].path);
    return out;
}

TEST(SearchOrder, TopResultsEqualAFullStableSort) {
    SearchIndex index;
    // Folder names where byte order and component order differ ("a-b" < "a/..." as bytes).
    const char* folders[] = {"a", "a-b", "a.b", "a/c", "A", "b", "b c", "ä"};
    std::uint32_t seed = 99;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    const char* words[] = {"alpha", "beta", "gamma", "Alpha", "# alpha", "#tag", "plan"};
    for (int i = 0; i < 700; ++i) {
        std::string text;
        const int n = static_cast<int>(next() % 12);
        for (int w = 0; w < n; ++w) text += std::string(words[next() % 7]) + (next() % 4 ? " " : "\n");
        const std::string path =
            std::string("/v/") + folders[next() % 8] + "/" + std::to_string(next() % 300) + ".md";
        index.update_note(path, text, false);
        // Later notes come in after a query ranked the earlier ones.
        if (i == 350) search_vault(index, std::string("/v"), "alpha", 6);
    }
    index.set_link_counts(given_link_counts({{"7", 9}, {"12", 64}}));
    for (const char* query : {"alpha", "beta gamma", "plan", "#tag", "alpha -beta", "1", "ph",
                              "path:a-b alpha", "/gam+a/", "zzz"}) {
        for (std::size_t limit : {std::size_t{1}, std::size_t{6}, std::size_t{1000}}) {
            index.store_cached_result(std::nullopt);
            std::vector<std::string> got;
            for (const auto& r : search_vault(index, std::string("/v"), query, limit))
                got.push_back(r.path);
            EXPECT_EQ(got, reference_order(index, query, limit)) << query << " / " << limit;
        }
    }
    // Renaming keeps the order current.
    index.rename_notes("/v/a-b", "/v/0");
    index.store_cached_result(std::nullopt);
    std::vector<std::string> got;
    for (const auto& r : search_vault(index, std::string("/v"), "alpha", 50)) got.push_back(r.path);
    EXPECT_EQ(got, reference_order(index, "alpha", 50));
}

// The whole result of the plain way: every note scored on its own, a full stable sort, the
// snippets of the first `limit`.
SearchResults reference_results(const SearchIndex& index, const std::string& query, std::size_t limit) {
    const SearchQuery q = parse_query(query);
    const std::vector<ScoredNote> hits = reference_hits(index, q);
    SearchResults out;
    for (std::size_t i = 0; i < std::min(limit, hits.size()); ++i) {
        out.push_back({*hits[i].path, false, make_snippets(*hits[i].entry, q.terms), hits[i].match_count});
    }
    return out;
}

// Typed key by key, on one thread and on eight, with a small limit and none: each result is
// the plain way's.
void expect_chunked_and_narrowed_as_the_plain_way(SearchIndex& index) {
    index.set_link_counts(given_link_counts({{"40", 9}, {"420", 64}, {"4", 3}}));
    const std::vector<std::vector<const char*>> typed = {
        {"l", "la", "lan", "lant", "lantern", "lantern4", "lantern42", "lantern42 ferry", "lantern42 ferry"},
        {"ferry", "ferry times", "ferry lantern", "lantern4 ferry"},
        {"lantern", "lantern -quay", "#harbour lantern", "lantern4"},
    };
    for (std::size_t processors : {std::size_t{1}, std::size_t{8}}) {
        for (std::size_t limit : {std::size_t{6}, std::size_t{100000}}) {
            for (const auto& queries : typed) {
                index.store_cached_result(std::nullopt);
                for (const char* query : queries) {
                    const SearchResults got = search_vault_on(index, std::string("/v"), query, limit, processors);
                    const SearchResults want = reference_results(index, query, limit);
                    ASSERT_EQ(got.size(), want.size()) << query << " / " << limit << " / " << processors;
                    for (std::size_t i = 0; i < got.size(); ++i) {
                        EXPECT_EQ(got[i].path, want[i].path) << query << " " << i;
                        EXPECT_EQ(got[i].flag, want[i].flag) << query << " " << i;
                        EXPECT_EQ(got[i].snippets, want[i].snippets) << query << " " << i;
                        EXPECT_EQ(got[i].match_count, want[i].match_count) << query << " " << i;
                    }
                    if (::testing::Test::HasFailure()) return;
                }
            }
        }
    }
}

// A generated vault large enough that the hits are scored in many chunks on several threads,
// each chunk ordering its own and the join merging them, and that a narrowing query starts
// from hundreds of kept hits: the results (hits, order, snippets, counts) equal the plain
// way's, on one thread and on several, typed key by key and asked again. In the second vault
// some folder names sort before their neighbours' as text but after them as paths ("f1 b"
// and "f1"), so the entries' order is not path order and equal scores rank by their paths.
TEST(SearchOrder, ChunkedAndNarrowedSearchesEqualThePlainWay) {
    for (const bool folders_out_of_order : {false, true}) {
        SCOPED_TRACE(folders_out_of_order ? "folders out of path order" : "folders in path order");
        SearchIndex index;
        for (int i = 0; i < 2500; ++i) {
            std::string text = "# Note " + std::to_string(i) + "\n\nlantern" + std::to_string(i % 97) + " by the quay\n";
            if (i % 3 == 0) text += "## ferry times\nThe ferry leaves at " + std::to_string(i % 24) + ".\n";
            if (i % 5 == 0) text += "lantern lantern ferry ferry ferry\n";
            if (i % 11 == 0) text += "#harbour and a lantern4 mark\n";
            // Folders of a few hundred notes, so equal scores fall in different chunks.
            const std::string folder = "f" + std::to_string(i % 13) + (folders_out_of_order && i % 7 == 0 ? " b" : "");
            index.update_note("/v/" + folder + "/" + std::to_string(i) + ".md", text, false);
        }
        expect_chunked_and_narrowed_as_the_plain_way(index);
        if (HasFailure()) return;
        // Hits found in path order are kept as such, and a narrowing query ranks them by place.
        index.store_cached_result(std::nullopt);
        search_vault(index, std::string("/v"), "lantern", 6);
        EXPECT_EQ(index.cached_slots_in_path_order(), !folders_out_of_order);
    }
}

// A query run a batch a call, as the palette runs one a frame: until done it shows the best
// hits so far; a change to the index between the calls starts it over, and it ends with what a
// whole search of the index as it then is gives, and caches it for a narrowing query.
TEST(SearchRun, ABatchACallEndsWithWhatAWholeSearchGives) {
    SearchIndex index;
    for (int i = 0; i < 5000; ++i) {
        std::string text = "lantern by the quay " + std::to_string(i % 7) + "\n";
        if (i % 9 == 0) text += "# lantern\n";
        index.update_note("/v/f" + std::to_string(i % 11) + "/" + std::to_string(i) + ".md", text, false);
    }
    const auto no_time = std::chrono::steady_clock::time_point::min();
    SearchRun run = start_search_run("lantern", std::string("/v"), 6);
    EXPECT_FALSE(continue_search_run(index, run, 1, no_time));
    const SearchResults so_far = search_run_hits(run);
    EXPECT_EQ(so_far.size(), 6u);
    EXPECT_FALSE(continue_search_run(index, run, 1, no_time));
    // A note saved meanwhile, the best hit now.
    index.update_note("/v/lantern.md", "# lantern\nlantern lantern", false);
    const std::uint64_t copied_from = index.stamp();
    EXPECT_NE(SearchIndex(index).stamp(), copied_from);
    int calls = 0;
    while (!continue_search_run(index, run, 1, no_time)) ++calls;
    EXPECT_GE(calls, 3);
    const SearchResults got = finish_search_run(index, run);
    const SearchResults want = reference_results(index, "lantern", 6);
    ASSERT_EQ(got.size(), want.size());
    ASSERT_EQ(got.front().path, "/v/lantern.md");
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].path, want[i].path) << i;
        EXPECT_EQ(got[i].snippets, want[i].snippets) << i;
        EXPECT_EQ(got[i].match_count, want[i].match_count) << i;
    }
    // Its hits are kept: a narrowing query starts from them and still finds what it should.
    ASSERT_NE(index.cached_slots(), nullptr);
    EXPECT_EQ(index.cached_slots()->size(), 5001u);
    std::vector<std::string> narrowed;
    for (const auto& r : search_vault(index, std::string("/v"), "lantern by", 1000)) narrowed.push_back(r.path);
    EXPECT_EQ(narrowed, reference_order(index, "lantern by", 1000));
    // A query of nothing is done at once and changes nothing.
    SearchRun empty = start_search_run("  ", std::nullopt, 6);
    EXPECT_TRUE(continue_search_run(index, empty, 1, no_time));
    EXPECT_TRUE(finish_search_run(index, empty).empty());
    EXPECT_NE(index.cached_slots(), nullptr);
}

// A tag filter reads the note index's tags when that entry was built from the same file.
TEST(SearchTags, ReadFromTheNoteIndexWhenItMatchesTheFile) {
    SearchIndex search;
    const EntryTime time{1000, 42};
    SearchScanResult scanned;
    for (const char* name : {"/v/same.md", "/v/stale.md", "/v/edited.md"}) {
        scanned.entries.emplace_back(name, build_search_entry(name, "#old text", time, nullptr));
        scanned.paths.push_back(path_key(name));
    }
    std::sort(scanned.paths.begin(), scanned.paths.end());
    search.apply_scan(std::move(scanned));

    VaultIndex notes;
    auto entry = [](std::optional<FileStamp> stamp, bool edited) {
        NoteEntry e;
        e.stamp = stamp;
        e.tags = {"New"};
        e.edited = edited;
        return e;
    };
    index_insert(notes, "/v/same.md", entry(FileStamp{1000, 42}, false));
    index_insert(notes, "/v/stale.md", entry(FileStamp{1001, 42}, false));
    index_insert(notes, "/v/edited.md", entry(FileStamp{1000, 42}, true));

    auto found = [&](const char* query) {
        std::vector<std::string> out;
        for (const auto& r : search_vault(search, std::string("/v"), query, 10, &notes))
            out.push_back(r.path);
        return out;
    };
    // The text must still hold the tag's name for the note index to be asked.
    EXPECT_TRUE(found("#new").empty());
    EXPECT_EQ(found("#old"), (std::vector<std::string>{"/v/edited.md", "/v/stale.md"}));
    EXPECT_EQ(found("#old text"), (std::vector<std::string>{"/v/edited.md", "/v/stale.md"}));
}

}  // namespace
}  // namespace tavrik

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fs/paged_file.h"

namespace tavrik {
namespace {

// Entries whose filters lie in a file on disk, as the text store keeps them, mapped in place.
struct StoredFilters {
    std::filesystem::path folder;
    int fd = -1;
    void* mapped = nullptr;
    std::size_t size = 0;

    explicit StoredFilters(SearchIndex& index, int notes) {
        // In the build's folder, on a disk: a /tmp kept in memory never lets go of a file's pages.
        std::string name = (std::filesystem::current_path() / "stored-filters-XXXXXX").string();
        folder = ::mkdtemp(name.data());
        std::vector<SearchEntry> entries;
        std::string bytes;
        std::vector<std::pair<std::size_t, std::size_t>> at;  // each filter's offset and words
        for (int i = 0; i < notes; ++i) {
            SearchEntry e = build_search_entry("/v/Note " + std::to_string(i) + ".md",
                                               "A lantern by the quay, note " + std::to_string(i) + ".\n", std::nullopt, nullptr);
            const std::vector<std::uint64_t> words = e.filter.words;
            at.emplace_back(bytes.size(), words.size());
            bytes.append(reinterpret_cast<const char*>(words.data()), words.size() * 8);
            bytes.resize((bytes.size() + 4095) / 4096 * 4096);  // a page a filter, as apart as a large store's
            entries.push_back(std::move(e));
        }
        std::ofstream(folder / "filters", std::ios::binary) << bytes;
        size = bytes.size();
        fd = ::open((folder / "filters").c_str(), O_RDONLY);
        mapped = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
        for (int i = 0; i < notes; ++i) {
            SearchEntry& e = entries[static_cast<std::size_t>(i)];
            e.filter.words.clear();
            e.filter.stored = {reinterpret_cast<const std::uint64_t*>(static_cast<const char*>(mapped) + at[i].first),
                               at[i].second};
            index.put_entry("/v/Note " + std::to_string(i) + ".md", std::move(e));
        }
    }
    ~StoredFilters() {
        ::munmap(mapped, size);
        ::close(fd);
        std::filesystem::remove_all(folder);
    }
    // Lets the system let go of the file's pages; false when this file system keeps them.
    bool let_go() {
        ::madvise(mapped, size, MADV_DONTNEED);
        (void)::fdatasync(fd);
        (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        const MappedRange whole{mapped, size};
        return !mapped_pages_in({&whole, 1});
    }
};

TEST(SearchRunPages, AStepWhoseStoredFiltersAreOutAsksForThemAndScoresNothingUntilTheyAreIn) {
    SearchIndex index;
    StoredFilters filters(index, 600);
    const auto later = [] { return std::chrono::steady_clock::now() + std::chrono::seconds(5); };
    {
        SCOPED_TRACE("asked for, then read once in");
        ASSERT_TRUE(filters.let_go()) << "the file system keeps the file's pages: the test needs a disk";
        SearchRun run = start_search_run("lantern", std::string("/v"), 50);
        EXPECT_FALSE(continue_search_run(index, run, 1, later()));
        EXPECT_TRUE(run.hits.empty());
        EXPECT_TRUE(run.best.empty());
        // Each step's filters come in as asked for, a step at a time.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!continue_search_run(index, run, 1, later()) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_TRUE(run.done);
        EXPECT_EQ(run.hits.size(), 600u);
    }
    {
        SCOPED_TRACE("a run with no time limit never waits");
        ASSERT_TRUE(filters.let_go());
        EXPECT_EQ(search_vault(index, std::string("/v"), "lantern", 50).size(), 50u);
    }
}

}  // namespace
}  // namespace tavrik
