#include "core/vault/trash.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/vault/tests/test_fs.h"
#include "fs/disk_fs.h"

namespace tavrik {
namespace {

using testing::KnobFs;

TEST(Trash, MoveWritesTheRecordAndTheItem) {
    KnobFs fs;
    ASSERT_TRUE(fs.write("Notes/Plan.md", "plan").ok());
    auto item = move_to_trash(fs, "Notes/Plan.md", 1700000000);
    ASSERT_TRUE(item.ok()) << item.error();
    EXPECT_EQ(*item, (TrashItem{"1700000000-0", "Notes/Plan.md", 1700000000}));
    EXPECT_EQ(*fs.read(".tavrik/trash/1700000000-0/was"), "Notes/Plan.md\n1700000000\n");
    EXPECT_EQ(*fs.read(".tavrik/trash/1700000000-0/Plan.md"), "plan");
    EXPECT_FALSE(fs.exists("Notes/Plan.md"));
    EXPECT_EQ(trash_item_file(*item), ".tavrik/trash/1700000000-0/Plan.md");
}

TEST(Trash, NumbersItemsOfOneSecond) {
    KnobFs fs;
    for (const char* p : {"a.md", "b.md", "c/d.md"}) ASSERT_TRUE(fs.write(p, p).ok());
    EXPECT_EQ(move_to_trash(fs, "a.md", 5)->name, "5-0");
    EXPECT_EQ(move_to_trash(fs, "b.md", 5)->name, "5-1");
    auto folder = move_to_trash(fs, "c", 5);  // a folder goes whole
    ASSERT_TRUE(folder.ok());
    EXPECT_EQ(folder->name, "5-2");
    EXPECT_EQ(*fs.read(".tavrik/trash/5-2/c/d.md"), "c/d.md");
}

TEST(Trash, ReadOnlyVaultEndsTheNumbering) {
    KnobFs fs;
    ASSERT_TRUE(fs.write("a.md", "").ok());
    int attempts = 0;
    fs.fail = [&](std::string_view op, std::string_view) -> FsResult<void> {
        if (op != "create_dir") return {};
        ++attempts;
        return fs_error(FsErrorKind::permission_denied, "read-only file system");
    };
    auto item = move_to_trash(fs, "a.md", 9);
    ASSERT_FALSE(item.ok());
    EXPECT_EQ(item.error(), "read-only file system");
    EXPECT_LE(attempts, 100);
    EXPECT_TRUE(fs.exists("a.md"));

    // A file system that always says "taken" is bounded too.
    fs.fail_every("create_dir", FsErrorKind::already_exists, "taken");
    auto bounded = move_to_trash(fs, "a.md", 9);
    ASSERT_FALSE(bounded.ok());
    EXPECT_EQ(bounded.error(), "no place in the trash for it");
}

TEST(Trash, FailedMovesLeaveNoListedItem) {
    KnobFs fs;
    ASSERT_TRUE(fs.write("a.md", "").ok());
    fs.fail_every("rename", FsErrorKind::other, "busy");
    auto moved = move_to_trash(fs, "a.md", 1);
    ASSERT_FALSE(moved.ok());
    EXPECT_EQ(moved.error(), "busy");
    EXPECT_FALSE(fs.exists(".tavrik/trash/1-0"));  // the item folder was removed again

    fs.fail_every("write", FsErrorKind::other, "disk full");
    EXPECT_EQ(move_to_trash(fs, "a.md", 2).error(), "disk full");
    fs.fail = nullptr;
    EXPECT_TRUE(list_trash(fs).empty());
    EXPECT_TRUE(fs.exists("a.md"));
    EXPECT_EQ(move_to_trash(fs, "missing.md", 3).kind(), FsErrorKind::not_found);
}

TEST(Trash, ListingReadsRecordsLeniently) {
    KnobFs fs;
    struct Case {
        const char* name;
        const char* was;
        bool listed;
    };
    const Case cases[] = {
        {"1-0", "a/b.md\r\n +42 \r\n", true},
        {"1-1", "./c.md\n7", true},
        {"1-2", "d.md\n-1\n", false},
        {"1-3", "e.md\nabc\n", false},
        {"1-4", "f.md", false},
        {"1-5", "../g.md\n1\n", false},
        {"1-6", "h.md\n18446744073709551616\n", false},
        {"1-7", "i\xFF.md\n1\n", false},
        {"1-8", "j.md\n+\n", false},
        {"1-9", "k.md\n18446744073709551615\nextra lines\n", true},
    };
    for (const auto& c : cases) ASSERT_TRUE(fs.write(std::string(".tavrik/trash/") + c.name + "/was", c.was).ok());
    ASSERT_TRUE(fs.create_dir(".tavrik/trash/no-record").ok());
    ASSERT_TRUE(fs.write(".tavrik/trash/stray-file", "").ok());

    auto items = list_trash(fs);
    EXPECT_EQ(items, (std::vector<TrashItem>{{"1-9", "k.md", 18446744073709551615ull},
                                             {"1-0", "a/b.md", 42},
                                             {"1-1", "c.md", 7}}));
    KnobFs empty;
    EXPECT_TRUE(list_trash(empty).empty());
}

TEST(Trash, ListingOrder) {
    KnobFs fs;
    for (const char* p : {"100-0", "200-0", "200-1", "150-3"}) {
        std::string time = std::string(p).substr(0, 3);
        ASSERT_TRUE(fs.write(std::string(".tavrik/trash/") + p + "/was", "x\n" + time + "\n").ok());
    }
    std::vector<std::string> names;
    for (const auto& item : list_trash(fs)) names.push_back(item.name);
    EXPECT_EQ(names, (std::vector<std::string>{"200-1", "200-0", "150-3", "100-0"}));
}

TEST(Trash, RestorePutsBackOrBeside) {
    KnobFs fs;
    ASSERT_TRUE(fs.write("a/b.md", "first").ok());
    auto first = move_to_trash(fs, "a/b.md", 1);
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(fs.remove("a").ok());
    auto back = restore_from_trash(fs, *first);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, "a/b.md");  // the parent folder is made again
    EXPECT_EQ(*fs.read("a/b.md"), "first");
    EXPECT_FALSE(fs.exists(".tavrik/trash/1-0"));

