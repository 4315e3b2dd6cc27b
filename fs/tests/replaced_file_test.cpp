// A file held open across the write that replaces it: what another program writes into it after
// the rename is seen and read back, and a file with another name is not taken for lost.
#include "fs/replaced_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fs/atomic_write.h"
#include "fs/tests/fs_test_util.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

struct Folder {
    stdfs::path dir = testing_fs::make_temp_dir("tavrik-replaced-file");
    ~Folder() { stdfs::remove_all(dir); }
    void write(const stdfs::path& path, const std::string& text) { ASSERT_TRUE(atomic_write(path, text).ok()); }
};

TEST(ReplacedFile, AWriteIntoTheFileAfterItsRenameIsSeenAndReadFromTheStart) {
    Folder f;
    const stdfs::path note = f.dir / "a.md";
    f.write(note, "old text\n");
    const int program = ::open(note.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(program, 0);
    std::optional<ReplacedFile> held = ReplacedFile::open(note);
    ASSERT_TRUE(held);
    EXPECT_FALSE(held->now()->nameless);
    ASSERT_TRUE(held->opened_as());
    EXPECT_EQ(held->opened_as()->second, 9u);
    f.write(note, "the save's text\n");
    EXPECT_TRUE(held->now()->nameless);
    EXPECT_EQ(held->now()->modified_and_size, held->opened_as());
    const std::string theirs = "the program's text\n";
    ASSERT_EQ(::ftruncate(program, 0), 0);
    ASSERT_EQ(::pwrite(program, theirs.data(), theirs.size(), 0), static_cast<ssize_t>(theirs.size()));
    ::close(program);
    ASSERT_TRUE(held->now()->modified_and_size);
    EXPECT_EQ(held->now()->modified_and_size->second, theirs.size());
    for (int twice = 0; twice < 2; ++twice) {
        FsResult<std::string> read = held->read(1 << 20);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, theirs);
    }
    EXPECT_FALSE(held->read(4));
    EXPECT_EQ(testing_fs::read_whole_file(note), "the save's text\n");
}

TEST(ReplacedFile, OnlyAPlainFileIsHeldAndOneWithAnotherNameIsNotLost) {
    Folder f;
    EXPECT_FALSE(ReplacedFile::open(f.dir / "missing.md"));
    EXPECT_FALSE(ReplacedFile::open(f.dir));
    const stdfs::path note = f.dir / "a.md";
    f.write(note, "text\n");
    stdfs::create_hard_link(note, f.dir / "b.md");
    std::optional<ReplacedFile> held = ReplacedFile::open(note);
    ASSERT_TRUE(held);
    f.write(note, "new\n");
    EXPECT_FALSE(held->now()->nameless);
    std::optional<ReplacedFile> moved = std::move(held);
    EXPECT_FALSE(moved->now()->nameless);
    ASSERT_TRUE(moved->read(100));
    EXPECT_EQ(*moved->read(100), "text\n");
}

// A save of many notes at once holds a bounded number of descriptors.
TEST(ReplacedFile, AtMostSixtyFourAreHeldAtOnce) {
    Folder f;
    const stdfs::path note = f.dir / "a.md";
    f.write(note, "text\n");
    std::vector<ReplacedFile> held;
    for (std::optional<ReplacedFile> file = ReplacedFile::open(note); file; file = ReplacedFile::open(note))
        held.push_back(std::move(*file));
    EXPECT_EQ(held.size(), 64u);
    held.pop_back();
    EXPECT_TRUE(ReplacedFile::open(note));
    held.clear();
    EXPECT_TRUE(ReplacedFile::open(note));
}

}  // namespace
}  // namespace tavrik
