#include "core/vault/vault_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>

#include "core/markdown/lines.h"
#include "core/markdown/links.h"
#include "core/markdown/parse.h"
#include "core/markdown/properties.h"
#include "core/markdown/tags.h"
#include "fs/disk_fs.h"
#include "shared/text_case.h"
#include "fs/mem_fs.h"
#include "fs/tests/mem_fs_access.h"
#include "core/vault/text_file.h"
#include "shared/tests/bounded_child.h"
#include "core/vault/tests/index_rows_check.h"
#include "core/vault/tests/index_texts.h"

#include <sys/stat.h>

#include <fstream>

namespace tavrik {
namespace {

using namespace std::chrono_literals;

// A MemFs that counts reads, can give a file another modified time, and can throw on a read.
class ScanFs final : public Fs {
public:
    MemFs mem{"/v"};
    std::atomic<int> reads{0};
    std::map<std::string, std::optional<FsTime>> times;
    std::set<std::string> throwing;

    const std::filesystem::path& root() const override { return mem.root(); }
    bool is_on_disk() const override { return false; }
    std::optional<WatchSpec> watch_spec() const override { return std::nullopt; }
    FsResult<std::unique_ptr<std::istream>> open_read(std::string_view p) override { return mem.open_read(p); }
    FsResult<std::string> read(std::string_view p) override {
        ++reads;
        if (throwing.count(std::string(p))) throw std::runtime_error("device gone");
        return mem.read(p);
    }
    FsResult<void> write(std::string_view p, std::string_view b) override { return mem.write(p, b); }
    FsResult<void> create_new(std::string_view p, std::string_view b) override { return mem.create_new(p, b); }
    FsResult<void> append(std::string_view p, std::string_view b) override { return mem.append(p, b); }
    FsResult<std::vector<ListEntry>> list(std::optional<std::string_view> f) override { return mem.list(f); }
    FsResult<FsMeta> metadata(std::string_view p) override {
        auto meta = mem.metadata(p);
        if (!meta) return meta;
        if (auto t = times.find(std::string(p)); t != times.end()) meta->modified = t->second;
        return meta;
    }
    bool exists(std::string_view p) override { return mem.exists(p); }
    FsResult<void> create_dir(std::string_view p) override { return mem.create_dir(p); }
    FsResult<void> create_dir_all(std::string_view p) override { return mem.create_dir_all(p); }
    FsResult<void> rename(std::string_view from, std::string_view to) override { return mem.rename(from, to); }
    FsResult<void> remove(std::string_view p) override { return mem.remove(p); }
    std::optional<std::filesystem::path> disk_path(std::string_view) override { return std::nullopt; }
    std::shared_ptr<SealedVault> as_sealed() override { return nullptr; }
    FsResult<void> flush() override { return {}; }
    RemoteVaultOps* as_remote() override { return nullptr; }

