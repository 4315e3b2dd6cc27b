#include "core/search/link_counts.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/vault/index_queries.h"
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

}  // namespace
}  // namespace tavrik
