// Where a vault's index file and its large bodies go, what writes them, and reading them back.
#include "app/process/vault/index_copy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "app/notes/quit.h"
#include "app/process/record/app.h"
#include "app/process/vault/rescan.h"
#include "app/process/vault/switch_vault.h"
#include "app/process/vault/tests/shown_notices.h"
#include "app/tests/app_test_util.h"
#include "app/vaults/opening/open_vault.h"
#include "core/search/search_section.h"
#include "core/vault/state_writer.h"
#include "core/vault/tests/index_texts.h"
#include "core/vault/vault_scan.h"
#include "fs/atomic_write.h"
#include "fs/disk_fs.h"
#include "fs/sealed_fs.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;
using testing_app::TempHomes;

// An index whose entries make a body of more than 128 KiB.
VaultIndex large_index(const stdfs::path& root, std::size_t notes) {
    VaultIndex index;
    for (std::size_t i = 0; i < notes; ++i) {
        NoteEntry entry;
        entry.stamp = FileStamp{1'700'000'000'000'000'000ull + i, 100 + i};
        entry.title = "A title long enough to fill the index quickly, number " + std::to_string(i);
        entry.links = {"Somewhere/else/entirely " + std::to_string(i)};
        index_insert(index, root / ("note " + std::to_string(i) + ".md"), std::move(entry));
    }
    index.dirty = true;
    return index;
}

std::size_t files_in(const stdfs::path& folder) {
    std::error_code ec;
    std::size_t n = 0;
    for (auto it = stdfs::directory_iterator(folder, ec); !ec && it != stdfs::directory_iterator(); ++it) ++n;
    return n;
}

TEST(IndexFile, AFolderVaultsLargeBodyIsKeptBesideItsIndexInTheConfigurationHome) {
    TempHomes homes;
    const stdfs::path root = homes.root / "Notes";
    stdfs::create_directories(root);
    App app;
    app.vault_path = root;
    app.fs = std::make_shared<DiskFs>(root);
    app.index = large_index(root, 2000);
    save_index(app);
    wait_for_state_writes();
    const stdfs::path file = index_file_path(root).value();
    ASSERT_TRUE(stdfs::exists(file));
    EXPECT_LT(stdfs::file_size(file), kOutsideBodyThreshold);
    ASSERT_EQ(app.vault_state.index_body_keys->keys.size(), 1u);
    const stdfs::path body = std::get<stdfs::path>(index_body_path(root, app.vault_state.index_body_keys->keys[0], true));
    EXPECT_EQ(body.parent_path(), file.parent_path());
    EXPECT_EQ(body.filename(), file.stem().string() + "." + std::to_string(app.vault_state.index_body_keys->keys[0]) + ".tdx");
    ASSERT_TRUE(stdfs::exists(body));
    EXPECT_GT(stdfs::file_size(body), kOutsideBodyThreshold);
    EXPECT_EQ(files_in(file.parent_path()), 2u);

    // Read back whole; a damaged body leaves the index empty rather than wrong.
    const std::string bytes = read_index_bytes(file);
    const std::string label = vault::lossy_utf8(root.native());
    EXPECT_EQ(index_from_bytes(bytes, label, root).entries.size(), 2000u);
    // A body of the right length that still decodes, one title changed: its digest fails,
    // although the decode it is checked beside took it in.
    std::string changed = testing_app::read_file(body);
    const std::size_t title = changed.find("number 1234");
    ASSERT_NE(title, std::string::npos);
    changed[title] = 'N';
    testing_app::write_file(body, changed);
    EXPECT_TRUE(index_from_bytes(bytes, label, root).entries.empty());
    testing_app::write_file(body, "not the body");
    EXPECT_TRUE(index_from_bytes(bytes, label, root).entries.empty());
    EXPECT_TRUE(index_from_bytes(bytes, "another vault", root).entries.empty());
}

// What the index and search filters encode to here and now, with no bodies written before.
EncodedIndexFile encoded_now(const VaultIndex& index, const stdfs::path& root, const SearchIndex& search) {
    const std::string label = vault::lossy_utf8(root.native());
    return encode_index_snapshot({label, encode_index_entries(index), {}, encode_search_section(search, label)}, {});
}

