#include "core/search/scan_hits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/search/search_run.h"

namespace tavrik {
namespace {

struct Note {
    std::string path;
    std::string text;
};

// Notes holding "budget" a different number of times, some tagged, some in a folder, some with
// a phrase, in a scan of their own and in an index built from the same texts.
std::vector<Note> corpus(std::size_t count) {
    std::vector<Note> notes;
    for (std::size_t i = 0; i < count; ++i) {
        std::string text = "# Note " + std::to_string(i) + "\n";
        for (std::size_t k = 0; k < i % 5; ++k) text += "the budget grows\n";
        if (i % 3 == 0) text += "#work plan for the two words here\n";
        if (i % 7 == 0) text += "old budget\n";
        if (i % 11 == 0) text += "## Budget rare\n";
        const std::string folder = i % 2 ? "/v/sub/" : "/v/";
        notes.push_back({folder + "n" + std::to_string(1000 + (i * 37) % count) + ".md", text});
    }
    return notes;
}

SearchScanResult scan_of(const std::vector<Note>& notes) {
    SearchScanResult scan;
    for (const Note& n : notes) {
        scan.entries.emplace_back(n.path, build_search_entry(n.path, EntryText(n.text), std::nullopt, nullptr));
        scan.paths.push_back(path_key(n.path));
    }
    return scan;
}

void expect_same(const SearchResults& got, const SearchResults& want, const std::string& query) {
    ASSERT_EQ(got.size(), want.size()) << query;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].path, want[i].path) << query << " #" << i;
        EXPECT_EQ(got[i].match_count, want[i].match_count) << query << " #" << i;
        EXPECT_EQ(got[i].snippets, want[i].snippets) << query << " #" << i;
    }
}

TEST(ScanFirstHits, AWholeCheckAnswersWhatTheIndexsSearchAnswers) {
    const std::vector<Note> notes = corpus(1500);
    const SearchScanResult scan = scan_of(notes);
    SearchIndex index;
    for (const Note& n : notes) index.update_note(n.path, n.text, false);
    const std::optional<std::string> root = "/v";
    // A limit past every hit has every entry checked: the same hits in the same order.
    for (const char* query : {"budget", "\"two words\"", "#work budget", "path:sub budget", "-old budget",
                              "/bud[g]et grows/", "tag:work", "nothing-like-this"}) {
        for (std::size_t processors : {1u, 4u}) {
            const std::optional<ScanHits> got = scan_first_hits(scan.entries, query, root, 5000, processors, {});
            ASSERT_TRUE(got) << query;
            expect_same(got->hits, search_vault_on(index, root, query, 5000, processors), query);
            ASSERT_EQ(got->lines.size(), got->hits.size()) << query;
        }
    }
}

TEST(ScanFirstHits, FirstHitsAreTheBestOfTheFirstPartsChecked) {
    const std::vector<Note> notes = corpus(4 * kScanHitsPart);
    const SearchScanResult scan = scan_of(notes);
    // On one thread the first part already holds six hits: the best six of that part alone.
    const std::vector<Note> first(notes.begin(), notes.begin() + kScanHitsPart);
    SearchIndex part;
    for (const Note& n : first) part.update_note(n.path, n.text, false);
    const std::optional<ScanHits> got = scan_first_hits(scan.entries, "budget", std::nullopt, 6, 1, {});
    ASSERT_TRUE(got);
    expect_same(got->hits, search_vault_on(part, std::nullopt, "budget", 6, 1), "budget");
    // A rare word is looked for until enough are found or the scan ends.
    const std::optional<ScanHits> rare = scan_first_hits(scan.entries, "rare", std::nullopt, 1000, 2, {});
    ASSERT_TRUE(rare);
    EXPECT_EQ(rare->hits.size(), (4 * kScanHitsPart + 10) / 11);
    // Each hit's line is its snippet's, in the text it was found in ("## Budget rare" comes
    // after the title and the note's other lines).
    for (std::size_t i = 0; i < rare->hits.size(); ++i) {
        const auto it = std::find_if(notes.begin(), notes.end(), [&](const Note& n) { return n.path == rare->hits[i].path; });
        ASSERT_NE(it, notes.end());
        const std::string_view text = it->text;
        const std::size_t at = text.find("## Budget rare");
        EXPECT_EQ(rare->lines[i], std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'))
            << rare->hits[i].path;
    }
    const std::optional<ScanHits> none = scan_first_hits(scan.entries, "  ", std::nullopt, 6, 2, {});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->hits.empty());
}

