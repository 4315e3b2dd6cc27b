#include "core/vault/inbound_links.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/vault/index_queries.h"
#include "core/vault/tests/index_rows_check.h"
#include "core/vault/vault_index.h"

namespace tavrik {
namespace {

NoteEntry linking(std::vector<std::string> links) {
    NoteEntry entry;
    entry.links = std::move(links);
    entry.stamp = FileStamp{1, 1};
    return entry;
}

std::vector<NoteEntry> many_linking(const std::string& folder, std::size_t count) {
    std::vector<NoteEntry> out;
    for (std::size_t i = 0; i < count; ++i) {
        NoteEntry entry = linking({"Note " + std::to_string(i % 300), "Tea", i % 2 ? "tea#Brewing" : "Other"});
        entry.path = std::make_shared<const std::string>(folder + "/n" + std::to_string(i) + ".md");
        out.push_back(std::move(entry));
    }
    return out;
}

// Every way the index's entries come, change and go keeps the counts a walk of the entries
// makes; a snapshot taken before each change still reads what it was taken with.
TEST(InboundLinks, FollowEveryChangeOfTheIndexWhileSnapshotsKeepTheirs) {
    VaultIndex index;
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"a note added", [&] { index_insert(index, "/v/a.md", linking({"Tea", "Lantern"})); }},
        {"links repeated and spelled apart in one note",
         [&] {
             index_insert(index, "/v/b.md",
                          build_note_entry("[[Tea]] [[tea#Brewing]] [[TEA|leaf]] [[folder/Tea.md]] [[T%65a]] [[Zé]] "
                                           "[[Z%C3%89]] [[#Only heading]]"));
         }},
        {"a note's links replaced", [&] { index_insert(index, "/v/a.md", linking({"Lantern", "Moon"})); }},
        {"a note rebuilt from its text", [&] { update_note_entry(index, "/v/b.md", "now [[Moon]] only"); }},
        {"an empty index filled at once", [&] {
             VaultIndex filled;
             index_insert_all(filled, many_linking("/v/m", 5000));
             index = std::move(filled);
         }},
        {"many in order into a filled index",
         [&] {
             std::vector<std::pair<std::string, NoteEntry>> some;
             some.emplace_back("/v/m/n1.md", linking({"Elsewhere"}));
             some.emplace_back("/v/new.md", linking({"Tea", "tea"}));
             index_insert_all(index, std::move(some));
         }},
        {"entries with paths into a filled index", [&] { index_insert_all(index, many_linking("/v/m", 10)); }},
        {"a folder renamed", [&] { rename_in_index(index, "/v/m", "/v/k"); }},
        {"a note renamed over another", [&] { rename_in_index(index, "/v/new.md", "/v/k/n2.md"); }},
        {"a note removed", [&] { EXPECT_TRUE(remove_note_entry(index, "/v/k/n3.md")); }},
        {"looks set on a path with no entry", [&] { set_note_looks(index, "/v/looks.md", "red", std::nullopt, std::nullopt); }},
        {"missing notes dropped",
         [&] {
             PathSet present;
             for (const auto& [key, id] : index.paths)
                 if (key->find("/n1") == std::string::npos) present.insert(*key);
             drop_missing_notes(index, present);
         }},
        {"every note dropped", [&] { drop_missing_notes(index, {}); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const InboundLinks snapshot = index.inbound.links();
        const WalkedCounts before = walked_inbound_counts(index);
        step.change();
        EXPECT_EQ(inbound_disagreement(index), "");
        EXPECT_EQ(inbound_disagreement(snapshot, before), "");
    }
    EXPECT_EQ(index.inbound.links().size(), 0u);
}

// The spellings of one name count once for a note; a name differing past the folding doesn't.
TEST(InboundLinks, ANoteCountsOncePerNameAsTheLinksFoldIt) {
    VaultIndex index;
    index_insert(index, "/v/a.md",
                 build_note_entry("[[Tea]] [[tea#Brewing]] [[TEA|leaf]] [[folder/Tea.md]] [[T%65a]] [[Teas]] [[Äpfel]] [[äpfel]]"));
    index_insert(index, "/v/b.md", build_note_entry("[[Tea]]"));
    EXPECT_EQ(index.inbound.links().count("tea"), 2u);
    EXPECT_EQ(index.inbound.links().count("teas"), 1u);
    EXPECT_EQ(index.inbound.links().count("äpfel"), 1u);
    // The asked name's ASCII capitals fold as the links' do; others are asked for as given.
    EXPECT_EQ(index.inbound.links().count("Tea"), 2u);
    EXPECT_EQ(index.inbound.links().count("Äpfel"), 0u);
    EXPECT_EQ(index.inbound.links().size(), 3u);
    // Counted out with the links it was counted in with, the note leaves no name behind.
    EXPECT_TRUE(remove_note_entry(index, "/v/a.md"));
    EXPECT_EQ(index.inbound.links().count("tea"), 1u);
    EXPECT_EQ(index.inbound.links().size(), 1u);
}

// A link's name is hashed without its lower-cased copy: every ASCII byte, at every place of a
// name's eight-byte words, gives the key its lower-cased name gives, and no other's.
TEST(InboundLinks, EveryAsciiByteFoldsAsTheNameIsLowerCased) {
    std::set<std::uint64_t> keys;
    std::size_t names = 0;
    std::vector<std::uint64_t> got;
    std::vector<std::uint64_t> folded;
    std::set<std::string> seen;
    for (const std::size_t place : {0, 3, 7, 8, 12}) {
        for (int c = 0x21; c < 0x7F; ++c) {
            if (std::string_view("|#/\\%").find(static_cast<char>(c)) != std::string_view::npos) continue;
            std::string link(13, 'q');
            link[place] = static_cast<char>(c);
            const std::string name = linked_note_name(link);
            note_link_keys(std::vector<std::string>{link}, got);
            note_link_keys(std::vector<std::string>{name}, folded);
            ASSERT_EQ(got.size(), 1u) << link;
            EXPECT_EQ(got, folded) << link;
            if (seen.insert(name).second) {
                keys.insert(got[0]);
                ++names;
            }
        }
    }
    EXPECT_EQ(keys.size(), names);
}

// Each link counts under the name linked_note_name gives it, whichever way its key was made.
TEST(InboundLinks, ALinkCountsUnderItsNoteName) {
    for (const std::string link : {"Tea", "TEA", "Tea.md", "Tea.MD", "Note 12.md", "a.md.md", "x", ".md", " Tea",
                                   "Tea\t", "Folder/Tea.md", "T%65a", "Tea|leaf", "Zé", "\x7FTea\x7F"}) {
        InboundLinks links;
        links.add_note(std::vector<std::string>{link});
        const std::string name = linked_note_name(link);
        EXPECT_EQ(links.count(name), name.empty() ? 0u : 1u) << link;
        EXPECT_EQ(links.size(), name.empty() ? 0u : 1u) << link;
    }
}

// Parts gathered on several threads at once, in any order, and counted on several, give the
// counts one thread gives.
TEST(InboundLinks, AFillOnSeveralThreadsCountsWhatOneThreadCounts) {
    const std::vector<NoteEntry> notes = many_linking("/v", 20000);
    InboundLinks one;
    for (const NoteEntry& note : notes) one.add_note(note.links);
    InboundLinks many;
    {
        InboundLinksFill fill(many);
        std::vector<std::thread> threads;
        constexpr std::size_t kPart = 700;
        for (std::size_t t = 0; t < 6; ++t) {
            threads.emplace_back([&, t] {
                for (std::size_t at = (5 - t) * kPart; at < notes.size(); at += 6 * kPart)
                    fill.add(std::span(notes).subspan(at, std::min(kPart, notes.size() - at)));
            });
        }
        for (std::thread& thread : threads) thread.join();
        fill.finish(3);
    }
    EXPECT_EQ(many.size(), one.size());
    EXPECT_EQ(many.count("tea"), 20000u);
    EXPECT_EQ(many.count("other"), 10000u);
    for (int i = 0; i < 300; ++i) {
        const std::string name = "note " + std::to_string(i);
        ASSERT_EQ(many.count(name), one.count(name)) << name;
    }
}

// A fill from runs leaves its count to a thread of its own: a change made at once and the
// index's end wait for it, a move carries it along, so the counts are the entries' and no entry
// goes while it is read.
TEST(InboundLinks, ChangesRightAfterAFillWaitForItsCount) {
    std::vector<NoteEntry> notes = many_linking("/v", 30000);
    for (int round = 0; round < 3; ++round) {
        VaultIndex index;
        {
            RunFill fill(index, notes.size());
            constexpr std::size_t kRun = 5000;
            std::vector<std::thread> threads;
            for (std::size_t first = notes.size(); first >= kRun; first -= kRun) {
                std::vector<NoteEntry> run(notes.begin() + static_cast<std::ptrdiff_t>(first - kRun),
                                           notes.begin() + static_cast<std::ptrdiff_t>(first));
                threads.emplace_back([&fill, first, run = std::move(run)]() mutable { fill.store(first - kRun, std::move(run)); });
            }
            for (std::thread& thread : threads) thread.join();
            fill.finish(notes.size(), nullptr);
        }
        if (round == 0) {
            EXPECT_TRUE(remove_note_entry(index, "/v/n7.md"));
            index_insert(index, "/v/n8.md", linking({"Elsewhere"}));
            EXPECT_EQ(inbound_disagreement(index), "");
            EXPECT_EQ(index.inbound.links().count("tea"), 29998u);
        } else if (round == 1) {
            VaultIndex moved = std::move(index);
            EXPECT_EQ(inbound_disagreement(moved), "");
        }
        // Round 2: let go of at once.
    }
}

}  // namespace
}  // namespace tavrik
