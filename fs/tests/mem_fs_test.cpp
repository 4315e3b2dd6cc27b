#include "fs/mem_fs.h"

#include <gtest/gtest.h>

#include <thread>

#include "fs/tests/mem_fs_access.h"

namespace tavrik {

namespace {

std::vector<std::string> names(const FsResult<std::vector<ListEntry>>& r) {
    std::vector<std::string> out;
    for (const auto& e : r.value()) out.push_back(e.name + (e.is_dir ? "/" : ""));
    return out;
}

TEST(MemFs, WriteMakesFolders) {
    auto fs = MemFs::empty();
    EXPECT_EQ(fs->root(), "/in-memory");
    ASSERT_TRUE(fs->write("a/b/c.md", "text"));
    EXPECT_EQ(names(fs->list(std::nullopt)), (std::vector<std::string>{"a/"}));
    EXPECT_EQ(names(fs->list("a")), (std::vector<std::string>{"b/"}));
    auto meta = fs->metadata("a/b");
    ASSERT_TRUE(meta);
    EXPECT_TRUE(meta->is_dir);
    EXPECT_EQ(meta->len, 0u);
    EXPECT_FALSE(meta->modified);
    auto read = fs->read("a/b");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), "there's nothing at a/b");
    EXPECT_EQ(read.kind(), FsErrorKind::not_found);

    auto file = fs->metadata("a/b/c.md");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->len, 4u);
    EXPECT_TRUE(file->modified && file->created);
    EXPECT_FALSE(file->is_dir || file->offline);

    // Folders made by writing stay after their content moves away.
    ASSERT_TRUE(fs->rename("a/b/c.md", "top.md"));
    EXPECT_EQ(names(fs->list(std::nullopt)), (std::vector<std::string>{"a/", "top.md"}));
    EXPECT_EQ(names(fs->list("a")), (std::vector<std::string>{"b/"}));
}

TEST(MemFs, CreateAndAppend) {
    auto fs = MemFs::empty();
    ASSERT_TRUE(fs->create_dir("x/y"));
    EXPECT_EQ(names(fs->list(std::nullopt)), (std::vector<std::string>{"x/"}));

    ASSERT_TRUE(fs->write("d/f.md", "1"));
    auto taken_dir = fs->create_dir("d");
    ASSERT_FALSE(taken_dir);
    EXPECT_EQ(taken_dir.error(), "d is taken");
    EXPECT_EQ(taken_dir.kind(), FsErrorKind::already_exists);

    auto taken_file = fs->create_new("d/f.md", "2");
    ASSERT_FALSE(taken_file);
    EXPECT_EQ(taken_file.error(), "d/f.md is taken");
    EXPECT_EQ(fs->read("d/f.md").value(), "1");
    EXPECT_FALSE(fs->create_new("d", "over a folder"));
    ASSERT_TRUE(fs->create_new("d/g.md", "new"));
    EXPECT_EQ(fs->read("d/g.md").value(), "new");

    ASSERT_TRUE(fs->append("log/a.txt", "one"));
    ASSERT_TRUE(fs->append("log/a.txt", "two"));
    EXPECT_EQ(fs->read("log/a.txt").value(), "onetwo");
    EXPECT_TRUE(fs->create_dir_all("d/f.md"));  // looks at nothing
}

TEST(MemFs, RenameFilesAndFolders) {
    auto fs = MemFs::empty();
    ASSERT_TRUE(fs->write("one.md", "1"));
    auto time = fs->metadata("one.md")->modified;
    ASSERT_TRUE(fs->write("two.md", "2"));
    ASSERT_TRUE(fs->rename("one.md", "two.md"));
    EXPECT_EQ(fs->read("two.md").value(), "1");
    EXPECT_EQ(fs->metadata("two.md")->modified, time);
    EXPECT_FALSE(fs->exists("one.md"));

    ASSERT_TRUE(fs->write("a/1.md", "a1"));
    ASSERT_TRUE(fs->write("a/sub/2.md", "a2"));
    ASSERT_TRUE(fs->create_dir("a/empty"));
    ASSERT_TRUE(fs->write("ab/keep.md", "k"));
    ASSERT_TRUE(fs->rename("a", "b"));
    EXPECT_EQ(fs->read("b/1.md").value(), "a1");
    EXPECT_EQ(fs->read("b/sub/2.md").value(), "a2");
    EXPECT_TRUE(fs->metadata("b/empty")->is_dir);
    EXPECT_FALSE(fs->exists("a"));
    EXPECT_TRUE(fs->exists("ab/keep.md"));

    // Into itself: everything moves exactly once.
    ASSERT_TRUE(fs->rename("b", "b/inner"));
    auto body = fs->snapshot().value();
    std::vector<std::string> paths;
    for (const auto& f : body.files) paths.push_back(f.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"ab/keep.md", "b/inner/1.md", "b/inner/sub/2.md", "two.md"}));
    EXPECT_EQ(body.folders, (std::vector<std::string>{"ab", "b/inner", "b/inner/empty", "b/inner/sub"}));
    EXPECT_TRUE(fs->metadata("b")->is_dir);  // by what lies below it

    auto missing = fs->rename("nope", "x");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.kind(), FsErrorKind::not_found);
}

