#include "core/search/mention_candidates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "core/search/search_index.h"

namespace tavrik {
namespace {

std::string fold(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::set<std::string> paths_of(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::set<std::string> out;
    for (const auto& [path, text] : pairs) out.insert(path);
    return out;
}

struct Vault {
    SearchIndex index;
    std::vector<std::pair<std::string, std::string>> notes;

    void add(std::string path, std::string text) {
        index.update_note(path, text, false);
        notes.emplace_back(std::move(path), std::move(text));
    }
    // Every note whose text holds the query, ASCII case folded: what the filter must keep.
    std::set<std::string> holding(std::string_view query) const {
        std::set<std::string> out;
        for (const auto& [path, text] : notes) {
            if (fold(text).find(fold(query)) != std::string::npos) out.insert(path);
        }
        return out;
    }
    std::set<std::string> all() const {
        std::set<std::string> out;
        for (const auto& note : notes) out.insert(note.first);
        return out;
    }
};

// A vault of generated notes: the candidates of many queries always include every note that
// a full scan finds, and for longer ASCII queries the filter leaves most other notes out.
TEST(MentionCandidates, NeverMissANoteAFullScanFinds) {
    const char* words[] = {"orbit", "Kepler", "launch", "plan",   "Pricing", "garden", "tomato", "river",
                           "Eryri", "train",  "cottage", "Boots", "ledger",  "Mira",   "Tomas",  "kindred"};
    std::mt19937 random(7);
    Vault v;
    for (int n = 0; n < 300; ++n) {
        std::string text;
        const int count = 3 + static_cast<int>(random() % 12);
        for (int w = 0; w < count; ++w) {
            text += words[random() % std::size(words)];
            text += (random() % 5 == 0) ? "\n" : " ";
        }
        v.add("Notes/n" + std::to_string(n) + ".md", text);
    }
    std::size_t narrowed = 0, queries = 0;
    for (const auto& [path, text] : v.notes) {
        for (int q = 0; q < 3; ++q) {
            const std::size_t len = 3 + random() % 8;
            if (text.size() < len) continue;
            std::string query = text.substr(random() % (text.size() - len + 1), len);
            // The same letters in another ASCII case.
            for (char& c : query) {
                if (random() % 2 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            }
            const std::set<std::string> found = paths_of(mention_candidates(v.index, query));
            const std::set<std::string> must = v.holding(query);
            EXPECT_TRUE(std::includes(found.begin(), found.end(), must.begin(), must.end())) << query;
            ++queries;
            if (found.size() < v.notes.size()) ++narrowed;
        }
    }
    EXPECT_GT(queries, 500u);
    EXPECT_GT(narrowed, queries / 2) << "the trigram filter should leave notes out";
}

TEST(MentionCandidates, ShortAndNonAsciiQueriesTakeEveryNote) {
    Vault v;
    v.add("a.md", "Cottage booked.");
    v.add("b.md", "Café au lait");
    v.add("c.md", "nothing here");
    for (const char* query : {"", "x", "zq", "Café", "ünïcode words", "\xff\xfe\xfd"}) {
        EXPECT_EQ(paths_of(mention_candidates(v.index, query)), v.all()) << query;
    }
    // Three ASCII bytes test one trigram, in any ASCII case.
    EXPECT_TRUE(paths_of(mention_candidates(v.index, "COT")).count("a.md"));
}

TEST(MentionCandidates, GivesThePathAndTheWholeTextOfEachNote) {
    Vault v;
    v.add("Trip/Eryri.md", "# Weekend in Eryri\n\nCottage and train booked.\n");
    v.add("Plan.md", "Launch plan");
    const auto pairs = mention_candidates(v.index, "train");
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].first, "Trip/Eryri.md");
    EXPECT_EQ(pairs[0].second, "# Weekend in Eryri\n\nCottage and train booked.\n");
    EXPECT_TRUE(mention_candidates(SearchIndex(), "anything").empty());
}

}  // namespace
}  // namespace tavrik
