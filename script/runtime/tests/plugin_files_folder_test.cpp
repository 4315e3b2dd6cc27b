// The files folder on disk against what a hostile or unlucky script does: links planted in
// it, a folder that is itself a link, and a writer killed in the middle of a write.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <thread>

#include "fs/disk_file.h"
#include "script/runtime/files_folder.h"
#include "shared/private_temp_dir.h"

namespace tavrik::script {
namespace {

namespace fs = std::filesystem;

class FilesFolderOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        auto dir = private_temp_dir("files-folder");
        ASSERT_TRUE(dir);
        home = *dir;
        files.root = home / "plugin-data" / "a.b" / "files";
        fs::create_directories(files.root);
        fs::create_directories(home / "outside");
    }
    void TearDown() override { fs::remove_all(home); }

    fs::path home;
    FilesFolder files;
};

TEST_F(FilesFolderOnDisk, PlantedLinksAreNeverFollowed) {
    fs::create_directory_symlink(home / "outside", files.root / "out");
    fs::create_symlink(home / "outside" / "target", files.root / "file-link");
    const std::string through = "“out/x” goes through a link, and a plugin's files are never links";
    EXPECT_EQ(files_write(files, "out/x", "x", false).error(), through);
    EXPECT_EQ(files_read(files, "out/x").error(), through);
    EXPECT_EQ(files_write(files, "file-link", "x", false).error(),
              "“file-link” goes through a link, and a plugin's files are never links");
    EXPECT_EQ(files_move(files, "file-link", "moved").error(),
              "“file-link” goes through a link, and a plugin's files are never links");
    EXPECT_FALSE(fs::exists(home / "outside" / "x"));
    EXPECT_FALSE(fs::exists(home / "outside" / "target"));
    // The listing leaves links out; removing the link removes it, not what it points at.
    std::ofstream(home / "outside" / "keep") << "k";
    EXPECT_TRUE(files_list(files, "")->empty());
    fs::create_symlink(home / "outside" / "keep", files.root / "keep-link");
    EXPECT_FALSE(files_remove(files, "keep-link"));
    EXPECT_TRUE(fs::exists(home / "outside" / "keep"));
}

TEST_F(FilesFolderOnDisk, AFilesFolderThatIsALinkIsRefused) {
    fs::remove(files.root);
    fs::create_directory_symlink(home / "outside", files.root);
    EXPECT_EQ(files_write(files, "a.txt", "x", false).error(), "its files folder is a link, so tavrik won't use it");
    EXPECT_TRUE(fs::is_empty(home / "outside"));
}

