#include "core/search/link_counts.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/search/search_index.h"
#include "core/vault/index_queries.h"
#include "core/vault/note_entry.h"
#include "core/vault/vault_index.h"

namespace tavrik {
namespace {

VaultIndex index_with_links(std::size_t notes) {
    VaultIndex index;
    for (std::size_t i = 0; i < notes; ++i) {
        NoteEntry& entry = index.entries[static_cast<NoteId>(i)];
        entry.links = {"Note " + std::to_string((i + 1) % notes), "Note " + std::to_string((i * 7) % 13) + "|alias",
                       "note " + std::to_string((i * 7) % 13) + "#Details", "Folder/Other " + std::to_string(i % 5) + ".md",
                       "Caf%C3%A9"};
    }
    return index;
}

// Counted a part at a time on any number of threads, the counts are inbound_link_counts': each
// note once per name it links to, whatever the spelling (alias, heading, folder, case, escape).
TEST(LinkTally, CountsWhatOneThreadCountsInAnyParts) {
    const VaultIndex index = index_with_links(3000);
    const auto expected = inbound_link_counts(index);
    ASSERT_EQ(expected.at("café"), 3000u);
    ASSERT_EQ(expected.at("other 4"), 600u);
    ASSERT_EQ(expected.at("note 1"), 1u + 3000u / 13 + 1);  // by one note's chain link, and by alias and heading once a note
    const struct {
        std::size_t budget;
        std::size_t threads;
    } cases[] = {{1, 1}, {7, 3}, {1024, 4}, {100000, 8}, {64, 16}, {300, 2}};
    for (const auto& c : cases) {
        LinkTally tally;
        int calls = 1;
        while (!continue_link_tally(index, tally, c.budget, c.threads)) ++calls;
        EXPECT_EQ(tally.counts, expected) << c.budget << " " << c.threads;
        if (c.budget < 3000) {
            EXPECT_GT(calls, 1);
        }
    }
    // Counted a part at a time and joined at once on another thread: the same counts.
    LinkTally counted;
    while (!continue_link_tally(index, counted, 64, 4) && !counted.counted) {
    }
    ASSERT_FALSE(counted.shares.empty());
    std::thread([&] { join_link_tally(counted); }).join();
    EXPECT_TRUE(counted.shares.empty());
    EXPECT_EQ(counted.counts, expected);
    EXPECT_TRUE(continue_link_tally(index, counted, 1, 1));
    LinkTally empty;
    EXPECT_TRUE(continue_link_tally(VaultIndex{}, empty, 16, 4));
    EXPECT_TRUE(empty.counts.empty());
}

// Notes added between the parts rehash the entries: the count starts over and counts them too.
TEST(LinkTally, ARehashOfTheEntriesStartsTheCountOver) {
    VaultIndex index = index_with_links(200);
    LinkTally tally;
    ASSERT_FALSE(continue_link_tally(index, tally, 50, 4));
    for (NoteId id = 200; id < 5000; ++id) index.entries[id].links = {"Late"};
    ASSERT_NE(tally.buckets, index.entries.bucket_count());
    while (!continue_link_tally(index, tally, 50, 4)) {
    }
    EXPECT_EQ(tally.counts, inbound_link_counts(index));
    EXPECT_EQ(tally.counts.at("late"), 4800u);
}

// Counted from the notes' texts, a part at a time on several threads at once, the counts are
// those of the entries the index builds from the same texts: each note once per name, links in
// code left out, the front matter's and a text behind a byte order mark counted.
TEST(TextLinkTally, CountsWhatTheIndexCountsOfTheSameTexts) {
    const std::vector<std::string> kinds = {
        "[[Tea]] and [[tea#Brewing]] and [[TEA|leaf]]\n",
        "\xEF\xBB\xBF[[Tea]] first\n",
        "---\nrelated: \"[[Lantern]]\"\n---\nbody [[Folder/Lantern.md]]\n",
        "`[[Not a link]]` and\n\n```\n[[Nor this]]\n```\n[md](Caf%C3%A9.md) ![[Pic.png]]\n",
        "no links at all\n",
        "[[]] [[#Only heading]] [x](https://example.com/Tea.md)\n",
    };
    VaultIndex index;
    std::vector<std::pair<std::string, SearchEntry>> read;
    for (std::size_t i = 0; i < 600; ++i) {
        const std::string path = "/v/n" + std::to_string(i) + ".md";
        const std::string text = kinds[i % kinds.size()] + "[[Note " + std::to_string(i % 17) + "]]\n";
        index_insert(index, path, build_note_entry(text, std::nullopt));
        read.emplace_back(path, SearchEntry{.text = text});
    }
    const auto expected = inbound_link_counts(index);
    ASSERT_EQ(expected.at("tea"), 200u);
    ASSERT_FALSE(expected.contains("not a link"));
    ASSERT_TRUE(expected.contains("lantern"));

    TextLinkTally tally(read.size());
    std::vector<std::thread> readers;
    for (std::size_t t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            for (std::size_t at = t * 37; at < read.size(); at += 4 * 37)
                tally.add(std::span(read).subspan(at, std::min<std::size_t>(37, read.size() - at)));
        });
    }
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(tally.take(), expected);
    EXPECT_TRUE(tally.take().empty());
}

}  // namespace
}  // namespace tavrik
