// Moving without replacing, on every file system: a taken target fails with already_exists
// and both items stay as they were; a free target moves files and folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "fs/disk_fs.h"
#include "fs/mem_fs.h"
#include "fs/sealed_fs.h"
#include "fs/sealed_vault.h"
#include "fs/tests/fs_test_util.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

struct Made {
    std::shared_ptr<Fs> fs;
    stdfs::path dir;  // removed at the end, when set
};

using Maker = std::function<Made()>;

struct Kind {
    const char* name;
    Maker make;
};

std::vector<Kind> kinds() {
    return {
        {"disk",
         [] {
             stdfs::path dir = testing_fs::make_temp_dir("tavrik-rename-new");
             return Made{std::make_shared<DiskFs>(dir), dir};
         }},
        {"memory", [] { return Made{std::shared_ptr<Fs>(MemFs::empty()), {}}; }},
        {"sealed",
         [] {
             stdfs::path dir = testing_fs::make_temp_dir("tavrik-rename-new-sealed");
             auto vault = create_vault_file(dir / "V.tvault", "pw", KdfParams{64, 1, 1, kKdfArgon2id});
             EXPECT_TRUE(vault) << vault.error();
             return Made{std::make_shared<SealedFs>(*vault), dir};
         }},
    };
}

class RenameNew : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        made_ = GetParam().make();
        ASSERT_TRUE(made_.fs);
        fs_ = made_.fs.get();
    }
    void TearDown() override {
        if (!made_.dir.empty()) stdfs::remove_all(made_.dir);
    }
    Made made_;
    Fs* fs_ = nullptr;
};

TEST_P(RenameNew, TakenTargetLeavesBothIntact) {
    ASSERT_TRUE(fs_->write("Plan.md", "plan text"));
    ASSERT_TRUE(fs_->write("Roadmap.md", "roadmap text"));
    FsResult<void> moved = fs_->rename_new("Plan.md", "Roadmap.md");
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.kind(), FsErrorKind::already_exists);
    EXPECT_EQ(*fs_->read("Plan.md"), "plan text");
    EXPECT_EQ(*fs_->read("Roadmap.md"), "roadmap text");

    // A folder in the way, and a file onto a folder's name.
    ASSERT_TRUE(fs_->write("A/x.md", "x"));
    ASSERT_TRUE(fs_->write("B/y.md", "y"));
    EXPECT_EQ(fs_->rename_new("A", "B").kind(), FsErrorKind::already_exists);
    EXPECT_EQ(fs_->rename_new("Plan.md", "B").kind(), FsErrorKind::already_exists);
    EXPECT_EQ(*fs_->read("A/x.md"), "x");
    EXPECT_EQ(*fs_->read("B/y.md"), "y");
    EXPECT_EQ(*fs_->read("Plan.md"), "plan text");
}

TEST_P(RenameNew, FreeTargetMovesFilesAndFolders) {
    ASSERT_TRUE(fs_->write("Plan.md", "plan text"));
    ASSERT_TRUE(fs_->rename_new("Plan.md", "Projects/Plan 2.md"));
    EXPECT_FALSE(fs_->exists("Plan.md"));
    EXPECT_EQ(*fs_->read("Projects/Plan 2.md"), "plan text");

    ASSERT_TRUE(fs_->rename_new("Projects", "Archive"));
    EXPECT_EQ(*fs_->read("Archive/Plan 2.md"), "plan text");
    EXPECT_FALSE(fs_->exists("Projects"));

    // A case-only rename is a move to another name.
    ASSERT_TRUE(fs_->rename_new("Archive/Plan 2.md", "Archive/plan 2.md"));
    EXPECT_EQ(*fs_->read("Archive/plan 2.md"), "plan text");

    EXPECT_EQ(fs_->rename_new("gone.md", "here.md").kind(), FsErrorKind::not_found);
}

TEST_P(RenameNew, RacingMovesOntoOneNameHaveOneWinner) {
    for (int round = 0; round < 20; ++round) {
        std::string target = "t" + std::to_string(round) + ".md";
        ASSERT_TRUE(fs_->write("a.md", "a"));
        ASSERT_TRUE(fs_->write("b.md", "b"));
        FsResult<void> first, second;
        std::thread one([&] { first = fs_->rename_new("a.md", target); });
        std::thread two([&] { second = fs_->rename_new("b.md", target); });
        one.join();
        two.join();
        ASSERT_NE(first.ok(), second.ok());
        // The loser's file is still at its old name.
        EXPECT_TRUE(fs_->exists(first.ok() ? "b.md" : "a.md"));
        (void)fs_->remove("a.md");
        (void)fs_->remove("b.md");
    }
}

INSTANTIATE_TEST_SUITE_P(AllFileSystems, RenameNew, ::testing::ValuesIn(kinds()),
                         [](const auto& info) { return std::string(info.param.name); });

// A file system that does not implement it refuses rather than replacing.
TEST(RenameNewDefault, OtherFileSystemsRefuse) {
    struct Plain : Fs {
        stdfs::path root_ = "/x";
        const stdfs::path& root() const override { return root_; }
        bool is_on_disk() const override { return false; }
        std::optional<WatchSpec> watch_spec() const override { return std::nullopt; }
        FsResult<std::unique_ptr<std::istream>> open_read(std::string_view) override { return fs_other("no"); }
        FsResult<std::string> read(std::string_view) override { return fs_other("no"); }
        FsResult<void> write(std::string_view, std::string_view) override { return fs_other("no"); }
        FsResult<void> create_new(std::string_view, std::string_view) override { return fs_other("no"); }
        FsResult<void> append(std::string_view, std::string_view) override { return fs_other("no"); }
        FsResult<std::vector<ListEntry>> list(std::optional<std::string_view>) override { return fs_other("no"); }
        FsResult<FsMeta> metadata(std::string_view) override { return fs_other("no"); }
        bool exists(std::string_view) override { return false; }
        FsResult<void> create_dir(std::string_view) override { return fs_other("no"); }
        FsResult<void> create_dir_all(std::string_view) override { return fs_other("no"); }
        FsResult<void> rename(std::string_view, std::string_view) override { return {}; }
        FsResult<void> remove(std::string_view) override { return fs_other("no"); }
        std::optional<stdfs::path> disk_path(std::string_view) override { return std::nullopt; }
        std::shared_ptr<SealedVault> as_sealed() override { return nullptr; }
        FsResult<void> flush() override { return {}; }
        RemoteVaultOps* as_remote() override { return nullptr; }
    } plain;
    EXPECT_FALSE(plain.rename_new("a.md", "b.md"));
}

}  // namespace
}  // namespace tavrik