TEST_F(FilesFolderOnDisk, AWriterKilledMidWriteLeavesTheOldFileOrTheNewWhole) {
    constexpr std::size_t kSize = 8 * 1024 * 1024;
    ASSERT_TRUE(files_write(files, "state.bin", std::string(kSize, 'A'), false));
    for (int round = 0; round < 3; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FilesFolder mine = files;
            for (char c = 'B';; c = c == 'Z' ? 'B' : static_cast<char>(c + 1))
                (void)files_write(mine, "state.bin", std::string(kSize, c), false);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(40 + 30 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        FsResult<std::string> left = read_disk_file(files.root / "state.bin");
        ASSERT_TRUE(left);
        ASSERT_EQ(left->size(), kSize);
        EXPECT_EQ(left->find_first_not_of(left->front()), std::string::npos) << "a mix of two writes";
    }
}

TEST_F(FilesFolderOnDisk, TheRoomCountsFoldersMadeOnTheWay) {
    FilesFolder small = files;
    small.room_entries = 3;
    EXPECT_TRUE(files_write(small, "a/b/c.txt", "hi", false));
    EXPECT_EQ(small.usage->entries, 3u);
    EXPECT_EQ(small.usage->bytes, 2u);
    EXPECT_EQ(files_write(small, "a/d.txt", "x", false).error(),
              "its files would take more than their room (100 MB, 3 files and folders)");
    // Rewriting a file counts its new size in place of the old one.
    EXPECT_TRUE(files_write(small, "a/b/c.txt", "four", false));
    EXPECT_EQ(small.usage->bytes, 4u);
}


TEST(FilesFolderPaths, TheRulesInTheirOrder) {
    FilesFolder files;
    files.root = "/nowhere/plugin-data/a.b/files";
    const std::string not_a_path = " isn't a path in its files: ";
    const std::string bad_name = "a name in it is too long, ends in a dot or a space, or is one the system keeps";
    std::string deep;
    for (int i = 0; i < 16; ++i) deep += (i ? "/" : "") + std::string("d");
    const std::string long_path = std::string(254, 'a') + "/" + std::string(255, 'b') + "/c";  // 512 bytes
    struct Row {
        std::string path;
        const char* reason;  // none: accepted
    };
    const Row rows[] = {
        {"", nullptr},
        {"a/b/", nullptr},
        {deep, nullptr},
        {deep + "/d", "it's more than 16 folders deep"},
        {long_path, nullptr},
        {long_path + "c", "it's longer than 512 bytes"},
        {std::string(255, 'n'), nullptr},
        {std::string(256, 'n'), bad_name.c_str()},
        {"/a", "paths start inside its folder, without a /"},
        {"/a\\b", "paths start inside its folder, without a /"},
        {"a\\b", "it has a \\, a : or a control character"},
        {"c:x", "it has a \\, a : or a control character"},
        {"a\tb", "it has a \\, a : or a control character"},
        {"a\u0085b", "it has a \\, a : or a control character"},
        {"a//b", "a part of it is empty, . or .."},
        {"a/./b", "a part of it is empty, . or .."},
        {"../x", "a part of it is empty, . or .."},
        {"notes.", bad_name.c_str()},
        {"notes ", bad_name.c_str()},
        {"nul.txt", bad_name.c_str()},
        {"AUX", bad_name.c_str()},
        {"com7.log", bad_name.c_str()},
        {"Lpt9", bad_name.c_str()},
        {"con", bad_name.c_str()},
        {"com", nullptr},
        {"comx.txt", nullptr},
        {"com10", nullptr},
        {".con", nullptr},
        {"console", nullptr},
    };
    for (const Row& row : rows) {
        Result<fs::path> got = check_plugin_path(files, row.path);
        if (!row.reason) {
            EXPECT_TRUE(got) << row.path << ": " << got.error();
        } else {
            ASSERT_FALSE(got) << row.path;
            EXPECT_EQ(got.error(), "“" + row.path + "”" + not_a_path + row.reason);
        }
    }
}

TEST_F(FilesFolderOnDisk, SizesAndRoomPassAtTheirLimitAndFailOneByteOver) {
    FilesFolder small = files;
    small.max_file_bytes = 64;
    small.room_bytes = 100;
    EXPECT_TRUE(files_write(small, "a.bin", std::string(64, 'a'), false));
    EXPECT_EQ(files_write(small, "b.bin", std::string(65, 'b'), false).error(), "a file holds at most 0 MB");
    // Appending counts the old size.
    EXPECT_EQ(files_write(small, "a.bin", "x", true).error(), "a file holds at most 0 MB");
    EXPECT_TRUE(files_write(small, "c.bin", std::string(36, 'c'), false));
    EXPECT_EQ(small.usage->bytes, 100u);
    EXPECT_EQ(files_write(small, "d.bin", "d", false).error(),
              "its files would take more than their room (0 MB, 10000 files and folders)");
    // Replacing a large file with a small one takes its size off first.
    EXPECT_TRUE(files_write(small, "a.bin", "tiny", false));
    EXPECT_EQ(small.usage->bytes, 40u);
    EXPECT_EQ(files_usage(small).entries, 2u);

    FilesFolder real = files;
    EXPECT_TRUE(files_write(real, "max.bin", std::string(20'971'520, 'm'), false));
    EXPECT_EQ(files_write(real, "over.bin", std::string(20'971'521, 'o'), false).error(), "a file holds at most 20 MB");
}

TEST_F(FilesFolderOnDisk, ReadListMoveRemoveAndOpen) {
    ASSERT_TRUE(files_write(files, "b/one.md", "1", false));
    ASSERT_TRUE(files_write(files, "a.txt", "22", false));
    ASSERT_TRUE(files_write(files, "a.txt", "3", true));
    EXPECT_EQ(files_read(files, "a.txt")->value(), "223");
    EXPECT_FALSE(files_read(files, "missing")->has_value());
    EXPECT_EQ(files_read(files, "b").error(), "“b” is a folder");
    Result<std::vector<FileEntry>> listed = files_list(files, "");
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 2u);
    EXPECT_EQ((*listed)[0].name, "b");
    EXPECT_TRUE((*listed)[0].is_dir);
    EXPECT_EQ((*listed)[1].name, "a.txt");
    EXPECT_EQ((*listed)[1].size, 3u);
    EXPECT_TRUE(files_list(files, "none")->empty());
    EXPECT_TRUE(files_list(files, "a.txt").error().starts_with("couldn't list “a.txt”: "));

    EXPECT_EQ(files_move(files, "b", "b/c").error(), "“b” can't go inside itself");
    EXPECT_EQ(files_move(files, "a.txt", "a.txt/b").error(), "“a.txt” can't go inside itself");
    EXPECT_EQ(files_move(files, "a.txt", "a.txt/b/c").error(), "“a.txt” can't go inside itself");
    EXPECT_EQ(files_move(files, "a.txt", "b/one.md").error(), "there's a “b/one.md” already");
    EXPECT_EQ(files_move(files, "zz", "y").error(), "there's no “zz”");
    EXPECT_EQ(files_move(files, "", "y").error(), "its files folder itself can't be moved");
    EXPECT_TRUE(files_move(files, "b", "bb/moved"));
    EXPECT_EQ(files_read(files, "bb/moved/one.md")->value(), "1");
    EXPECT_EQ(files_open_path(files, "bb/moved/one.md").value(), files.root / "bb/moved/one.md");

    EXPECT_EQ(files_remove(files, "").error(), "its files folder itself can't be removed; remove what's in it");
    EXPECT_TRUE(files_remove(files, "bb"));
    EXPECT_TRUE(files_remove(files, "bb"));  // nothing there is no failure
    EXPECT_FALSE(*files_exists(files, "bb/moved/one.md"));
    EXPECT_EQ(files_usage(files).entries, 1u);
    EXPECT_EQ(files_write(files, "", "x", false).error(), "a file needs a name");
}

