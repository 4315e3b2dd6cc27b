#include "core/search/text_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

#include "core/search/file_matches.h"
#include "core/search/search_index.h"
#include "core/search/search_run.h"
#include "core/vault/vault_tree.h"
#include "fs/disk_fs.h"

namespace tavrik {
namespace {

class TextStoreTest : public testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::path(testing::TempDir()) / ("text_store_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "vault" / "Notes");
        fs = std::make_unique<DiskFs>(root / "vault");
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    void write(const std::string& rel, const std::string& text) { std::ofstream(root / "vault" / rel) << text; }
    std::string path(const std::string& rel) const { return (root / "vault" / rel).native(); }
    // Keeps no disk space free, so that a test machine's fuller disk changes nothing.
    std::shared_ptr<TextStore> store(std::uint64_t capacity = kTextStoreCapacity) {
        auto made = TextStore::create(root / "store", capacity, 0);
        EXPECT_TRUE(made) << made.error();
        return made ? made.value() : nullptr;
    }
    std::size_t hits(SearchIndex& index, std::string_view query) {
        return search_vault(index, (root / "vault").native(), query, 10).size();
    }
    std::filesystem::path root;
    std::unique_ptr<DiskFs> fs;
};

// A scan given a store keeps every text and filter there, and the index answers from them as
// from texts in the heap: search, mentions, a rename (whose stem the filter takes in) and the
// stored filters written to the index file.
TEST_F(TextStoreTest, ScannedTextsAreKeptInTheStoreAndReadFromIt) {
    write("Notes/a.md", "alpha lantern harbour");
    write("Notes/b.md", std::string(5000, 'q') + " lantern");
    write("c.md", "");
    SearchIndex heap, stored;
    stored.set_text_store(store());
    ASSERT_EQ(heap.build(*fs, read_vault_tree(*fs)), 3u);
    ASSERT_EQ(stored.build(*fs, read_vault_tree(*fs)), 3u);
    EXPECT_GT(stored.text_store()->bytes(), 5000u);
    for (const auto& [key, slot] : stored.entries()) {
        const SearchEntry* in_heap = heap.find(*slot.key);
        ASSERT_TRUE(in_heap);
        EXPECT_TRUE(slot.entry.text.stored()) << *slot.key;
        EXPECT_TRUE(slot.entry.filter.words.empty());
        EXPECT_EQ(slot.entry.text.view(), in_heap->text.view());
        EXPECT_EQ(slot.entry.filter, in_heap->filter);
    }
    for (const char* query : {"lantern", "harbour", "qqqq", "nowhere"}) EXPECT_EQ(hits(stored, query), hits(heap, query)) << query;
    EXPECT_EQ(stored.mentions("harbour").size(), 1u);

    ASSERT_EQ(stored.rename_notes(path("Notes/a.md"), path("Notes/Zebra.md")), 1u);
    const SearchEntry* renamed = stored.find(path("Notes/Zebra.md"));
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->text, "alpha lantern harbour");
    EXPECT_TRUE(renamed->text.stored());  // moved, not copied
    EXPECT_EQ(hits(stored, "zebra"), 1u);

    // Another program's change is read again by the next scan, into the store.
    write("c.md", "okapi");
    stored.apply_scan(scan_search_entries(*fs, {path("Notes/Zebra.md"), path("Notes/b.md"), path("c.md")},
                                          stored.take_scan_basis()));
    EXPECT_EQ(stored.find(path("c.md"))->text, "okapi");
    EXPECT_TRUE(stored.find(path("c.md"))->text.stored());
    EXPECT_EQ(hits(stored, "okapi"), 1u);

    // A save puts the editor's text in the entry itself.
    stored.update_note(path("Notes/b.md"), "typed", false);
    EXPECT_FALSE(stored.find(path("Notes/b.md"))->text.stored());
    EXPECT_EQ(hits(stored, "typed"), 1u);
}

// A part's texts, read through one room that the store's batches empty in turn (several here,
// of notes large and small, one larger than the room), each end up with its own text and
// filter, as a scan with no store makes them.
TEST_F(TextStoreTest, TextsReadThroughTheReusedRoomKeepTheirOwnBytes) {
    std::vector<std::string> notes;
    for (int i = 0; i < 12; ++i) {
        const std::size_t size = i == 5 ? (std::size_t{3} << 20) : i % 3 == 0 ? 700'000 : 40 + i;
        std::string text(size, static_cast<char>('a' + i));
        text += " word" + std::to_string(i);
        write("Notes/n" + std::to_string(i) + ".md", text);
        notes.push_back(path("Notes/n" + std::to_string(i) + ".md"));
    }
    const std::vector<std::filesystem::path> paths(notes.begin(), notes.end());
    SearchScanResult heap = scan_search_entries(*fs, paths, ScanBasis{}, 1);
    SearchScanResult stored = scan_search_entries(*fs, paths, ScanBasis{.store = store()}, 1);
    ASSERT_EQ(stored.entries.size(), notes.size());
    ASSERT_EQ(heap.entries.size(), notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stored.entries[i].first, heap.entries[i].first);
        EXPECT_TRUE(stored.entries[i].second.text.stored());
        EXPECT_TRUE(stored.entries[i].second.text.view() == heap.entries[i].second.text.view());
        EXPECT_EQ(stored.entries[i].second.filter, heap.entries[i].second.filter);
        EXPECT_EQ(stored.entries[i].second.stem, heap.entries[i].second.stem);
    }
    // A store that can take none: the entries hold copies of what lay in the room.
    std::filesystem::remove_all(root / "store");
    SearchScanResult refused = scan_search_entries(*fs, paths, ScanBasis{.store = store(64)}, 1);
    ASSERT_EQ(refused.entries.size(), notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(refused.entries[i].second.text.stored());
        EXPECT_TRUE(refused.entries[i].second.text.view() == heap.entries[i].second.text.view());
        EXPECT_FALSE(refused.entries[i].second.filter.words.empty());
        EXPECT_EQ(refused.entries[i].second.filter, heap.entries[i].second.filter);
    }
}

