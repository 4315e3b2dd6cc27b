#include "core/vault/hidden_paths.h"

#include <gtest/gtest.h>

#include "fs/state_writes.h"
#include "fs/disk_fs.h"
#include "fs/mem_fs.h"

namespace tavrik {
namespace {

const std::filesystem::path kHiddenRoot = "/in-memory";

HiddenPaths read_from(std::string_view text) {
    auto fs = MemFs::empty();
    EXPECT_TRUE(fs->write(".tavrik/hidden", text).ok());
    return read_hidden_file(*fs);
}

TEST(HiddenPaths, ReadsHandEditedFiles) {
    EXPECT_EQ(read_from("b.md\r\n\r\n# note\r\n./a/\r\na.md\r\n"), (HiddenPaths{"a", "a.md", "b.md"}));
    EXPECT_EQ(read_from("  x/y  \n../up\na//b\n  # spaced comment\nx/y\n/z/"), (HiddenPaths{"x/y", "z"}));
    EXPECT_EQ(read_from("a\xFF\n"), HiddenPaths{});  // not UTF-8: nothing
    EXPECT_EQ(read_from("last-line-without-end"), HiddenPaths{"last-line-without-end"});
    auto none = MemFs::empty();
    EXPECT_EQ(read_hidden_file(*none), HiddenPaths{});
}

TEST(HiddenPaths, WritesOneMemberALineThroughTheFs) {
    HiddenPaths hidden{"b.md", "a", "a.md"};
    EXPECT_EQ(hidden_list_text(hidden), "a\na.md\nb.md\n");
    EXPECT_EQ(hidden_list_text({}), "");

    std::shared_ptr<MemFs> fs = MemFs::empty();
    std::filesystem::path queued_key;
    std::optional<StateWriteJob> queued_job;
    install_state_writer_hooks({[&](StateWriteJob job, std::filesystem::path key) {
                                    queued_key = std::move(key);
                                    queued_job = std::move(job);
                                },
                                nullptr});
    write_hidden_file(hidden, fs);
    hidden.insert("later");  // the queued job carries its own copy
    install_state_writer_hooks({});
    EXPECT_EQ(queued_key, kHiddenRoot / ".tavrik" / "hidden");
    EXPECT_FALSE(fs->exists(".tavrik/hidden"));
    ASSERT_TRUE(queued_job);
    EXPECT_TRUE(run_state_write_job(*queued_job));
    EXPECT_EQ(*fs->read(".tavrik/hidden"), "a\na.md\nb.md\n");
    EXPECT_EQ(read_hidden_file(*fs), (HiddenPaths{"a", "a.md", "b.md"}));
}

TEST(HiddenPaths, OnDiskTheWriteStaysInTheVault) {
    auto dir = std::filesystem::temp_directory_path() / ("tavrik_hidden_" + std::to_string(::getpid()));
    auto outside = std::filesystem::path(dir.string() + "-outside");
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(outside);
    std::filesystem::create_directories(dir);
    auto fs = std::make_shared<DiskFs>(dir);
    write_hidden_file({"b", "a"}, fs);  // no writer thread: written at once
    EXPECT_EQ(read_hidden_file(*fs), (HiddenPaths{"a", "b"}));

    std::filesystem::create_directories(outside);
    std::filesystem::remove_all(dir / ".tavrik");
    std::filesystem::create_directory_symlink(outside, dir / ".tavrik");
    write_hidden_file({"c"}, fs);
    EXPECT_FALSE(std::filesystem::exists(outside / "hidden"));
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(outside);
}

TEST(HiddenPaths, WhatCountsAsHidden) {
    HiddenPaths hidden{"Projects"};
    struct Case {
        const char* path;
        bool hidden;
    };
    const Case cases[] = {
        {"/in-memory/Projects", true},         {"/in-memory/Projects/x.md", true},
        {"/in-memory/Projects2/x.md", false},  {"/in-memory/projects/x.md", false},
        {"/in-memory", false},                 {"/elsewhere/Projects", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_path_hidden(hidden, kHiddenRoot, c.path), c.hidden) << c.path;
}

TEST(HiddenPaths, HideAndShow) {
    HiddenPaths hidden;
    EXPECT_TRUE(mark_hidden(hidden, kHiddenRoot, kHiddenRoot / "Projects", true));
    EXPECT_FALSE(mark_hidden(hidden, kHiddenRoot, kHiddenRoot / "Projects", true));
    EXPECT_FALSE(mark_hidden(hidden, kHiddenRoot, kHiddenRoot / "Projects/x.md", false));  // hidden only through its folder
    EXPECT_FALSE(mark_hidden(hidden, kHiddenRoot, kHiddenRoot, true));                     // the root cannot be hidden
    EXPECT_FALSE(mark_hidden(hidden, kHiddenRoot, "/other/x.md", true));
    EXPECT_EQ(hidden, HiddenPaths{"Projects"});
    EXPECT_TRUE(mark_hidden(hidden, kHiddenRoot, kHiddenRoot / "Projects", false));
    EXPECT_TRUE(hidden.empty());
}

TEST(HiddenPaths, MovesFollowTheItem) {
    HiddenPaths hidden{"Projects", "Projects/Old.md", "Projects2", "Other.md"};
    EXPECT_TRUE(move_hidden_paths(hidden, kHiddenRoot, kHiddenRoot / "Projects", kHiddenRoot / "Archive/Projects"));
    EXPECT_EQ(hidden, (HiddenPaths{"Archive/Projects", "Archive/Projects/Old.md", "Other.md", "Projects2"}));
    EXPECT_FALSE(move_hidden_paths(hidden, kHiddenRoot, kHiddenRoot / "Nothing", kHiddenRoot / "Else"));
    EXPECT_FALSE(move_hidden_paths(hidden, kHiddenRoot, kHiddenRoot / "Other.md", "/outside/Other.md"));
    EXPECT_EQ(hidden.count("Other.md"), 1u);
}

TEST(HiddenPaths, DiskPaths) {
    DiskPathSet paths = hidden_disk_paths({"a", "b/c.md"}, "/root");
    EXPECT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths.count("/root/b/c.md"), 1u);
    EXPECT_EQ(paths.count("/root/a"), 1u);
}

}  // namespace
}  // namespace tavrik
