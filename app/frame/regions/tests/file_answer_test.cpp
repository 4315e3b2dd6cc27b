// The first search answered from the notes' files before its corpus is built: the same answer
// the index gives once those notes are in it, whatever the ask did while the files were read.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "app/frame/regions/search_corpus.h"
#include "app/process/vault/tests/hooked_fs.h"
#include "core/search/search_run.h"
#include "core/search/text_store.h"
#include "core/search/tests/given_link_counts.h"
#include "fs/disk_fs.h"
#include "fs/vault_path.h"
#include "fs/tests/fs_test_util.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

// Three parts' worth of notes and some: "alpha" in most, "beta" in some, links lifting a few.
struct FileVault {
    stdfs::path root = testing_fs::make_temp_dir("tavrik-file-answer");
    std::vector<stdfs::path> notes;
    LinkCounts counts = given_link_counts({{"n14", 3}, {"n700", 9}, {"n21", 1}});
    explicit FileVault(std::size_t count = 3 * kScanPart + 40) {
        for (std::size_t i = 0; i < count; ++i) {
            const stdfs::path path = root / ("n" + std::to_string(i) + ".md");
            std::string text = i % 7 == 0   ? "beta alpha alpha\nmore alpha\n"
                               : i % 3 == 0 ? "# Beta\nbeta only\n"
                                            : "alpha\n";
            if (i == 5) text = "alpha \xff\xfe not text\n";  // no UTF-8: no entry, no match
            std::ofstream(path, std::ios::binary) << text;
            notes.push_back(path);
        }
        notes.push_back("/elsewhere/alpha.md");  // outside the vault: never read
    }
    ~FileVault() { stdfs::remove_all(root); }

    // The index's answer over the same notes and counts.
    SearchResults index_answer(const std::string& query) const {
        DiskFs fs(root);
        SearchIndex index;
        for (const stdfs::path& note : notes) {
            const auto path = vault_path_of(root, note);
            if (!path) continue;
            auto text = fs.read(*path);
            if (!text || note.filename() == "n5.md") continue;
            index.update_note(note.native(), *text, false);
        }
        index.set_link_counts(counts);
        return search_vault_on(index, root.string(), query, 6, 1);
    }
};

void expect_same_hits(const SearchResults& got, const SearchResults& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(want[i].path);
        EXPECT_EQ(got[i].path, want[i].path);
        EXPECT_EQ(got[i].match_count, want[i].match_count);
        EXPECT_EQ(got[i].snippets, want[i].snippets);
    }
}

TEST(FileAnswer, TheFilesWholeAnswerIsTheIndexsForTheSameNotesWhateverTheAskDidMeanwhile) {
    FileVault vault;
    const SearchResults want = vault.index_answer("alpha");
    ASSERT_EQ(want.size(), 6u);
    // The links lift n700 and n14 over notes that hold the word more often.
    EXPECT_EQ(stdfs::path(want[0].path).filename(), "n700.md");
    enum class Case { asked_before, typed_while_read, typed_after_a_wait };
    for (Case c : {Case::asked_before, Case::typed_while_read, Case::typed_after_a_wait}) {
        SCOPED_TRACE(static_cast<int>(c));
        testing_app::HookedFs fs(vault.root);
        SearchAhead ahead;
        std::atomic<std::size_t> reads{0};
        if (c == Case::asked_before) ahead.ask({"alpha", vault.root.string(), 6});
        // An earlier ask, then the last one typed once a part's worth of notes were read.
        if (c == Case::typed_while_read) ahead.ask({"bet", vault.root.string(), 6});
        fs.before_read = [&](std::string_view) {
            if (++reads == kScanPart + 10 && c == Case::typed_while_read) ahead.ask({"alpha", vault.root.string(), 6});
        };
        std::thread typist;
        if (c == Case::typed_after_a_wait) {
            ahead.ask({"", vault.root.string(), 6});  // the search open, nothing typed yet
            typist = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                ahead.ask({"alpha", vault.root.string(), 6});
            });
        }
        int answered = 0;
        const bool whole = answer_from_files(fs, vault.notes, ahead, vault.counts, 3, {}, std::chrono::seconds(10),
                                             [&] { ++answered; });
        if (typist.joinable()) typist.join();
        ASSERT_TRUE(whole);
        std::optional<SearchAhead::Answer> answer = ahead.take_answer();
        ASSERT_TRUE(answer);
        EXPECT_TRUE(answer->whole);
        EXPECT_EQ(answer->query, "alpha");
        expect_same_hits(answer->hits.hits, want);
        EXPECT_TRUE(ahead.answered_whole(ahead.serial()));
        // The first hits came first, from a part that held enough (and, for the earlier ask,
        // perhaps from a part read whole before it changed).
        if (c == Case::typed_while_read) {
            EXPECT_GE(answered, 2);
        } else {
            EXPECT_EQ(answered, 2);
        }
        // Every note but the one outside was read; those read for "bet" were read again.
        const std::size_t inside = vault.notes.size() - 1;
        if (c == Case::typed_while_read) {
            EXPECT_GT(reads.load(), inside + 6);
        } else {
            EXPECT_EQ(reads.load(), inside + 2 * 6);  // and the first and whole hits' notes again
        }
    }
}

