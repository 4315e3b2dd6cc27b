#include "core/vault/entry_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/markdown/links.h"
#include "shared/text_case.h"

#include "core/vault/index_queries.h"
#include "core/vault/link_mentions.h"
#include "core/vault/tests/index_rows_check.h"
#include "core/vault/vault_index.h"
#include "core/vault/vault_scan.h"

namespace tavrik {
namespace {

using PathList = std::vector<std::filesystem::path>;

// A digest must never turn away a note whose link mentions the needle: random links with
// capitals, escapes, two-byte letters and a sign that lower-cases to ASCII ("K" for the Kelvin
// sign), against needles cut from what each link reads as, in any case.
TEST(LinkDigest, HoldsEveryPieceOfWhatALinkMentions) {
    const std::vector<std::string> bits{"a", "B", "c", "Note", " ", "%20", "%C3%A9", "\u00C9", "\u212A", "k", "/",
                                        "7", ".md", "%", "%4", "Z", "%0A", "%4B", "%7e", "%C3", "%FF"};
    std::mt19937 rng(7);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    std::size_t mentioned = 0;
    std::size_t turned_away = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string link;
        for (std::size_t i = 0, n = 1 + pick(8); i < n; ++i) link += bits[pick(bits.size())];
        // The quick decoding of an escaped ASCII link reads as the full one.
        EXPECT_EQ(decoded_lower_link(link), lower_text(percent_decode(link))) << link;
        const std::vector<std::string> links{link, "other " + std::to_string(round)};
        const LinkDigest digest = link_digest(links);
        // A needle from the link as it reads, or a random one.
        std::string needle;
        if (round % 3 != 0) {
            const std::string reads = round % 2 ? decoded_lower_link(link) : link;
            const std::size_t from = pick(reads.size() + 1);
            needle = reads.substr(from, pick(reads.size() - from + 1));
            if (round % 5 == 0)
                for (char& c : needle) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        } else {
            for (std::size_t i = 0, n = 3 + pick(4); i < n; ++i) needle += bits[pick(bits.size())];
        }
        const bool mentions = link_mentions(links[0], needle) || link_mentions(links[1], needle);
        const bool may = digest_may_mention(digest, needle_digest(needle));
        if (mentions) {
            ++mentioned;
            EXPECT_TRUE(may) << "link \"" << link << "\" mentions \"" << needle << "\"";
        } else if (!may) {
            ++turned_away;
        }
    }
    EXPECT_GT(mentioned, 1000u);
    EXPECT_GT(turned_away, 500u);  // the digest does turn notes away
    EXPECT_EQ(needle_digest("ab"), LinkDigest{});
}

// Notes whose links all name notes alike ("Note 123456", now and then with an alias or a
// heading) share most of their three-byte pieces with a needle named the same way: the digest
// must still turn nearly all of them away, as a rename at a million such notes reads only the
// notes it lets through.
TEST(LinkDigest, TurnsAwayNotesLinkingToNotesNamedAlike) {
    std::mt19937 rng(11);
    const std::vector<std::string> words{"the plan", "river stone", "budget", "details", "old notes"};
    const LinkDigest wanted = needle_digest("note 333333");
    std::size_t others = 0;
    std::size_t let_through = 0;
    for (int note = 0; note < 4000; ++note) {
        std::vector<std::string> links{"Note " + std::to_string((note + 1) % 1'000'000)};
        for (std::size_t i = 0, n = 3 + rng() % 6; i < n; ++i) {
            std::string link = "Note " + std::to_string(rng() % 1'000'000);
            if (rng() % 7 == 0) link += "|" + words[rng() % words.size()];
            else if (rng() % 20 == 0) link += "#Details";
            links.push_back(std::move(link));
        }
        auto mentions = [](const std::string& link) { return link_mentions(link, "note 333333"); };
        if (std::any_of(links.begin(), links.end(), mentions)) continue;
        ++others;
        if (digest_may_mention(link_digest(links), wanted)) ++let_through;
    }
    ASSERT_GT(others, 3900u);
    EXPECT_LT(let_through * 100, others * 5) << let_through << " of " << others << " let through";
    // A needle of three bytes has no four-byte piece: its digest is the three-byte one's.
    EXPECT_TRUE(digest_may_mention(link_digest({"Abc"}), needle_digest("abc")));
    EXPECT_FALSE(digest_may_mention(link_digest({"Abd"}), needle_digest("abc")));
}

NoteEntry linking(std::vector<std::string> links, std::uint64_t modified) {
    NoteEntry entry;
    entry.links = std::move(links);
    entry.stamp = FileStamp{modified, 10};
    return entry;
}

// Every way an entry comes, changes, moves or goes keeps its row; the rows then answer the
// link look and the stamps as a walk of the entries would.
TEST(EntryRows, FollowTheEntriesThroughEveryChange) {
    VaultIndex index;
    std::vector<NoteEntry> many;
    for (int i = 0; i < 5000; ++i) {
        NoteEntry entry = linking({i % 10 == 0 ? "Target" : "n" + std::to_string(i)}, 100 + i);
        entry.path = std::make_shared<const std::string>("/v/f" + std::to_string(i % 4) + "/n" + std::to_string(i) + ".md");
        many.push_back(std::move(entry));
    }
    index_insert_all(index, std::move(many));  // an empty index filled at once
    ASSERT_EQ(rows_disagreement(index), "");
    ASSERT_EQ(inbound_disagreement(index), "");

    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"a note added", [&] { index_insert(index, "/v/new.md", linking({"My%20Target.md"}, 1)); }},
        {"a note read from its text",
         [&] { index_insert(index, "/v/read.md", build_note_entry("See [[Old Target|it]] and [b](B%C3%A9%20target.md)")); }},
        {"a note's links changed", [&] { index_insert(index, "/v/f0/n0.md", linking({"elsewhere"}, 2)); }},
        {"several in order",
         [&] {
             std::vector<std::pair<std::string, NoteEntry>> some;
             some.emplace_back("/v/f1/n1.md", linking({"[[TARGET]]"}, 3));
             some.emplace_back("/v/more.md", linking({"target"}, 4));
             index_insert_all(index, std::move(some));
         }},
        {"a folder renamed", [&] { rename_in_index(index, "/v/f2", "/v/g2"); }},
        {"a note renamed over another", [&] { rename_in_index(index, "/v/more.md", "/v/new.md"); }},
        {"a note removed", [&] { EXPECT_TRUE(remove_note_entry(index, "/v/f3/n3.md")); }},
        {"looks set on a path with no entry", [&] { set_note_looks(index, "/v/edited.md", "red", std::nullopt, std::nullopt); }},
        {"missing notes dropped",
         [&] {
             PathSet present;
             for (const auto& [key, id] : index.paths)
                 if (key->find("/f1/") == std::string::npos) present.insert(*key);
             drop_missing_notes(index, present);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(rows_disagreement(index), "");
        EXPECT_EQ(inbound_disagreement(index), "");
        PathList walked;
        for (const auto& [id, entry] : index.entries) {
            for (const std::string& link : entry.links) {
                if (link_mentions(link, "target")) {
                    walked.emplace_back(*entry.path);
                    break;
                }
            }
        }
        sort_unique_paths(walked);
        EXPECT_EQ(link_candidates(index, "target"), walked);
        EXPECT_TRUE(snapshot_of(index_stamp_rows(index)) == walked_stamps(index));
    }
}

// Stamps taken before changes read as they were; the index copies the chunks it then writes.
TEST(EntryRows, AStampSnapshotKeepsWhatItWasTakenWith) {
    VaultIndex index;
    for (int i = 0; i < 10; ++i) index_insert(index, "/v/n" + std::to_string(i) + ".md", linking({}, 100 + i));
    const StampSnapshot before = walked_stamps(index);
    StampRows taken = index_stamp_rows(index);
    index_insert(index, "/v/n1.md", linking({}, 999));
    (void)remove_note_entry(index, "/v/n2.md");
    index_insert(index, "/v/n10.md", linking({}, 5));
    rename_in_index(index, "/v/n3.md", "/v/m3.md");
    EXPECT_TRUE(snapshot_of(std::move(taken)) == before);
    EXPECT_EQ(rows_disagreement(index), "");
    EXPECT_TRUE(snapshot_of(index_stamp_rows(index)) == walked_stamps(index));
}

// An index emptied and filled again at once starts its ids past the old ones; a snapshot taken
// before keeps the old stamps.
TEST(EntryRows, AnIndexEmptiedAndFilledAgainKeepsItsRowsAndTheSnapshotsBefore) {
    VaultIndex index;
    auto many = [](const std::string& folder, std::uint64_t modified) {
        std::vector<NoteEntry> out;
        for (int i = 0; i < 5000; ++i) {
            NoteEntry entry = linking({"Target " + std::to_string(i)}, modified);
            entry.path = std::make_shared<const std::string>(folder + "/n" + std::to_string(i) + ".md");
            out.push_back(std::move(entry));
        }
        return out;
    };
    index_insert_all(index, many("/v/a", 1));
    StampRows before = index_stamp_rows(index);
    const StampSnapshot stamps_before = walked_stamps(index);
    drop_missing_notes(index, {});
    ASSERT_TRUE(index.entries.empty());
    index_insert_all(index, many("/v/b", 2));
    EXPECT_EQ(rows_disagreement(index), "");
    EXPECT_EQ(index.entries.begin()->first >= 5000, true);
    EXPECT_TRUE(snapshot_of(std::move(before)) == stamps_before);
    EXPECT_EQ(link_candidates(index, "target 4999").size(), 1u);
}

// An index whose entries came in some other way is looked at entry by entry.
TEST(EntryRows, AnIndexWithoutRowsIsWalked) {
    VaultIndex index;
    NoteEntry entry = linking({"Target"}, 1);
    entry.path = std::make_shared<const std::string>("/v/a.md");
    index.entries.emplace(0, std::move(entry));
    EXPECT_EQ(link_candidates(index, "target"), (PathList{"/v/a.md"}));
    const StampSnapshot stamps = snapshot_of(index_stamp_rows(index));
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps.at("/v/a.md"), (FileStamp{1, 10}));
}

}  // namespace
}  // namespace tavrik