// A store that can't take a batch leaves the texts in their entries, and so do the scans after.
TEST_F(TextStoreTest, AFullStoreLeavesTheTextsInTheEntries) {
    write("a.md", "alpha");
    write("b.md", std::string(3000, 'b'));
    SearchIndex index;
    index.set_text_store(store(64));
    ASSERT_EQ(index.build(*fs, read_vault_tree(*fs)), 2u);
    for (const auto& [key, slot] : index.entries()) EXPECT_FALSE(slot.entry.text.stored()) << *slot.key;
    EXPECT_EQ(index.text_store()->bytes(), 0u);
    EXPECT_EQ(index.find(path("a.md"))->text, "alpha");
    EXPECT_EQ(hits(index, "alpha"), 1u);
    write("c.md", "c");
    index.apply_scan(scan_search_entries(*fs, {path("a.md"), path("b.md"), path("c.md")}, index.take_scan_basis()));
    EXPECT_FALSE(index.find(path("c.md"))->text.stored());
}

// What stored entries view lives as long as any index or scan that holds them: a copy of the
// index after the original is gone, and an index whose store was replaced or that took in a
// scan of another store.
TEST_F(TextStoreTest, StoredTextsLiveAsLongAsWhatViewsThem) {
    write("a.md", "alpha");
    std::optional<SearchIndex> copy;
    {
        SearchIndex index;
        index.set_text_store(store());
        index.build(*fs, read_vault_tree(*fs));
        copy = index;
    }
    EXPECT_EQ(copy->find(path("a.md"))->text, "alpha");

    write("b.md", "beta");
    SearchScanResult other = scan_search_entries(*fs, {path("a.md"), path("b.md")}, ScanBasis{.store = store()});
    copy->set_text_store(store());  // the old store's entries still view it
    copy->apply_scan(std::move(other));
    EXPECT_EQ(copy->find(path("a.md"))->text, "alpha");
    EXPECT_EQ(copy->find(path("b.md"))->text, "beta");
    EXPECT_TRUE(copy->find(path("b.md"))->text.stored());
    EXPECT_EQ(hits(*copy, "beta"), 1u);
}

// Batches kept from several threads at once, spread over the store's files, each end up with
// their own texts and filters, and the store counts every byte of them.
TEST_F(TextStoreTest, BatchesKeptAtOnceKeepTheirOwnTexts) {
    auto kept = store();
    constexpr int kThreads = 8, kBatches = 40, kPerBatch = 16;
    std::vector<std::vector<SearchEntry>> entries(kThreads);
    std::vector<std::vector<SearchEntry>> expected(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kBatches * kPerBatch; ++i) {
            const std::string note = "/v/n" + std::to_string(t) + "-" + std::to_string(i) + ".md";
            std::string text = "note " + std::to_string(t * 100000 + i) + std::string(static_cast<std::size_t>(i % 97), 'x');
            entries[t].push_back(build_search_entry(note, text, std::nullopt, nullptr));
            expected[t].push_back(build_search_entry(note, std::move(text), std::nullopt, nullptr));
        }
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int b = 0; b < kBatches; ++b) {
                std::vector<SearchEntry*> batch;
                for (int i = 0; i < kPerBatch; ++i) batch.push_back(&entries[t][static_cast<std::size_t>(b * kPerBatch + i)]);
                EXPECT_TRUE(kept->keep(batch));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::uint64_t bytes = 0;
    for (int t = 0; t < kThreads; ++t) {
        for (std::size_t i = 0; i < entries[t].size(); ++i) {
            const SearchEntry& entry = entries[t][i];
            ASSERT_TRUE(entry.text.stored());
            EXPECT_EQ(entry.text.view(), expected[t][i].text.view());
            EXPECT_EQ(entry.filter, expected[t][i].filter);
            bytes += entry.filter.bits().size_bytes() + (entry.text.size() + 7) / 8 * 8;
        }
    }
    EXPECT_EQ(kept->bytes(), bytes);
}