TEST(MemFs, RemoveKeepsSiblingsSharingAPrefix) {
    auto fs = MemFs::empty();
    ASSERT_TRUE(fs->write("a/x", "1"));
    ASSERT_TRUE(fs->write("ab/y", "2"));
    ASSERT_TRUE(fs->write("a b", "3"));
    ASSERT_TRUE(fs->create_dir_all("a/deep/er"));
    ASSERT_TRUE(fs->remove("a"));
    EXPECT_FALSE(fs->exists("a"));
    EXPECT_FALSE(fs->exists("a/deep/er"));
    EXPECT_EQ(fs->read("ab/y").value(), "2");
    EXPECT_EQ(fs->read("a b").value(), "3");
    EXPECT_FALSE(fs->remove("a"));
    ASSERT_TRUE(fs->remove("a b"));
    EXPECT_FALSE(fs->exists("a b"));
}

TEST(MemFs, ListingOrderAndMixedEntries) {
    auto fs = MemFs::empty();
    ASSERT_TRUE(fs->write("n", "file"));
    ASSERT_TRUE(fs->write("n/z.md", "below"));
    ASSERT_TRUE(fs->write("a.md", ""));
    ASSERT_TRUE(fs->write("B.md", ""));
    EXPECT_EQ(names(fs->list(std::nullopt)), (std::vector<std::string>{"B.md", "a.md", "n/"}));
    auto missing = fs->list("nowhere");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "there's nothing at nowhere");

    auto empty_path = fs->metadata("");
    ASSERT_FALSE(empty_path);
    EXPECT_EQ(empty_path.error(), "“” isn't a plain path");
}

TEST(MemFs, BodyRoundTripAndStreams) {
    VaultBody body{{{"b.md", "B"}, {"a/x.md", "X"}, {"b.md", "later"}}, {"empty", "a"}};
    auto fs = MemFs::from_body("/vaults/Work.tvault", body);
    EXPECT_EQ(fs->root(), "/vaults/Work.tvault");
    EXPECT_EQ(fs->read("b.md").value(), "later");
    auto snap = fs->snapshot().value();
    EXPECT_EQ(snap, (VaultBody{{{"a/x.md", "X"}, {"b.md", "later"}}, {"a", "empty"}}));

    auto stream = fs->open_read("a/x.md");
    ASSERT_TRUE(stream);
    std::string got((std::istreambuf_iterator<char>(**stream)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, "X");
    EXPECT_FALSE(fs->open_read("a"));

    MemFsTestAccess::set_offline(*fs, "a/x.md", true);
    EXPECT_TRUE(fs->metadata("a/x.md")->offline);
}

// The read that gives the metadata too, as a file system without its own form has it.
TEST(MemFs, ReadWithMetaLeavesOfflineFilesUnreadWhenAsked) {
    auto fs = MemFs::empty();
    ASSERT_TRUE(fs->write("a.md", "alpha"));
    ASSERT_TRUE(fs->write("cloud.md", "far away"));
    MemFsTestAccess::set_offline(*fs, "cloud.md", true);
    std::string bytes = "left over";
    auto meta = fs->read_with_meta("a.md", bytes, 1024);
    ASSERT_TRUE(meta);
    EXPECT_EQ(bytes, "alpha");
    EXPECT_EQ(meta->len, 5u);
    EXPECT_EQ(meta->modified, fs->metadata("a.md")->modified);

    meta = fs->read_with_meta("cloud.md", bytes, 1024, false);
    ASSERT_TRUE(meta);
    EXPECT_TRUE(meta->offline);
    EXPECT_TRUE(bytes.empty());
    meta = fs->read_with_meta("cloud.md", bytes, 1024);
    ASSERT_TRUE(meta);
    EXPECT_EQ(bytes, "far away");

    bytes = "left over";
    auto too_large = fs->read_with_meta("a.md", bytes, 4);
    ASSERT_FALSE(too_large);
    EXPECT_NE(too_large.error().find("is larger than"), std::string::npos);
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(fs->read_with_meta("missing.md", bytes, 1024));
}

TEST(MemFs, FaultWedgesForGood) {
    auto fs = MemFs::empty();
    ASSERT_TRUE(fs->write("a.md", "1"));
    // The fault comes back as an error, not as an exception out of the file system.
    EXPECT_EQ(MemFsTestAccess::fault_inside_write(*fs).error(), "the vault is wedged");
    EXPECT_EQ(fs->read("a.md").error(), "the vault is wedged");
    EXPECT_EQ(fs->write("b.md", "2").error(), "the vault is wedged");
    EXPECT_EQ(fs->list(std::nullopt).error(), "the vault is wedged");
    EXPECT_EQ(fs->snapshot().error(), "the vault is wedged");
    EXPECT_FALSE(fs->exists("a.md"));
}

TEST(MemFs, ConcurrentCreateNewHasOneWinner) {
    auto fs = MemFs::empty();
    std::atomic<int> wins{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            if (fs->create_new("race.md", std::to_string(i))) ++wins;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wins.load(), 1);
}

}  // namespace
}  // namespace tavrik