    struct Case {
        const char* origin;
        std::vector<std::string> existing;
        std::string restored;
    };
    const std::vector<Case> cases = {
        {"a/b.md", {"a/b.md"}, "a/b (restored).md"},
        {"a/b.md", {"a/b.md", "a/b (restored).md"}, "a/b (restored 2).md"},
        {"a/README", {"a/README"}, "a/README (restored)"},
        {"a/x.", {"a/x."}, "a/x (restored)"},
        {"top.md", {"top.md"}, "top (restored).md"},
        {"a/.gitignore", {"a/.gitignore"}, "a/(restored).gitignore"},  // an empty stem: the blank is trimmed off
    };
    std::uint64_t t = 10;
    for (const auto& c : cases) {
        KnobFs vault;
        ASSERT_TRUE(vault.write(c.origin, "old").ok());
        auto item = move_to_trash(vault, c.origin, ++t);
        ASSERT_TRUE(item.ok());
        for (const auto& e : c.existing) ASSERT_TRUE(vault.write(e, "new").ok());
        auto restored = restore_from_trash(vault, *item);
        ASSERT_TRUE(restored.ok()) << c.origin;
        EXPECT_EQ(*restored, c.restored) << c.origin;
        EXPECT_EQ(*vault.read(c.restored), "old") << c.origin;
    }
}

TEST(Trash, RestoreFailures) {
    KnobFs fs;
    ASSERT_TRUE(fs.write("n.md", "x").ok());
    auto item = move_to_trash(fs, "n.md", 1);
    ASSERT_TRUE(item.ok());
    ASSERT_TRUE(fs.remove(".tavrik/trash/1-0/n.md").ok());
    auto gone = restore_from_trash(fs, *item);
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(gone.error(), "it isn't in the trash any more");
    EXPECT_EQ(gone.kind(), FsErrorKind::invalid_input);

    KnobFs full;
    ASSERT_TRUE(full.write("n.md", "x").ok());
    auto crowded = move_to_trash(full, "n.md", 1);
    ASSERT_TRUE(crowded.ok());
    ASSERT_TRUE(full.write("n.md", "y").ok());
    ASSERT_TRUE(full.write("n (restored).md", "y").ok());
    for (int n = 2; n <= 999; ++n) ASSERT_TRUE(full.write("n (restored " + std::to_string(n) + ").md", "").ok());
    EXPECT_EQ(restore_from_trash(full, *crowded).error(), "it isn't in the trash any more");
    EXPECT_EQ(list_trash(full).size(), 1u);

    full.fail_every("rename", FsErrorKind::other, "busy");
    ASSERT_TRUE(full.remove("n.md").ok());
    EXPECT_EQ(restore_from_trash(full, *crowded).error(), "busy");
    EXPECT_EQ(list_trash(full).size(), 1u);  // still in the trash
}

TEST(Trash, DeleteForGood) {
    KnobFs fs;
    ASSERT_TRUE(fs.write("n.md", "x").ok());
    ASSERT_TRUE(fs.write("keep.md", "x").ok());
    auto item = move_to_trash(fs, "n.md", 1);
    ASSERT_TRUE(item.ok());
    EXPECT_TRUE(delete_from_trash(fs, "..").ok());
    EXPECT_TRUE(fs.exists(".tavrik/trash/1-0/n.md"));
    EXPECT_TRUE(fs.exists("keep.md"));
    EXPECT_TRUE(delete_from_trash(fs, item->name).ok());
    EXPECT_TRUE(list_trash(fs).empty());
    EXPECT_FALSE(fs.exists(".tavrik/trash/1-0"));
    EXPECT_EQ(delete_from_trash(fs, "9-9").kind(), FsErrorKind::not_found);
}

TEST(Trash, OnDisk) {
    auto dir = std::filesystem::temp_directory_path() / ("tavrik_trash_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "Notes");
    { std::ofstream(dir / "Notes" / "Plan.md") << "plan"; }
    DiskFs fs(dir);
    auto item = move_to_trash(fs, "Notes/Plan.md", 77);
    ASSERT_TRUE(item.ok()) << item.error();
    EXPECT_TRUE(std::filesystem::exists(dir / ".tavrik/trash/77-0/Plan.md"));
    ASSERT_EQ(list_trash(fs).size(), 1u);
    auto back = restore_from_trash(fs, list_trash(fs)[0]);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_TRUE(std::filesystem::exists(dir / "Notes/Plan.md"));
    EXPECT_TRUE(list_trash(fs).empty());
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tavrik