// Its texts kept in the store as they are read once the first hits are out, the parts read for
// an earlier ask are checked there for the last rather than read again, and the corpus made
// after reads again only the parts read before those first hits: the same entries a scan of the
// files makes.
TEST(FileAnswer, TextsKeptAsReadAreNotReadAgainForALaterAskOrForTheCorpus) {
    FileVault vault(12 * kScanPart);
    const SearchResults want = vault.index_answer("alpha");
    DiskFs disk(vault.root);
    const SearchScanResult scanned = scan_search_entries(disk, vault.notes, ScanBasis{}, 1);
    for (const bool typed_while_read : {false, true}) {
        SCOPED_TRACE(typed_while_read);
        testing_app::HookedFs fs(vault.root);
        auto made = TextStore::create(vault.root / ".store", kTextStoreCapacity, 0);
        ASSERT_TRUE(made) << made.error();
        KeptReads kept;
        kept.store = made.value();
        SearchAhead ahead;
        ahead.ask({typed_while_read ? "bet" : "alpha", vault.root.string(), 6});
        std::atomic<std::size_t> reads{0};
        fs.before_read = [&](std::string_view) {
            if (++reads == kScanPart + 10 && typed_while_read) ahead.ask({"alpha", vault.root.string(), 6});
        };
        ASSERT_TRUE(answer_from_files(fs, vault.notes, ahead, vault.counts, 3, {}, std::chrono::seconds(10), {}, &kept));
        std::optional<SearchAhead::Answer> answer = ahead.take_answer();
        ASSERT_TRUE(answer);
        EXPECT_TRUE(answer->whole);
        expect_same_hits(answer->hits.hits, want);
        // Every note inside read once, and the first and whole hits' notes again for their lines;
        // for the earlier ask, its first hits' too, and again only the parts read before those
        // were out (one a thread at most, and one more). A keep that waited (a busy machine)
        // stops the keeping, and the parts after it are read as without it.
        const std::size_t inside = vault.notes.size() - 1;
        const bool kept_throughout = kept.keeping.load();
        if (!typed_while_read) {
            EXPECT_EQ(reads.load(), inside + 2 * 6);
        } else if (kept_throughout) {
            EXPECT_LT(reads.load(), inside + 4 * kScanPart);
        }
        ASSERT_EQ(kept.reads.size(), vault.notes.size());
        std::size_t not_kept = 0;  // of the notes inside, which the corpus reads
        for (std::size_t i = 0; i < inside; ++i) not_kept += kept.reads[i].state == KeptRead::State::not_kept;
        if (kept_throughout) {
            EXPECT_LE(not_kept, 4 * kScanPart);
        }
        reads = 0;
        const SearchScanResult corpus = scan_search_entries(
            fs, vault.notes, ScanBasis{.store = kept.store, .kept = std::shared_ptr<const KeptReads>(&kept, [](auto*) {})}, 3);
        EXPECT_EQ(reads.load(), not_kept);
        ASSERT_EQ(corpus.entries.size(), scanned.entries.size());
        EXPECT_EQ(corpus.paths, scanned.paths);
        for (std::size_t i = 0; i < corpus.entries.size(); ++i) {
            EXPECT_EQ(corpus.entries[i].first, scanned.entries[i].first);
            EXPECT_EQ(corpus.entries[i].second.text.view(), scanned.entries[i].second.text.view());
            EXPECT_EQ(corpus.entries[i].second.filter, scanned.entries[i].second.filter);
            EXPECT_EQ(corpus.entries[i].second.time, scanned.entries[i].second.time);
        }
    }
}