// A thread keeps turning a folder of the path into a link to outside and back while the
// script writes through it: every write lands inside, or fails, and nothing outside changes.
// Each time the folder is back, the swapper lets two writes finish before it swaps again, so
// the second runs wholly against the real folder and lands, however the threads are scheduled.
TEST_F(FilesFolderOnDisk, ALinkSwappedInMidWriteLeadsNowhere) {
    const fs::path swap = files.root / "swap";
    const fs::path aside = files.root / "aside";
    fs::create_directory(swap);
    std::atomic<bool> done{false};
    std::atomic<int> attempts{0};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        std::error_code ec;
        while (!done) {
            fs::rename(swap, aside, ec);
            fs::create_directory_symlink(home / "outside", swap, ec);
            std::this_thread::yield();
            fs::remove(swap, ec);
            fs::rename(aside, swap, ec);
            ++swaps;
            const int back_at = attempts;
            while (!done && attempts < back_at + 2) std::this_thread::yield();
        }
    });
    int landed = 0;
    for (int i = 0; i < 3000; ++i) {
        FilesFolder mine = files;
        if (files_write(mine, "swap/x" + std::to_string(i % 7) + ".txt", "payload", i % 2 == 1)) ++landed;
        (void)files_remove(mine, "swap/x" + std::to_string((i + 3) % 7) + ".txt");
        ++attempts;
    }
    done = true;
    swapper.join();
    EXPECT_TRUE(fs::is_empty(home / "outside"));
    EXPECT_GT(swaps.load(), 1);
    EXPECT_GT(landed, 0);
}

}  // namespace
}  // namespace tavrik::script