// Texts kept in the store as a first search read them make the same entries a scan of the files
// makes, from those copies: no file of a kept part is read again (one rewritten since still
// gives the text that was read), no kept text is copied again, and a part not kept is read.
TEST_F(TextStoreTest, TextsKeptAsReadMakeTheEntriesWithoutReadingTheFilesAgain) {
    std::vector<std::filesystem::path> notes;
    for (std::size_t i = 0; i < 2 * kScanPart + 10; ++i) {
        const std::string rel = "Notes/n" + std::to_string(i) + ".md";
        write(rel, i == 7 ? std::string("not \xff text") : "lantern " + std::string(i % 50, 'x') + std::to_string(i));
        notes.emplace_back(path(rel));
    }
    notes.insert(notes.begin() + 3, "/elsewhere/outside.md");
    const SearchScanResult want = scan_search_entries(*fs, notes, ScanBasis{}, 1);
    const std::shared_ptr<TextStore> kept_in = store();
    auto kept = std::make_shared<KeptReads>();
    kept->store = kept_in;
    kept->reads.resize(notes.size());
    const SearchQuery query = parse_query("lantern");
    const std::string vault = (root / "vault").native();
    // The first part kept as read; then checked in the store once its notes were rewritten.
    const std::vector<ScanMatch> first = match_note_files(*fs, notes, 0, kScanPart, query, vault, kept.get());
    EXPECT_EQ(first.size(), kScanPart - 2);
    EXPECT_EQ(kept->reads[3].state, KeptRead::State::unreadable);
    EXPECT_EQ(kept->reads[8].state, KeptRead::State::unreadable);  // n7, no UTF-8
    write("Notes/n10.md", "rewritten");
    write("Notes/n300.md", "rewritten too");
    EXPECT_EQ(match_note_files(*fs, notes, 0, kScanPart, query, vault, kept.get()).size(), first.size());
    const SearchScanResult made = scan_search_entries(*fs, notes, ScanBasis{.store = kept_in, .kept = kept}, 2);
    ASSERT_EQ(made.entries.size(), want.entries.size());
    EXPECT_EQ(made.paths, want.paths);
    for (std::size_t i = 0, place = 0; i < made.entries.size(); ++i, ++place) {
        SCOPED_TRACE(made.entries[i].first);
        ASSERT_EQ(made.entries[i].first, want.entries[i].first);
        while (notes[place].native() != made.entries[i].first) ++place;
        const SearchEntry& entry = made.entries[i].second;
        EXPECT_TRUE(entry.text.stored());
        if (place < kScanPart) {
            EXPECT_EQ(entry.text.view(), want.entries[i].second.text.view());
            EXPECT_EQ(entry.filter, want.entries[i].second.filter);
            EXPECT_EQ(entry.time, want.entries[i].second.time);
            EXPECT_EQ(entry.text.data(), kept->reads[place].text.data());
        } else if (made.entries[i].first == path("Notes/n300.md")) {
            EXPECT_EQ(entry.text.view(), "rewritten too");
        } else {
            EXPECT_EQ(entry.text.view(), want.entries[i].second.text.view());
        }
        EXPECT_EQ(entry.stem, want.entries[i].second.stem);
    }
    // Once keeping stopped (a keep that waited on the disk), a part is read as before, not kept.
    KeptReads stopped;
    stopped.store = kept_in;
    stopped.reads.resize(notes.size());
    stopped.keeping = false;
    EXPECT_EQ(match_note_files(*fs, notes, kScanPart, kScanPart, query, vault, &stopped).size(), kScanPart - 1);
    for (const KeptRead& read : stopped.reads) EXPECT_EQ(read.state, KeptRead::State::not_kept);
}

// This process's resident pages of mapped files, in KB.
std::uint64_t resident_file_kb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("RssFile:")) return std::stoull(line.substr(8));
    }
    return 0;
}

// The pages a search read through the store count as the process's memory until they are let
// go of; then they no longer do, and the next search reads the same texts again.
TEST_F(TextStoreTest, PagesASearchReadAreLetGoOf) {
    std::vector<std::filesystem::path> notes;
    for (int i = 0; i < 64; ++i) {
        write("Notes/n" + std::to_string(i) + ".md", std::string(64 * 1024, 'q') + " lantern");
        notes.push_back(path("Notes/n" + std::to_string(i) + ".md"));
    }
    SearchIndex index;
    index.set_text_store(store());
    index.apply_scan(scan_search_entries(*fs, notes, index.take_scan_basis()));
    index.let_go_of_text_pages();
    const std::uint64_t before = resident_file_kb();
    EXPECT_EQ(hits(index, "lantern"), 10u);
    const std::uint64_t read = resident_file_kb();
    EXPECT_GE(read, before + 3 * 1024);  // 4 MB of texts read through the mapping
    index.let_go_of_text_pages();
    EXPECT_LE(resident_file_kb(), read - 3 * 1024);
    EXPECT_EQ(hits(index, "lantern"), 10u);
    EXPECT_EQ(index.find(notes[63].native())->text.view().substr(64 * 1024), " lantern");
}

}  // namespace
}  // namespace tavrik