TEST(ScanFirstHits, AStopBetweenPartsEndsTheCheckWithNone) {
    const SearchScanResult scan = scan_of(corpus(8 * kScanHitsPart));
    // Asked before every round: a stop at the first, or at a later one (a key typed while it
    // checks), gives no hits at all rather than those of the parts before.
    for (int stop_at : {1, 2, 3}) {
        int asked = 0;
        const auto stop = [&] { return ++asked >= stop_at; };
        EXPECT_FALSE(scan_first_hits(scan.entries, "rare", std::nullopt, 1000, 1, stop)) << stop_at;
        EXPECT_EQ(asked, stop_at);
    }
}

// Notes linked to a various number of times: enough for the link points to lift a note with
// fewer matches above one with more, and to tie others that then go in path order.
LinkCounts some_links(std::size_t count) {
    LinkCounts counts;
    for (std::size_t i = 0; i < count; i += 13) {
        const std::string name = "n" + std::to_string(1000 + i);
        for (std::size_t n = 0; n < i % 70; ++n) counts.add_note(std::span(&name, 1));
    }
    return counts;
}

std::optional<ScanHits> whole_answer(const SearchScanResult& scan, std::string_view query,
                                     const std::optional<std::string>& root, const LinkCounts& counts,
                                     std::size_t limit, std::size_t processors) {
    const SearchQuery q = parse_query(query);
    std::optional<std::vector<ScanMatch>> matches = match_scan_entries(scan.entries, q, root, processors, {});
    if (!matches) return std::nullopt;
    return rank_scan_matches(scan.entries, q, std::move(*matches), counts, limit, processors);
}

TEST(ScanWholeAnswer, RankedWithTheLinkCountsItIsTheIndexsAnswer) {
    const std::vector<Note> notes = corpus(3000);
    const SearchScanResult scan = scan_of(notes);
    const LinkCounts counts = some_links(notes.size());
    SearchIndex index;
    for (const Note& n : notes) index.update_note(n.path, n.text, false);
    (void)index.set_link_counts(counts);
    const std::optional<std::string> root = "/v";
    for (const char* query : {"budget", "\"two words\"", "#work budget", "path:sub budget", "-old budget",
                              "/bud[g]et grows/", "tag:work", "rare", "n1013", "nothing-like-this", " "}) {
        for (std::size_t limit : {6u, 40u}) {
            for (std::size_t processors : {1u, 4u}) {
                const std::optional<ScanHits> got = whole_answer(scan, query, root, counts, limit, processors);
                ASSERT_TRUE(got) << query;
                const SearchResults want = search_vault_on(index, root, query, limit, processors);
                expect_same(got->hits, want, query);
                ASSERT_EQ(got->lines.size(), got->hits.size()) << query;
            }
        }
    }
    // Without the counts the order is another: the links count in the answer.
    const std::optional<ScanHits> unlinked = whole_answer(scan, "budget", root, {}, 6, 2);
    ASSERT_TRUE(unlinked);
    std::vector<std::string> with, without;
    for (const auto& hit : search_vault_on(index, root, "budget", 6, 2)) with.push_back(hit.path);
    for (const auto& hit : unlinked->hits) without.push_back(hit.path);
    EXPECT_NE(with, without);
}

TEST(ScanWholeAnswer, EveryRoundIsFollowedByTheCallBetweenAndAStopEndsWithNone) {
    const SearchScanResult scan = scan_of(corpus(8 * kScanHitsPart));
    const SearchQuery q = parse_query("budget");
    int between = 0;
    const auto matched = match_scan_entries(scan.entries, q, std::nullopt, 2, {}, [&] { ++between; });
    ASSERT_TRUE(matched);
    EXPECT_EQ(between, 4);  // two parts a round
    EXPECT_TRUE(std::is_sorted(matched->begin(), matched->end(),
                               [](const ScanMatch& a, const ScanMatch& b) { return a.at < b.at; }));
    for (int stop_at : {1, 3}) {
        int asked = 0;
        EXPECT_FALSE(match_scan_entries(scan.entries, q, std::nullopt, 1, [&] { return ++asked >= stop_at; }))
            << stop_at;
        EXPECT_EQ(asked, stop_at);
    }
}

}  // namespace
}  // namespace tavrik