    void put(const std::string& path, std::string_view text) { ASSERT_TRUE(mem.write(path, text).ok()) << path; }
    std::size_t scan(VaultIndex& index) { return scan_vault(index, *this, read_vault_tree(*this).nodes); }
};

FsTime at_second(std::int64_t s) { return FsTime(std::chrono::seconds(s)); }

using testing_index::entry_texts;

TEST(VaultScan, ReadsOnlyWhatChanged) {
    ScanFs fs;
    fs.put("a.md", "#one [[b]]");
    fs.put("b.md", "#one");
    fs.put("sub/c.markdown", "---\ntitle: C\n---\n");
    fs.put("pic.png", "png");
    VaultIndex index;
    EXPECT_EQ(fs.scan(index), 3u);
    EXPECT_TRUE(index.dirty);
    EXPECT_EQ(note_title(index, "/v/sub/c.markdown"), "C");

    // Nothing changed: no note body is read and nothing moves.
    index.dirty = false;
    std::uint64_t generation = index.generation;
    fs.reads = 0;
    EXPECT_EQ(fs.scan(index), 0u);
    EXPECT_EQ(fs.reads.load(), 0);
    EXPECT_FALSE(index.dirty);
    EXPECT_EQ(index.generation, generation);

    // Touched: same length, new time.
    fs.times["a.md"] = at_second(2'000'000'000);
    EXPECT_EQ(fs.scan(index), 1u);
    EXPECT_EQ(find_entry(index, std::filesystem::path("/v/a.md"))->stamp->modified_ns, 2'000'000'000'000'000'000u);

    // Deleted: entry and tag go with the last note that carried it.
    ASSERT_TRUE(fs.mem.remove("a.md").ok());
    ASSERT_TRUE(fs.mem.remove("b.md").ok());
    index.dirty = false;
    EXPECT_EQ(fs.scan(index), 0u);
    EXPECT_EQ(index.entries.size(), 1u);
    EXPECT_FALSE(index.tags.count("one"));
    EXPECT_TRUE(index.dirty);
    EXPECT_EQ(index.generation, generation + 2);
}

TEST(VaultScan, ASavedNoteIsNotReadAgainOnDisk) {
    auto root = std::filesystem::temp_directory_path() /
                ("tavrik-scan-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(root);
    DiskFs fs(root);
    ASSERT_TRUE(fs.write("a.md", "first").ok());
    ASSERT_TRUE(fs.write("b/c.md", "#c").ok());
    VaultIndex index;
    EXPECT_EQ(scan_vault(index, fs, read_vault_tree(fs).nodes), 2u);

    // The save path writes and rebuilds the entry from the stamp the system reports; the
    // scan's stamp from the vault's metadata must agree, or every save is read twice.
    ASSERT_TRUE(fs.write("a.md", "saved text").ok());
    update_note_entry(index, root / "a.md", "saved text");
    EXPECT_EQ(scan_vault(index, fs, read_vault_tree(fs).nodes), 0u);
    std::filesystem::remove_all(root);
}

// A first scan on disk reads each note and its stamp on one opening: the stamps agree with the
// metadata a rescan compares (or every rescan would read every note again), an empty note has
// an entry, and a note changed or removed after the tree was listed is taken as it is then.
TEST(VaultScan, AFirstScanOnDiskTakesEachStampWithItsText) {
    auto root = std::filesystem::temp_directory_path() /
                ("tavrik-scan-stamps-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(root);
    DiskFs fs(root);
    ASSERT_TRUE(fs.write("a.md", "#a [[x]]").ok());
    ASSERT_TRUE(fs.write("empty.md", "").ok());
    ASSERT_TRUE(fs.write("sub/changed.md", "#before").ok());
    ASSERT_TRUE(fs.write("sub/gone.md", "#gone").ok());
    for (unsigned threads : {1u, 3u}) {
        SCOPED_TRACE(threads);
        ASSERT_TRUE(fs.write("sub/changed.md", "#before").ok());
        ASSERT_TRUE(fs.write("sub/gone.md", "#gone").ok());
        const VaultTree tree = read_vault_tree(fs);
        ASSERT_TRUE(fs.write("sub/changed.md", "#after and longer").ok());
        ASSERT_TRUE(fs.remove("sub/gone.md").ok());
        VaultIndex index;
        EXPECT_EQ(scan_vault(index, fs, tree.nodes, threads), 3u);
        EXPECT_FALSE(find_entry(index, root / "sub/gone.md"));
        EXPECT_EQ(note_tags(index, root / "sub/changed.md"), std::vector<std::string>{"after"});
        for (const char* name : {"a.md", "empty.md", "sub/changed.md"}) {
            SCOPED_TRACE(name);
            const NoteEntry* entry = find_entry(index, root / name);
            ASSERT_TRUE(entry && entry->stamp);
            EXPECT_EQ(entry->stamp, disk_stamp_of(root / name));
            EXPECT_EQ(entry->stamp, stamp_of(*fs.metadata(name)));
        }
        EXPECT_EQ(find_entry(index, root / "empty.md")->stamp->size, 0u);
        EXPECT_EQ(scan_vault(index, fs, read_vault_tree(fs).nodes, threads), 0u);
    }
    std::filesystem::remove_all(root);
}

// A hostile vault: a pipe, links to a device, to a note and to a folder outside, and a note
// over the size limit. The scan ends at once in little memory, lists the first four as
// unreadable, reads none of them, and never reads outside text.
TEST(VaultScan, HostileEntriesAreListedButNeverRead) {
    namespace stdfs = std::filesystem;
    char base_name[] = "/tmp/tavrik-hostile-XXXXXX";
    ASSERT_NE(::mkdtemp(base_name), nullptr);
    const stdfs::path base = base_name, root = base / "vault", outside = base / "outside";
    stdfs::create_directories(root);
    stdfs::create_directories(outside / "folder");
    std::ofstream(outside / "secret.md") << "outside text #secret";
    std::ofstream(outside / "folder" / "inner.md") << "inner #secret";
    std::ofstream(root / "plain.md") << "#mine";
    ASSERT_EQ(::mkfifo((root / "pipe.md").c_str(), 0644), 0);
    stdfs::create_symlink("/dev/zero", root / "zero.md");
    stdfs::create_symlink(outside / "secret.md", root / "secret.md");
    stdfs::create_symlink(outside / "folder", root / "folder");
    std::ofstream(root / "big.md") << "# big #huge\n";
    stdfs::resize_file(root / "big.md", kNoteSizeLimit + 1);

    auto end = testing_child::run_bounded(
        [&] {
            DiskFs fs(root);
            VaultTree tree = read_vault_tree(fs);
            VaultIndex index;
            const std::size_t read = scan_vault(index, fs, tree.nodes);
            std::vector<stdfs::path> expected{root / "folder", root / "pipe.md", root / "secret.md", root / "zero.md"};
            bool ok = read == 1 && index.entries.size() == 1 && find_entry(index, root / "plain.md") &&
                      tree.unreadable == expected;
            return ok ? 0 : 1;
        },
        std::chrono::seconds(20));
    EXPECT_TRUE(end.finished);
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_LT(end.peak_kib, 512u * 1024u);
    stdfs::remove_all(base);
}

TEST(VaultScan, UnreadableNotesKeepWhatTheyHad) {
    ScanFs fs;
    fs.put("bad.md", "\xFF\xFE");
    fs.put("ok.md", "#kept");
    VaultIndex index;
    EXPECT_EQ(fs.scan(index), 1u);
    EXPECT_EQ(find_entry(index, std::filesystem::path("/v/bad.md")), nullptr);

    fs.put("ok.md", "\xFF");  // now broken: the old entry stays, the note is still present
    fs.times["ok.md"] = at_second(1);
    EXPECT_EQ(fs.scan(index), 0u);
    EXPECT_EQ(note_tags(index, "/v/ok.md"), std::vector<std::string>{"kept"});

    // No usable time: read every scan, with no stamp.
    fs.put("old.md", "x");
    fs.times["old.md"] = FsTime(-1h);
    EXPECT_EQ(fs.scan(index), 1u);
    EXPECT_FALSE(find_entry(index, std::filesystem::path("/v/old.md"))->stamp);
    EXPECT_EQ(fs.scan(index), 1u);
}

TEST(VaultScan, RescanAfterChangesEqualsAScanFromScratch) {
    ScanFs fs;
    for (int i = 0; i < 150; ++i) {
        fs.put("n/note" + std::to_string(i) + ".md",
               "---\ntitle: N" + std::to_string(i) + "\n---\n#t" + std::to_string(i % 7) + " [[note" +
                   std::to_string(i + 1) + "]]\n");
    }
    VaultIndex index;
    EXPECT_EQ(fs.scan(index), 150u);

    fs.put("n/note3.md", "changed #t1 and longer");                      // changed
    fs.put("n/added.md", "#new [[note1]]");                              // added
    ASSERT_TRUE(fs.mem.rename("n/note4.md", "m/renamed.md").ok());       // renamed, time kept
    ASSERT_TRUE(fs.mem.remove("n/note5.md").ok());                       // deleted
    fs.times["n/note6.md"] = at_second(7);                               // touched
    fs.reads = 0;
    EXPECT_EQ(fs.scan(index), 4u);
    EXPECT_EQ(fs.reads.load(), 4);

    VaultIndex fresh;
    fs.scan(fresh);
    EXPECT_EQ(entry_texts(index), entry_texts(fresh));
}

// A first scan builds the whole index on its worker: taking it in gives the index the entry
// by entry merge gives, the UI's changes made meanwhile included.
TEST(VaultScan, AFirstScanBuildsTheIndexItselfAndTakesInLikeAMerge) {
    ScanFs fs;
    fs.put("a.md", "# A\n[[b]] #one #Two");
    fs.put("b.md", "---\ncolor: red\ntags: [x]\n---\nbody #one");
    fs.put("sub/c.md", "[[a]] #deep/tag");
    fs.put("saved.md", "old #a");
    fs.put("looks.md", "plain");
    auto taken_in = [&](StampSnapshot snapshot) {
        ScanResult result = scan_vault_detached(fs, std::move(snapshot));
        VaultIndex live;
        live.generation = 7;
        // Meanwhile the UI saved one note and set another's colour.
        NoteEntry saved = build_note_entry("saved by the editor #mine");
        saved.stamp = FileStamp{99, 25};
        index_insert(live, "/v/saved.md", std::move(saved));
        set_note_looks(live, "/v/looks.md", "blue", std::nullopt, std::nullopt);
        index_insert(live, "/v/removed since.md", build_note_entry("#gone"));
        const std::uint64_t before = live.generation;
        (void)apply_scan_result(live, result);
        EXPECT_GT(live.generation, before);
        EXPECT_TRUE(live.dirty);
        return std::pair{entry_texts(live), result.built.has_value()};
    };
    ScanResult first = scan_vault_detached(fs, {});
    ASSERT_TRUE(first.built);
    EXPECT_TRUE(first.reads.empty());
    EXPECT_EQ(first.built->entries.size(), 5u);
    // A snapshot naming a note that is gone makes the scan merge entry by entry.
    const auto [swapped, swapped_left] = taken_in({});
    const auto [merged, merged_left] = taken_in(StampSnapshot{{"/v/gone.md", FileStamp{1, 1}}});
    EXPECT_EQ(swapped, merged);
    EXPECT_FALSE(swapped_left) << "the built index was moved in";
    EXPECT_NE(swapped.find("tag deep/tag"), swapped.end());
    EXPECT_EQ(swapped.find("/v/removed since.md"), swapped.end()) << "an entry of a file that is gone";
}

TEST(VaultScan, BackgroundRescanKeepsALookupOfTheSameTree) {
    ScanFs fs;
    fs.put("a.md", "[[b]]");
    fs.put("Sub/b.md", "b");
    const LinkLookup held = build_link_lookup("/v", read_vault_tree(fs).nodes);
    DetachedScanOptions options;
    options.kept_lookup_digest = held.tree_digest;
    // A changed note leaves the tree as it was: the caller's lookup stands for it.
    fs.put("a.md", "[[b]] changed");
    ScanResult same = scan_vault_detached(fs, {}, options);
    EXPECT_EQ(same.kept_lookup_digest, held.tree_digest);
    EXPECT_TRUE(same.lookup.files.empty()) << "no second lookup";
    EXPECT_EQ(same.tree.nodes.size(), 2u);
    // A note added, or no digest given: the scan builds the lookup of what it read.
    fs.put("c.md", "c");
    for (std::uint64_t digest : {held.tree_digest, std::uint64_t{0}}) {
        options.kept_lookup_digest = digest;
        ScanResult changed = scan_vault_detached(fs, {}, options);
        EXPECT_EQ(changed.kept_lookup_digest, 0u);
        EXPECT_NE(resolve_link(changed.lookup, "/v", "c"), nullptr);
        EXPECT_EQ(changed.lookup.tree_digest, tree_files_digest(changed.tree.nodes));
    }
}

TEST(VaultScan, BackgroundRescanKeepsChangesMadeMeanwhile) {
    ScanFs fs;
    fs.put("saved.md", "old #a");
    fs.put("looks.md", "---\ncolor: red\n---\n");
    fs.put("gone.md", "#gone");
    fs.put("cloud.md", "cloud #c");
    VaultIndex index;
    fs.scan(index);

    fs.put("saved.md", "new text #b");  // changed on disk ...
    fs.put("looks.md", "---\ncolor: green\n---\n");
    fs.put("fresh.md", "fresh");
    ASSERT_TRUE(fs.mem.remove("gone.md").ok());
    fs.put("cloud.md", "cloud changed");
    MemFsTestAccess::set_offline(fs.mem, "cloud.md", true);
    StampSnapshot snapshot = snapshot_of(index_stamp_rows(index));
    EXPECT_EQ(snapshot.size(), 4u);

    ScanResult result = scan_vault_detached(fs, snapshot);
    EXPECT_EQ(result.root, "/v");
    EXPECT_EQ(result.reads.size(), 3u);  // saved, looks, fresh; the placeholder is skipped
    EXPECT_NE(resolve_link(result.lookup, "/v", "fresh"), nullptr);

    // ... while the UI saved one note and set another's colour.
    index_insert(index, "/v/saved.md", [] {
        NoteEntry e = build_note_entry("saved by the editor #mine");
        e.stamp = FileStamp{99, 25};
        return e;
    }());
    set_note_looks(index, "/v/looks.md", "blue", std::nullopt, std::nullopt);
    index.dirty = false;

    EXPECT_EQ(apply_scan_result(index, result), 1u);  // only the new note
    EXPECT_EQ(note_tags(index, "/v/saved.md"), std::vector<std::string>{"mine"});
    EXPECT_EQ(note_color(index, "/v/looks.md"), "blue");
    EXPECT_NE(find_entry(index, std::filesystem::path("/v/fresh.md")), nullptr);
    EXPECT_EQ(find_entry(index, std::filesystem::path("/v/gone.md")), nullptr);
    EXPECT_EQ(note_tags(index, "/v/cloud.md"), std::vector<std::string>{"c"});
    EXPECT_TRUE(index.dirty);

    // The direct scan reads a placeholder all the same.
    fs.reads = 0;
    fs.scan(index);
    EXPECT_EQ(fs.reads.load(), 3);  // cloud, and the two whose entries the merge kept
    EXPECT_TRUE(note_tags(index, "/v/cloud.md").empty());
}

// A placeholder the snapshot does not know is left unread too, on a first scan as on a rescan;
// the direct scan reads it.
TEST(VaultScan, TheBackgroundScanLeavesNewPlaceholdersUnread) {
    for (bool first : {true, false}) {
        SCOPED_TRACE(first);
        ScanFs fs;
        fs.put("here.md", "#here");
        VaultIndex index;
        if (!first) fs.scan(index);
        fs.put("far.md", "#far");
        MemFsTestAccess::set_offline(fs.mem, "far.md", true);
        fs.reads = 0;
        ScanResult result = scan_vault_detached(fs, snapshot_of(index_stamp_rows(index)));
        EXPECT_EQ(fs.reads.load(), first ? 1 : 0);
        apply_scan_result(index, result);
        EXPECT_FALSE(find_entry(index, std::filesystem::path("/v/far.md")));
        EXPECT_EQ(note_tags(index, "/v/here.md"), std::vector<std::string>{"here"});
        fs.reads = 0;
        EXPECT_EQ(fs.scan(index), 1u);
        EXPECT_EQ(note_tags(index, "/v/far.md"), std::vector<std::string>{"far"});
    }
}

// With the notes the scan did not find listed on the worker, taking a result in looks at those
// entries only: the index equals the one the merge over every entry gives. An entry whose note
// was written again here since the snapshot stays.
TEST(VaultScan, TakingInByTheGoneListEqualsTheMergeOverEveryEntry) {
    ScanFs fs;
    for (int i = 0; i < 120; ++i) fs.put("n/note" + std::to_string(i) + ".md", "#t" + std::to_string(i % 4) + " [[note0]]");
    VaultIndex index;
    fs.scan(index);
    fs.put("n/note3.md", "changed #t9");
    ASSERT_TRUE(fs.mem.remove("n/note4.md").ok());
    ASSERT_TRUE(fs.mem.rename("n/note5.md", "m/moved.md").ok());
    const StampSnapshot snapshot = snapshot_of(index_stamp_rows(index));

    auto taken_in = [&](bool listed) {
        ScanResult result = scan_vault_detached(fs, snapshot);
        if (listed) {
            list_gone(result);
            EXPECT_EQ(result.gone->size(), 2u);
        }
        VaultIndex live = index;
        (void)apply_scan_result(live, result);
        EXPECT_TRUE(live.dirty);
        return live;
    };
    const VaultIndex listed = taken_in(true);
    EXPECT_EQ(entry_texts(listed), entry_texts(taken_in(false)));
    VaultIndex fresh;
    fs.scan(fresh);
    EXPECT_EQ(entry_texts(listed), entry_texts(fresh));

    // note4.md written again here after the snapshot: its entry has another stamp and stays.
    ScanResult result = scan_vault_detached(fs, snapshot);
    list_gone(result);
    VaultIndex live = index;
    NoteEntry again = build_note_entry("written again #back");
    again.stamp = FileStamp{123, 19};
    index_insert(live, "/v/n/note4.md", std::move(again));
    (void)apply_scan_result(live, result);
    EXPECT_EQ(note_tags(live, "/v/n/note4.md"), std::vector<std::string>{"back"});
    EXPECT_EQ(find_entry(live, std::filesystem::path("/v/n/note5.md")), nullptr);
}

// The background scan on disk as a warm start runs it: the folders listed by several threads,
// the snapshot made beside them, and the stamps read a folder at a time. It finds what one
// listing and the given snapshot find (a note changed, one new, one gone, one in the root),
// counts every note it looked at, and reads only what changed.
TEST(VaultScan, ABackgroundScanOnDiskWithItsOptionsFindsWhatThePlainOneFinds) {
    auto root = std::filesystem::temp_directory_path() /
                ("tavrik-scan-options-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(root);
    DiskFs fs(root);
    for (int f = 0; f < 4; ++f) {
        for (int i = 0; i < 30; ++i) {
            const std::string name = "f" + std::to_string(f) + "/n" + std::to_string(i) + ".md";
            ASSERT_TRUE(fs.write(name, "#t" + std::to_string(i % 3)).ok());
        }
    }
    ASSERT_TRUE(fs.write("top.md", "#top").ok());
    VaultIndex index;
    ASSERT_EQ(scan_vault(index, fs, read_vault_tree(fs).nodes), 121u);
    ASSERT_TRUE(fs.write("f1/n7.md", "changed and longer #changed").ok());
    ASSERT_TRUE(fs.write("f2/new.md", "#new").ok());
    ASSERT_TRUE(fs.remove("f3/n0.md").ok());
    ASSERT_TRUE(fs.write("top.md", "#top again").ok());

    ScanResult plain = scan_vault_detached(fs, snapshot_of(index_stamp_rows(index)));
    ScanProgress progress;
    DetachedScanOptions options{3, &progress, [&] { return snapshot_of(index_stamp_rows(index)); }};
    ScanResult quick = scan_vault_detached(fs, {}, options);
    EXPECT_EQ(progress.notes.load(), 121u);
    EXPECT_EQ(progress.looked_at.load(), 121u);
    ASSERT_FALSE(quick.built) << "the snapshot made beside the listing was the one compared";
    auto read_paths = [](const ScanResult& r) {
        std::set<std::string> out;
        for (const ScanRead& read : r.reads) out.insert(read.path.string());
        return out;
    };
    EXPECT_EQ(read_paths(quick), read_paths(plain));
    EXPECT_EQ(read_paths(quick),
              (std::set<std::string>{(root / "f1/n7.md").string(), (root / "f2/new.md").string(), (root / "top.md").string()}));
    list_gone(plain);
    list_gone(quick);
    EXPECT_EQ(*quick.gone, *plain.gone);
    EXPECT_EQ(*quick.gone, std::vector<std::string>{(root / "f3/n0.md").string()});
    EXPECT_EQ(quick.present.size(), 121u);
    VaultIndex taken = index;
    (void)apply_scan_result(taken, quick);
    VaultIndex fresh;
    (void)scan_vault(fresh, fs, read_vault_tree(fs).nodes);
    EXPECT_EQ(entry_texts(taken), entry_texts(fresh));
    std::filesystem::remove_all(root);
}

TEST(VaultScan, ChunksAcrossThreads) {
    ScanFs fs;
    std::vector<ScanItem> items;
    for (int i = 0; i < 70; ++i) {
        std::string name = "n" + std::to_string(i) + ".md";
        fs.put(name, "#t" + std::to_string(i));
        items.push_back({"/v/" + name, std::nullopt});
    }
    std::atomic<int> spawned{0};
    SpawnThread counting = [&](std::function<void()> work) -> std::optional<std::thread> {
        ++spawned;
        return std::thread(std::move(work));
    };
    auto in_order = [&](const std::vector<ScanRead>& reads, std::size_t count) {
        ASSERT_EQ(reads.size(), count);
        for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(reads[i].path, items[i].path);
    };

    in_order(read_scan_items("/v", fs, std::span(items).first(63), 4, counting), 63);
    EXPECT_EQ(spawned.load(), 0);  // below 64: the calling thread alone

    in_order(read_scan_items("/v", fs, std::span(items).first(64), 4, counting), 64);
    EXPECT_EQ(spawned.load(), 3);  // three workers and the calling thread

    spawned = 0;
    in_order(read_scan_items("/v", fs, items, 32, counting), 70);
    EXPECT_EQ(spawned.load(), 7);  // at most 8 threads

    // Workers that cannot start: the calling thread reads every piece.
    SpawnThread refusing = [](std::function<void()>) -> std::optional<std::thread> { return std::nullopt; };
    in_order(read_scan_items("/v", fs, items, 8, refusing), 70);
}

TEST(VaultScan, AFaultingPieceContributesNothing) {
    ScanFs fs;
    std::vector<ScanItem> items;
    for (int i = 0; i < 192; ++i) {
        std::string name = "n" + std::to_string(i) + ".md";
        fs.put(name, "x");
        items.push_back({"/v/" + name, std::nullopt});
    }
    fs.throwing.insert("n74.md");  // in the piece of n72 to n79 of several threads, n64 to n127 of one
    for (const unsigned processors : {4u, 1u}) {
        const std::size_t piece = processors == 1 ? kOneThreadPieceItems : kScanPieceItems;
        const std::size_t first_lost = 74 / piece * piece;
        auto reads = read_scan_items("/v", fs, items, processors);
        ASSERT_EQ(reads.size(), 192u - piece) << processors;
        EXPECT_EQ(reads[first_lost - 1].path, "/v/n" + std::to_string(first_lost - 1) + ".md") << processors;
        EXPECT_EQ(reads[first_lost].path, "/v/n" + std::to_string(first_lost + piece) + ".md") << processors;
        EXPECT_EQ(reads.back().path, "/v/n191.md") << processors;
    }
}

TEST(ParallelChunks, ResultsInChunkOrderAndFaultsRaised) {
    std::vector<int> items{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::atomic<int> spawned{0};
    SpawnThread counting = [&](std::function<void()> work) -> std::optional<std::thread> {
        ++spawned;
        return std::thread(std::move(work));
    };
    auto sizes = parallel_chunks<int>(
        items, 4, [](std::span<const int> chunk) { return std::vector<std::size_t>{chunk.size(), std::size_t(chunk[0])}; },
        counting);
    EXPECT_EQ(sizes, (std::vector<std::size_t>{4, 0, 4, 4, 2, 8}));
    EXPECT_EQ(spawned.load(), 3);
    EXPECT_TRUE(parallel_chunks<int>(std::span<const int>(), 4, [](std::span<const int>) { return std::vector<int>{1}; })
                    .empty());
    EXPECT_THROW(parallel_chunks<int>(items, 3,
                                      [](std::span<const int> chunk) -> std::vector<int> {
                                          if (chunk[0] == 3) throw std::runtime_error("fault");
                                          return {chunk[0]};
                                      }),
                 std::runtime_error);
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

// Notes with front matter, tags in both places (case variants too), links, titles, looks.
std::string generated_note(std::uint32_t& seed, int i) {
    auto next = [&](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    std::string t;
    if (next(3) == 0) {
        t += "---\ntitle: Note " + std::to_string(i) + "\ntags: [Area/" + std::to_string(next(9)) + ", status]\n";
        if (next(4) == 0) t += "color: red\nicon: star\n";
        t += "---\n";
    }
    t += "# Heading " + std::to_string(i) + "\n\n";
    for (int p = 0, n = static_cast<int>(1 + next(6)); p < n; ++p) {
        for (int w = 0, m = static_cast<int>(5 + next(30)); w < m; ++w) {
            switch (next(25)) {
                case 0: t += "[[Note " + std::to_string(next(2000)) + "]] "; break;
                case 1: t += "#topic" + std::to_string(next(40)) + " "; break;
                case 2: t += "#Topic" + std::to_string(next(40)) + "/sub "; break;
                case 3: t += "[ref](Folder%20" + std::to_string(next(20)) + "/Note%20" + std::to_string(next(2000)) + ".md) "; break;
                case 4: t += "`#notatag` "; break;
                case 5: t += "#topic" + std::to_string(next(40)) + "/sub "; break;
                default: t += "word ";
            }
        }
        t += "\n\n";
        if (next(8) == 0) t += "```\n#code [[not a link]]\n```\n\n";
    }
    return t;
}

// Scanning with checks and reads on the workers gives the entries and tag lists that building
// each entry on its own and inserting them one by one gives.
TEST(VaultScan, ScanEqualsEntriesBuiltOneByOne) {
    ScanFs fs;
    std::uint32_t seed = 5;
    for (int i = 0; i < 2000; ++i) fs.put("Folder " + std::to_string(i % 20) + "/Note " + std::to_string(i) + ".md", generated_note(seed, i));
    VaultIndex scanned;
    EXPECT_EQ(fs.scan(scanned), 2000u);

    VaultIndex reference;
    std::vector<const VaultTreeNode*> notes;
    const VaultTree tree = read_vault_tree(fs);
    collect_note_nodes(tree.nodes, notes);
    for (const VaultTreeNode* node : notes) {
        const std::string rel = node->path.native().substr(3);
        NoteEntry entry = build_note_entry(fs.mem.read(rel).value());
        entry.stamp = stamp_of(fs.metadata(rel).value());
        index_insert(reference, node->path, std::move(entry));
    }
    EXPECT_EQ(entry_texts(scanned), entry_texts(reference));
    for (const auto& [key, tag] : scanned.tags) EXPECT_EQ(tag.name, reference.tags.at(key).name) << key;
}

// A first scan on several threads fills the empty index on two: ids, keys shared with their
// entries, tag names and lists, and the counters are those of a scan on one thread. Both count
// each note's links as a walk of their entries does.
TEST(VaultScan, AFirstScanOnManyThreadsFillsTheIndexAsOneThreadDoes) {
    ScanFs fs;
    for (int i = 0; i < 5000; ++i) {
        const char* forms[] = {"#Topic", "#topic", "#TOPIC/sub", "#other"};
        fs.put("F" + std::to_string(i % 9) + "/N" + std::to_string(i) + ".md",
               std::string(forms[(i * 7) % 4]) + std::to_string(i % 13) + " [[N" + std::to_string(i / 2) + "]]\n");
    }
    const VaultTree tree = read_vault_tree(fs);
    VaultIndex one, many;
    ASSERT_EQ(scan_vault(one, fs, tree.nodes, 1), 5000u);
    ASSERT_EQ(scan_vault(many, fs, tree.nodes, 4), 5000u);
    EXPECT_EQ(entry_texts(many), entry_texts(one));
    std::map<std::string, NoteId> ids_one, ids_many;
    for (const auto& [key, id] : one.paths) ids_one[*key] = id;
    for (const auto& [key, id] : many.paths) ids_many[*key] = id;
    EXPECT_EQ(ids_many, ids_one);
    for (const auto& [id, entry] : many.entries) {
        auto key = many.paths.find(*entry.path);
        ASSERT_NE(key, many.paths.end());
        EXPECT_EQ(key->first.get(), entry.path.get()) << *entry.path;
        EXPECT_EQ(key->second, id);
    }
    ASSERT_EQ(many.tags.size(), one.tags.size());
    for (const auto& [key, tag] : one.tags) {
        ASSERT_TRUE(many.tags.contains(key)) << key;
        EXPECT_EQ(many.tags.at(key).name, tag.name) << key;
        EXPECT_TRUE(std::equal(tag.notes.begin(), tag.notes.end(), many.tags.at(key).notes.begin(),
                               many.tags.at(key).notes.end()))
            << key;
    }
    EXPECT_EQ(many.next_id, one.next_id);
    EXPECT_EQ(many.generation, one.generation);
    EXPECT_EQ(many.dirty, one.dirty);
    EXPECT_EQ(inbound_disagreement(one), "");
    EXPECT_EQ(inbound_disagreement(many), "");
    EXPECT_EQ(one.inbound.links().count("n7"), 2u);
    // The background scan's index, built as a first scan builds one.
    ScanResult detached = scan_vault_detached(fs, {});
    ASSERT_TRUE(detached.built);
    EXPECT_EQ(entry_texts(*detached.built), entry_texts(one));
    EXPECT_EQ(inbound_disagreement(*detached.built), "");
    EXPECT_EQ(detached.built->inbound.links().count("n7"), 2u);
}

// The one pass that finds tags and links gives each note's entry the tags of the editor's full
// parse, the links of the link pass and the front matter of the property reader.
TEST(VaultScan, EntriesEqualTheSeparateExtractions) {
    const auto parsed_tags = [](std::string_view text) {
        std::vector<std::string> tags = front_matter_tags(text);
        const auto parsed = parse_markdown(text, default_parse_options());
        const auto ranges = markdown::split_lines(text);
        for (std::size_t l = 0; l < parsed.size(); ++l) {
            if (parsed[l].kind == LineKind::FrontMatterLine) continue;
            for (const StyleRun& r : parsed[l].runs) {
                if (!(r.mask & TAG)) continue;
                std::string_view t = text.substr(ranges[l].start + r.start, r.end - r.start);
                while (!t.empty() && t.front() == '#') t.remove_prefix(1);
                tags.emplace_back(t);
            }
        }
        std::vector<std::string> kept;
        std::set<std::string> seen;
        for (std::string& t : tags) {
            if (seen.insert(lower_text(t)).second) kept.push_back(std::move(t));
        }
        return kept;
    };
    std::uint32_t seed = 9;
    for (int i = 0; i < 2000; ++i) {
        std::string text = generated_note(seed, i);
        // Math, carriage returns and definitions move the pass off and onto the shared path.
        if (i % 7 == 0) text += "$x [[in math]]$ #after\n";
        if (i % 11 == 0) text += "[d]: Defined%20" + std::to_string(i) + ".md\n";
        if (i % 13 == 0) {
            std::string crlf;
            for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
            text = crlf;
        }
        const NoteEntry entry = build_note_entry(text);
        EXPECT_EQ(entry.tags, parsed_tags(text)) << text;
        std::vector<std::string> links;
        for (const NoteLink& link : note_links(text)) links.push_back(link.target);
        std::sort(links.begin(), links.end());
        links.erase(std::unique(links.begin(), links.end()), links.end());
        EXPECT_EQ(entry.links, links) << text;
        const ByteSpan span = parse_properties(text).span;
        const std::optional<std::string> front =
            span.end > span.start ? std::optional<std::string>(text.substr(span.start, span.end - span.start))
                                  : std::nullopt;
        EXPECT_EQ(entry.front_matter, front) << text;
        if (HasFailure()) break;
    }
}

}  // namespace
}  // namespace tavrik