TEST(FileAnswer, NoQueryAClosedAskOrAGoneWindowAnswersNothing) {
    FileVault vault;
    enum class Case { never_asked, not_open, closed_while_read, gone_while_read };
    for (Case c : {Case::never_asked, Case::not_open, Case::closed_while_read, Case::gone_while_read}) {
        SCOPED_TRACE(static_cast<int>(c));
        testing_app::HookedFs fs(vault.root);
        SearchAhead ahead;
        if (c == Case::never_asked) ahead.ask({"", vault.root.string(), 6});  // open, nothing typed
        if (c == Case::closed_while_read || c == Case::gone_while_read) ahead.ask({"alpha", vault.root.string(), 6});
        std::atomic<bool> gone{false};
        std::atomic<std::size_t> reads{0};
        fs.before_read = [&](std::string_view) {
            if (++reads != 20) return;
            if (c == Case::closed_while_read) ahead.close();
            if (c == Case::gone_while_read) gone = true;
        };
        // With no search open, it doesn't wait for one.
        const auto began = std::chrono::steady_clock::now();
        EXPECT_FALSE(answer_from_files(fs, vault.notes, ahead, vault.counts, 2, [&] { return gone.load(); },
                                       c == Case::not_open ? std::chrono::hours(1) : std::chrono::milliseconds(50)));
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::minutes(1));
        // First hits from a part under way at most: no whole answer.
        const std::optional<SearchAhead::Answer> answer = ahead.take_answer();
        EXPECT_TRUE(!answer || !answer->whole);
        // Stopped within the parts under way, not after reading every note.
        EXPECT_LT(reads.load(), 3 * kScanPart);
    }
}

TEST(FileAnswer, ARareWordsFirstHitsComeFromThePartsReadSoFarBeforeEveryNoteIsRead) {
    // "rare" in the first note of each of eight parts: no part holds the six the ask wants.
    const stdfs::path root = testing_fs::make_temp_dir("tavrik-file-answer-rare");
    std::vector<stdfs::path> notes;
    for (std::size_t i = 0; i < 8 * kScanPart; ++i) {
        const stdfs::path path = root / ("n" + std::to_string(i) + ".md");
        std::ofstream(path, std::ios::binary) << (i % kScanPart == 0 ? "a rare word\n" : "common words\n");
        notes.push_back(path);
    }
    testing_app::HookedFs fs(root);
    SearchAhead ahead;
    ahead.ask({"rare", root.string(), 6});
    std::optional<SearchAhead::Answer> first;
    int answered = 0;
    const bool whole = answer_from_files(fs, notes, ahead, {}, 2, {}, std::chrono::seconds(10), [&] {
        if (++answered == 1) first = ahead.take_answer();
    });
    ASSERT_TRUE(whole);
    EXPECT_EQ(answered, 2);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->whole);
    ASSERT_EQ(first->hits.hits.size(), 6u);
    for (const auto& hit : first->hits.hits) {
        const std::size_t at = std::stoul(stdfs::path(hit.path).stem().string().substr(1));
        EXPECT_EQ(at % kScanPart, 0u) << hit.path;
    }
    std::optional<SearchAhead::Answer> last = ahead.take_answer();
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->whole);
    EXPECT_EQ(last->hits.hits.size(), 6u);
    stdfs::remove_all(root);
}

}  // namespace
}  // namespace tavrik