// The writer thread encodes the file: what lands on disk is, byte for byte, what the index
// encodes to on the spot, whether the entries came encoded from the scan worker that built
// the index (a first start) or were encoded by the save itself.
TEST(IndexFile, TheSavedFileHoldsTheBytesTheIndexEncodesTo) {
    TempHomes homes;
    const stdfs::path root = homes.root / "Fixture";
    stdfs::create_directories(root / "Sub");
    testing_app::write_file(root / "Tea.md", "---\ntags: [drink]\ncolor: green\nicon: leaf\ntitle: Tea time\n---\n"
                                             "# Tea\nSee [[Coffee]] and #leaf/green.\n");
    testing_app::write_file(root / "Coffee.md", "# Coffee\n[[Tea]] [[Sub/Deep]] #drink\n");
    testing_app::write_file(root / "Sub" / "Deep.md", "A deep note\n#leaf\n");
    App app;
    app.persists = true;
    app.vault_path = root;
    app.fs = std::make_shared<DiskFs>(root);
    app.tree = read_vault_tree(*app.fs);
    ASSERT_TRUE(spawn_vault_scan(app));
    for (int i = 0; i < 2000 && app.scan_rx; ++i) {
        take_scan_result(app, 0.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(app.scan_rx);
    ASSERT_EQ(app.index.entries.size(), 3u);
    EXPECT_FALSE(app.vault_state.prepared_index_entries);  // used by its save, or gone
    wait_for_state_writes();
    const stdfs::path file = index_file_path(root).value();
    const std::string label = vault::lossy_utf8(root.native());
    EXPECT_EQ(read_index_bytes(file), encoded_now(app.index, root, app.search).bytes);

    // A later save encodes the entries itself, with the search filters it holds by then.
    app.search.build(*app.fs, app.tree);
    update_note_entry(app.index, root / "Coffee.md", "# Coffee\nNow only [[Tea]].\n");
    save_index(app);
    wait_for_state_writes();
    EXPECT_EQ(read_index_bytes(file), encoded_now(app.index, root, app.search).bytes);
    EXPECT_EQ(index_from_bytes(read_index_bytes(file), label, root).entries.size(), 3u);
}

TEST(IndexFile, ALargeBodyWrittenByTheWriterThreadIsTheOneEncodedOnTheSpot) {
    TempHomes homes;
    const stdfs::path root = homes.root / "Large";
    stdfs::create_directories(root);
    App app;
    app.vault_path = root;
    app.fs = std::make_shared<DiskFs>(root);
    app.index = large_index(root, 2000);
    const EncodedIndexFile expected = encoded_now(app.index, root, app.search);
    ASSERT_EQ(expected.new_bodies.size(), 1u);
    save_index(app);
    wait_for_state_writes();
    const stdfs::path body = std::get<stdfs::path>(index_body_path(root, expected.new_bodies[0].first, true));
    EXPECT_EQ(testing_app::read_file(body), expected.new_bodies[0].second);
    EXPECT_EQ(read_index_bytes(index_file_path(root).value()), expected.bytes);
}

using testing_index::entry_texts;

void take_in_scan(App& app) {
    for (int i = 0; i < 2000 && app.scan_rx; ++i) {
        take_scan_result(app, 0.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(app.scan_rx) << "the scan did not land within 10 s";
}

// The rescan after an opening runs on a worker and the frame takes only its changes in: the
// index it leaves equals the one a rescan on this thread gives, and the index file saved then
// holds it (its entries encoded by the worker when nothing was stored here meanwhile). Notes
// changed, added and deleted on disk before it; one saved here while it runs.
TEST(IndexFile, ARescanOnTheWorkerLeavesTheIndexARescanHereGives) {
    for (const bool saved_meanwhile : {false, true}) {
        SCOPED_TRACE(saved_meanwhile ? "a note saved while it runs" : "nothing saved while it runs");
        TempHomes homes;
        const stdfs::path root = homes.root / "Vault";
        for (int i = 0; i < 300; ++i) {
            testing_app::write_file(root / ("f" + std::to_string(i % 7)) / ("n" + std::to_string(i) + ".md"),
                                    "# N" + std::to_string(i) + "\n[[n" + std::to_string(i + 1) + "]] #t" +
                                        std::to_string(i % 5) + "\n");
        }
        App app;
        app.persists = true;
        app.vault_path = root;
        app.fs = std::make_shared<DiskFs>(root);
        app.tree = read_vault_tree(*app.fs);
        scan_vault(app.index, *app.fs, app.tree.nodes);
        save_index(app);  // the index file holds the index as it is
        wait_for_state_writes();

        testing_app::write_file(root / "f3" / "n3.md", "# Three again\n#changed\n");
        testing_app::write_file(root / "f1" / "added.md", "# Added\n[[n1]] #t9\n");
        stdfs::remove(root / "f4" / "n4.md");
        stdfs::remove(root / "f5" / "n5.md");
        VaultIndex here = app.index;
        scan_vault(here, *app.fs, read_vault_tree(*app.fs).nodes);

        ASSERT_TRUE(spawn_vault_scan(app));
        if (saved_meanwhile) {
            // As a save does: the file written, then its entry.
            const stdfs::path note = root / "f6" / "n6.md";
            testing_app::write_file(note, "# Saved meanwhile\n#mine\n");
            update_note_entry(app.index, note, "# Saved meanwhile\n#mine\n");
            update_note_entry(here, note, "# Saved meanwhile\n#mine\n");
            // Entries stored meanwhile for notes the disk doesn't hold: one new, one of a note
            // deleted before the scan, one renamed to a name the disk doesn't hold. The scan
            // found none of them, and they go as a walk of every entry drops them.
            update_note_entry(app.index, root / "f2" / "ghost.md", "# Ghost\n");
            update_note_entry(app.index, root / "f5" / "n5.md", "# Five again\n");
            rename_in_index(app.index, root / "f0" / "n0.md", root / "f0" / "elsewhere.md");
            rename_in_index(here, root / "f0" / "n0.md", root / "f0" / "elsewhere.md");
            (void)remove_note_entry(here, (root / "f0" / "elsewhere.md").native());
        }
        take_in_scan(app);
        EXPECT_EQ(entry_texts(app.index), entry_texts(here));
        EXPECT_FALSE(app.index.stored_since) << "let go of with the scan";
        EXPECT_EQ(find_entry(app.index, root / "f2" / "ghost.md"), nullptr);
        EXPECT_EQ(find_entry(app.index, root / "f5" / "n5.md"), nullptr);
        EXPECT_EQ(find_entry(app.index, root / "f4" / "n4.md"), nullptr);
        ASSERT_NE(find_entry(app.index, root / "f1" / "added.md"), nullptr);

        wait_for_state_writes();
        const std::string bytes = read_index_bytes(index_file_path(root).value());
        EXPECT_EQ(entry_texts(index_from_bytes(bytes, vault::lossy_utf8(root.native()), root)), entry_texts(here));
    }
}

// Quitting hands the index and the search filters to the state-file writer whole; the file is
// on disk, complete, once quitting is done.
TEST(IndexFile, TheIndexFileWrittenAtQuitIsCompleteAndLoads) {
    TempHomes homes;
    const stdfs::path root = homes.root / "Quit";
    stdfs::create_directories(root);
    testing_app::write_file(root / "Tea.md", "# Tea\n#drink lantern\n");
    App app;
    app.persists = true;
    app.vault_path = root;
    app.fs = std::make_shared<DiskFs>(root);
    app.tree = read_vault_tree(*app.fs);
    app.index = large_index(root, 3000);
    app.search.build(*app.fs, app.tree);
    const std::map<std::string, std::string> before = entry_texts(app.index);
    const std::string label = vault::lossy_utf8(root.native());
    const EncodedIndexFile expected = encoded_now(app.index, root, app.search);
    ASSERT_EQ(expected.new_bodies.size(), 1u) << "the entries make a body of their own";

    on_exit(app);
    EXPECT_TRUE(app.index.entries.empty()) << "handed over, not copied";
    const stdfs::path file = index_file_path(root).value();
    const std::string bytes = testing_app::read_file(file);
    EXPECT_EQ(bytes, expected.bytes);
    const stdfs::path body = std::get<stdfs::path>(index_body_path(root, expected.new_bodies[0].first, true));
    EXPECT_EQ(testing_app::read_file(body), expected.new_bodies[0].second);
    EXPECT_EQ(entry_texts(index_from_bytes(bytes, label, root)), before);
}

// An index larger than a frame's share is not encoded by a save on this thread: without
// entries a scan worker encoded for it, the save writes nothing and leaves it dirty for one that
// has them, or for the last save.
TEST(IndexFile, ALargeIndexWithNothingEncodedForItWaitsForALaterSave) {
    struct Case {
        const char* name;
        std::size_t notes;
        bool prepared;
        IndexSave how;
        bool written;
    };
    const Case cases[] = {
        {"small", 50, false, IndexSave::keep, true},
        {"large, nothing encoded for it", 150, false, IndexSave::keep, false},
        {"large, encoded by a scan", 150, true, IndexSave::keep, true},
        {"large, the last save", 150, false, IndexSave::last, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHomes homes;
        const stdfs::path root = homes.root / "Notes";
        stdfs::create_directories(root);
        App app;
        app.persists = true;
        app.vault_path = root;
        app.fs = std::make_shared<DiskFs>(root);
        app.index = large_index(root, c.notes);
        const std::map<std::string, std::string> texts = entry_texts(app.index);
        if (c.prepared) {
            app.vault_state.prepared_index_entries = std::make_shared<PreparedIndexEntries>(
                PreparedIndexEntries{encode_index_entries(app.index), app.index.generation, app.index.entries.size()});
        }
        save_index(app, c.how, IndexFrameShare{.entries = 100, .search_entries = 100});
        wait_for_state_writes();
        const stdfs::path file = index_file_path(root).value();
        EXPECT_EQ(stdfs::exists(file), c.written);
        if (c.how == IndexSave::keep) {
            EXPECT_EQ(app.index.dirty, !c.written);
        }
        if (c.written) {
            EXPECT_EQ(entry_texts(index_from_bytes(read_index_bytes(file), vault::lossy_utf8(root.native()), root)),
                      texts);
        }
    }
}

TEST(IndexFile, WrittenOnlyWhenChangedAndOnlyWhenTheAppWritesItsFiles) {
    TempHomes homes;
    const stdfs::path root = homes.root / "Notes";
    stdfs::create_directories(root);
    App app;
    app.vault_path = root;
    app.fs = std::make_shared<DiskFs>(root);
    app.index = large_index(root, 3);
    app.persists = false;
    save_index(app);
    wait_for_state_writes();
    const stdfs::path file = index_file_path(root).value();
    EXPECT_FALSE(stdfs::exists(file));
    // A preview writes nothing into the configuration home.
    app.persists = true;
    app.preview_mode = true;
    save_index(app);
    wait_for_state_writes();
    EXPECT_FALSE(stdfs::exists(file));
    EXPECT_FALSE(stdfs::exists(file.parent_path()));
    app.preview_mode = false;

    app.persists = true;
    save_index(app);
    wait_for_state_writes();
    ASSERT_TRUE(stdfs::exists(file));
    EXPECT_FALSE(app.index.dirty);
    stdfs::remove(file);
    save_index(app);  // nothing changed: nothing written
    wait_for_state_writes();
    EXPECT_FALSE(stdfs::exists(file));
}

TEST(IndexFile, AnEncryptedVaultKeepsItsIndexInsideTheVault) {
    TempHomes homes;
    const stdfs::path path = homes.root / "Secret.tvault";
    auto vault = create_vault_file(path, "pw", {64, 1, 1, kKdfArgon2id});
    ASSERT_TRUE(vault);
    App app;
    app.vault_path = path;
    app.fs = std::make_shared<SealedFs>(*vault);
    app.index = large_index(path, 2000);
    save_index(app);
    wait_for_state_writes();
    EXPECT_TRUE(app.fs->exists(kSealedIndexPath));
    ASSERT_EQ(app.vault_state.index_body_keys->keys.size(), 1u);
    const auto body = std::get<VaultPathTarget>(index_body_path(path, app.vault_state.index_body_keys->keys[0], false));
    EXPECT_EQ(body.path, ".tavrik/index." + std::to_string(app.vault_state.index_body_keys->keys[0]) + ".tdx");
    EXPECT_TRUE(app.fs->exists(body.path));
    EXPECT_FALSE(stdfs::exists(homes.config_home() / "indexes"));
    const std::string bytes = app.fs->read(kSealedIndexPath).value();
    EXPECT_EQ(index_from_bytes(bytes, kSealedRootLabel, path, app.fs.get()).entries.size(), 2000u);
}

TEST(IndexFile, UnusableNamesAreReportedOncePerList) {
    App app;
    app.persists = false;
    const std::vector<stdfs::path> four = {"/v/a:1.md", "/v/b\\2.md", "/v/sub/c:3.md", "/v/d:4.md"};
    rescan_tail(app, four, 0);
    std::vector<Notice> notices = testing_app::shown_notices(app);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].heading, "Some files aren't shown");
    EXPECT_EQ(notices[0].text,
              "a:1.md, b\\2.md, c:3.md, and 1 more: a name with a colon or a backslash in it can't be used in a "
              "vault. Rename them to see them here.");
    rescan_tail(app, four, 0);
    EXPECT_EQ(testing_app::shown_notices(app).size(), 1u);
    rescan_tail(app, {}, 0);
    EXPECT_EQ(testing_app::shown_notices(app).size(), 1u);
    rescan_tail(app, {four.begin(), four.begin() + 3}, 0);
    notices = testing_app::shown_notices(app);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].text.find("c:3.md: a name"), 16u);
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

// The picture sizes the store measured travel through the index file: saved when only they
// changed, read back by the next opening of the vault.
TEST(IndexFile, KnownPictureSizesAreSavedAndOpenedAgain) {
    TempHomes homes;
    const stdfs::path root = homes.root / "Pictures vault";
    stdfs::create_directories(root);
    App app;
    app.persists = true;
    app.vault_path = root;
    app.fs = std::make_shared<DiskFs>(root);
    load_known_image_sizes(*app.images, {{(root / "a.png").string(), 40, 30}, {"/elsewhere/b.png", 5, 5}});
    save_index(app);
    wait_for_state_writes();
    const std::string bytes = read_index_bytes(index_file_path(root).value());
    const std::string label = vault::lossy_utf8(root.native());
    EXPECT_EQ(index_parts_from_bytes(bytes, label, root).picture_sizes,
              (std::vector<DecodedPictureSize>{{(root / "a.png").string(), 40, 30}}));
    EXPECT_TRUE(index_parts_from_bytes(bytes, "another vault", root).picture_sizes.empty());

    App again;
    again.persists = true;
    open_vault(again, root, std::make_shared<DiskFs>(root), 0.0);
    EXPECT_EQ(known_image_sizes(*again.images), (std::vector<KnownSize>{{(root / "a.png").string(), 40, 30}}));
}

// Opens the vault in app, builds its search corpus and saves the index file with it.
// Notes "n0.md" on, each "alpha text" and its number: enough that their filters' body goes in a
// file of its own.
void write_numbered_notes(const stdfs::path& root, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        ASSERT_TRUE(write_file_atomic(root / ("n" + std::to_string(i) + ".md"), "alpha text " + std::to_string(i)).ok());
}

void save_with_search(App& app, const stdfs::path& root) {
    app.persists = true;
    app.vault_path = root;
    app.fs = std::make_shared<DiskFs>(root);
    app.search.build(*app.fs, read_vault_tree(*app.fs));
    app.index.dirty = true;
    save_index(app);
    wait_for_state_writes();
}

// The search filters travel through the index file too: the next opening of the vault holds
// them for its first search scan, which copies them for notes that did not change.
TEST(IndexFile, SearchFiltersAreSavedAndOpenedAgain) {
    TempHomes homes;
    const stdfs::path root = homes.root / "Search vault";
    stdfs::create_directories(root);
    ASSERT_TRUE(write_file_atomic(root / "a.md", "alpha text").ok());
    App app;
    save_with_search(app, root);
    const std::string key = path_key((root / "a.md").native());
    const std::string bytes = read_index_bytes(index_file_path(root).value());
    const auto stored = index_parts_from_bytes(bytes, vault::lossy_utf8(root.native()), root).stored_filters;
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(TrigramFilter{.words = stored.at(key).words}, app.search.find(key)->filter);
    EXPECT_TRUE(index_parts_from_bytes(bytes, "another vault", root).stored_filters.empty());

    App again;
    again.persists = true;
    open_vault(again, root, std::make_shared<DiskFs>(root), 0.0);
    ASSERT_TRUE(again.search.stored_filters());
    EXPECT_EQ(again.search.stored_filters()->size(), 1u);
}

// A large vault's filters go in a body file of their own. The opening decodes none of them; the
// first search scan reads them through the reader it is handed, checked against the index
// file's record, so a body that changed since gives none.
TEST(IndexFile, SearchFiltersKeptApartAreReadWhenTheScanAsks) {
    TempHomes homes;
    const stdfs::path root = homes.root / "Large search vault";
    stdfs::create_directories(root);
    constexpr std::size_t kNotes = 3000;
    write_numbered_notes(root, kNotes);
    App app;
    save_with_search(app, root);
    const stdfs::path body = std::get<stdfs::path>(index_body_path(root, SEARCH_SECTION_ID, true));
    ASSERT_TRUE(stdfs::exists(body));

    App again;
    again.persists = true;
    open_vault(again, root, std::make_shared<DiskFs>(root), 0.0);
    EXPECT_TRUE(!again.search.stored_filters() || again.search.stored_filters()->empty());
    ASSERT_TRUE(again.search.stored_filters_reader());
    const StoredFiltersReader& read = *again.search.stored_filters_reader();
    const StoredFilters stored = read();
    ASSERT_EQ(stored.size(), kNotes);
    const std::string key = path_key((root / "n1234.md").native());
    EXPECT_EQ(TrigramFilter{.words = stored.at(key).words}, app.search.find(key)->filter);

    std::string changed = testing_app::read_file(body);
    changed[changed.size() / 2] ^= 0x01;
    testing_app::write_file(body, changed);
    EXPECT_TRUE(read().empty());
    testing_app::write_file(body, "not the body");
    EXPECT_TRUE(read().empty());
    stdfs::remove(body);
    EXPECT_TRUE(read().empty());
}

// A save that does not encode the search filters (a large search index, or one whose stored
// filters no scan took in yet) names the body the file kept them in before, which still reads
// with every filter: whether this session wrote it, or the file the vault opened with did. One
// that had none outside leaves the section out.
TEST(IndexFile, FiltersNotEncodedAgainKeepTheBodyTheFileHad) {
    TempHomes homes;
    const stdfs::path root = homes.root / "Kept search vault";
    stdfs::create_directories(root);
    constexpr std::size_t kNotes = 3000;
    write_numbered_notes(root, kNotes);
    App app;
    save_with_search(app, root);
    const stdfs::path file = index_file_path(root).value();
    const stdfs::path body = std::get<stdfs::path>(index_body_path(root, SEARCH_SECTION_ID, true));
    const std::string body_bytes = testing_app::read_file(body);
    const std::string label = vault::lossy_utf8(root.native());
    const std::string key = path_key((root / "n1234.md").native());
    const std::span<const std::uint64_t> bits = app.search.find(key)->filter.bits();
    const std::vector<std::uint64_t> words(bits.begin(), bits.end());
    auto expect_filters_kept = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(testing_app::read_file(body), body_bytes);
        const IndexFileParts parts = index_parts_from_bytes(read_index_bytes(file), label, root);
        ASSERT_TRUE(parts.stored_filters_reader);
        const StoredFilters stored = parts.stored_filters_reader();
        ASSERT_EQ(stored.size(), kNotes);
        EXPECT_EQ(stored.at(key).words, words);
    };

    // A large search index, saved again in the session that wrote the body.
    app.search.update_note((root / "n1.md").native(), "changed text", true);
    app.index.dirty = true;
    save_index(app, IndexSave::keep, IndexFrameShare{.search_entries = 100});
    wait_for_state_writes();
    expect_filters_kept("a large search index");

    // An opening holds the filters for its first scan: saves before that scan keep them, the
    // last one too.
    App again;
    again.persists = true;
    open_vault(again, root, std::make_shared<DiskFs>(root), 0.0);
    ASSERT_TRUE(again.search.stored_filters_reader());
    again.search.update_note((root / "n2.md").native(), "changed too", true);
    again.index.dirty = true;
    save_index(again);
    wait_for_state_writes();
    expect_filters_kept("before the first search scan");
    again.index.dirty = true;
    save_index(again, IndexSave::last);
    wait_for_state_writes();
    expect_filters_kept("the last save before the first search scan");

    // Another vault opened: the closed one's save comes after its search was let go of.
    App leaving;
    save_with_search(leaving, root);
    const stdfs::path other = homes.root / "Other";
    stdfs::create_directories(other);
    leaving.index.dirty = true;
    open_vault(leaving, other, std::make_shared<DiskFs>(other), 0.0);
    wait_for_state_writes();
    expect_filters_kept("a vault switched away from");

    // Filters kept inside the file are no body to name again.
    TempHomes small_homes;
    const stdfs::path small = small_homes.root / "Small";
    stdfs::create_directories(small);
    ASSERT_TRUE(write_file_atomic(small / "a.md", "alpha text").ok());
    App one;
    save_with_search(one, small);
    one.index.dirty = true;
    save_index(one, IndexSave::keep, IndexFrameShare{.search_entries = 0});
    wait_for_state_writes();
    const IndexFileParts parts =
        index_parts_from_bytes(read_index_bytes(index_file_path(small).value()), vault::lossy_utf8(small.native()), small);
    EXPECT_TRUE(parts.stored_filters.empty());
    EXPECT_FALSE(parts.stored_filters_reader);
}

}  // namespace
}  // namespace tavrik
