// The files folder on disk against what a hostile or unlucky script does: links planted in
// it, a folder that is itself a link, and a writer killed in the middle of a write.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fs/disk_fs.h"
#include "script/runtime/script_services.h"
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
        files.files_folder = home / "plugin-data" / "a.b" / "files";
        fs::create_directories(files.files_folder);
        fs::create_directories(home / "outside");
    }
    void TearDown() override { fs::remove_all(home); }

    fs::path home;
    PluginFiles files;
    std::shared_ptr<FilesFolder> folder = disk_files_folder();
};

TEST_F(FilesFolderOnDisk, PlantedLinksAreNeverFollowed) {
    fs::create_directory_symlink(home / "outside", files.files_folder / "out");
    fs::create_symlink(home / "outside" / "target", files.files_folder / "file-link");
    const std::string through = "“out/x” goes through a link, and a plugin's files are never links";
    EXPECT_EQ(folder->write(files, "out/x", "x", false).error(), through);
    EXPECT_EQ(folder->read(files, "out/x").error(), through);
    EXPECT_EQ(folder->write(files, "file-link", "x", false).error(),
              "“file-link” goes through a link, and a plugin's files are never links");
    EXPECT_EQ(folder->rename(files, "file-link", "moved").error(),
              "“file-link” goes through a link, and a plugin's files are never links");
    EXPECT_FALSE(fs::exists(home / "outside" / "x"));
    EXPECT_FALSE(fs::exists(home / "outside" / "target"));
    // The listing leaves links out; removing the link removes it, not what it points at.
    std::ofstream(home / "outside" / "keep") << "k";
    EXPECT_TRUE(folder->list(files, "")->empty());
    fs::create_symlink(home / "outside" / "keep", files.files_folder / "keep-link");
    EXPECT_FALSE(folder->remove(files, "keep-link"));
    EXPECT_TRUE(fs::exists(home / "outside" / "keep"));
}

TEST_F(FilesFolderOnDisk, AFilesFolderThatIsALinkIsRefused) {
    fs::remove(files.files_folder);
    fs::create_directory_symlink(home / "outside", files.files_folder);
    EXPECT_EQ(folder->write(files, "a.txt", "x", false).error(), "its files folder is a link, so tavrik won't use it");
    EXPECT_TRUE(fs::is_empty(home / "outside"));
}

TEST_F(FilesFolderOnDisk, AWriterKilledMidWriteLeavesTheOldFileOrTheNewWhole) {
    constexpr std::size_t kSize = 8 * 1024 * 1024;
    ASSERT_TRUE(folder->write(files, "state.bin", std::string(kSize, 'A'), false));
    for (int round = 0; round < 3; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PluginFiles mine = files;
            for (char c = 'B';; c = c == 'Z' ? 'B' : static_cast<char>(c + 1))
                (void)folder->write(mine, "state.bin", std::string(kSize, c), false);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(40 + 30 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        FsResult<std::string> left = read_disk_file(files.files_folder / "state.bin");
        ASSERT_TRUE(left);
        ASSERT_EQ(left->size(), kSize);
        EXPECT_EQ(left->find_first_not_of(left->front()), std::string::npos) << "a mix of two writes";
    }
}

TEST_F(FilesFolderOnDisk, TheRoomCountsFoldersMadeOnTheWay) {
    PluginFiles small = files;
    small.max_entries = 3;
    EXPECT_TRUE(folder->write(small, "a/b/c.txt", "hi", false));
    EXPECT_EQ(small.usage->entries, 3u);
    EXPECT_EQ(small.usage->bytes, 2u);
    EXPECT_EQ(folder->write(small, "a/d.txt", "x", false).error(),
              "its files would take more than their room (100 MB, 3 files and folders)");
    // Rewriting a file counts its new size in place of the old one.
    EXPECT_TRUE(folder->write(small, "a/b/c.txt", "four", false));
    EXPECT_EQ(small.usage->bytes, 4u);
}

}  // namespace
}  // namespace tavrik::script
