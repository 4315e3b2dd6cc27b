#include "core/vault/text_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fs/state_writes.h"
#include "core/vault/tests/test_fs.h"
#include "fs/disk_fs.h"

namespace tavrik {
namespace {

using testing::KnobFs;

class TempDir {
public:
    TempDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("tavrik_text_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(TextFile, ReadTextChecksUtf8) {
    KnobFs fs;
    ASSERT_TRUE(fs.write("bad.md", "a\xFF").ok());
    ASSERT_TRUE(fs.write("empty.md", "").ok());
    auto bad = read_text(fs, "bad.md");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "not UTF-8 text");
    EXPECT_EQ(bad.kind(), FsErrorKind::invalid_data);
    auto empty = read_text(fs, "empty.md");
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(*empty, "");
    EXPECT_EQ(read_text(fs, "missing.md").kind(), FsErrorKind::not_found);

    TempDir dir;
    std::ofstream(dir.path() / "x.md") << "\xC3\xA9";
    std::ofstream(dir.path() / "y.md") << "\xC3";
    EXPECT_EQ(*read_text_file(dir.path() / "x.md"), "\xC3\xA9");
    EXPECT_EQ(read_text_file(dir.path() / "y.md").error(), "not UTF-8 text");
    EXPECT_EQ(read_text_file(dir.path() / "none.md").kind(), FsErrorKind::not_found);
    EXPECT_FALSE(read_text_file(dir.path()).ok());  // a folder is no text file
}

// Only one mark, and only a whole one at the very start, is set aside; writing puts it back.
TEST(TextFile, ByteOrderMarkBeforeANotesText) {
    struct Case {
        const char* name;
        std::string file;
        std::string text;
        bool mark;
    };
    const Case cases[] = {
        {"mark and text", "\xEF\xBB\xBF# a\r\n", "# a\r\n", true},
        {"mark alone", "\xEF\xBB\xBF", "", true},
        {"two marks: the second is text", "\xEF\xBB\xBF\xEF\xBB\xBF" "a", "\xEF\xBB\xBF" "a", true},
        {"a mark later on is text", "a\xEF\xBB\xBF", "a\xEF\xBB\xBF", false},
        {"no mark", "---\na: b\n---\n", "---\na: b\n---\n", false},
        {"empty", "", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(without_byte_order_mark(c.file), c.text) << c.name;
        std::string text = c.file;
        EXPECT_EQ(take_byte_order_mark(text), c.mark) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
        std::string room;
        EXPECT_EQ(note_file_bytes(text, c.mark, room), c.file) << c.name;
    }
}

TEST(TextFile, ReadersWaitForQueuedStateWrites) {
    int waits = 0;
    install_state_writer_hooks({nullptr, [&] { ++waits; }});
    KnobFs fs;
    ASSERT_TRUE(write_vault_file(fs, "a.md", "x").ok());
    ASSERT_TRUE(read_text(fs, "a.md").ok());
    EXPECT_EQ(waits, 2);
    ASSERT_TRUE(append_vault_file(fs, "a.md", "y").ok());
    EXPECT_EQ(waits, 2);  // appending does not wait
    install_state_writer_hooks({});
}

TEST(TextFile, WritesInMemoryGoThroughTheFs) {
    KnobFs fs;
    ASSERT_TRUE(write_vault_file(fs, "notes/a/b.md", "one").ok());
    ASSERT_TRUE(append_vault_file(fs, "notes/a/b.md", " two").ok());
    ASSERT_TRUE(append_vault_file(fs, "log/new.txt", "x").ok());
    EXPECT_EQ(*fs.read("notes/a/b.md"), "one two");
    EXPECT_EQ(*fs.read("log/new.txt"), "x");
}

TEST(TextFile, WritesOnDiskAreConfined) {
    TempDir dir;
    TempDir outside;
    DiskFs fs(dir.path());
    ASSERT_TRUE(write_vault_file(fs, "notes/a/b.md", "hello").ok());
    EXPECT_EQ(slurp(dir.path() / "notes/a/b.md"), "hello");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "notes/a/.b.md.tavrik-tmp"));
    ASSERT_TRUE(append_vault_file(fs, "logs/x.log", "1").ok());
    ASSERT_TRUE(append_vault_file(fs, "logs/x.log", "2").ok());
    EXPECT_EQ(slurp(dir.path() / "logs/x.log"), "12");

    // A target that is a link to a file outside is refused; the outside file is untouched.
    std::ofstream(outside.path() / "victim.md") << "keep";
    std::filesystem::create_symlink(outside.path() / "victim.md", dir.path() / "link.md");
    auto through_link = write_vault_file(fs, "link.md", "evil");
    ASSERT_FALSE(through_link.ok());
    EXPECT_NE(through_link.error().find("is a link"), std::string::npos) << through_link.error();
    EXPECT_FALSE(append_vault_file(fs, "link.md", "evil").ok());
    EXPECT_EQ(slurp(outside.path() / "victim.md"), "keep");

    // So is a folder link on the way.
    std::filesystem::create_directory_symlink(outside.path(), dir.path() / "out");
    EXPECT_FALSE(write_vault_file(fs, "out/new.md", "evil").ok());
    EXPECT_FALSE(std::filesystem::exists(outside.path() / "new.md"));
}

// The system would stop reading the path at the NUL and replace Alpha.md.
TEST(TextFile, PathsWithControlCharactersAreRefused) {
    TempDir dir;
    DiskFs disk(dir.path());
    KnobFs memory;
    const std::string nul("Alpha.md\0.txt", 13);
    for (Fs* fs : std::initializer_list<Fs*>{&disk, &memory}) {
        ASSERT_TRUE(write_vault_file(*fs, "Alpha.md", "alpha").ok());
        auto written = write_vault_file(*fs, nul, "overwritten");
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.kind(), FsErrorKind::invalid_input);
        EXPECT_FALSE(append_vault_file(*fs, nul, "more").ok());
        EXPECT_EQ(*fs->read("Alpha.md"), "alpha");
    }
}

TEST(TextFile, ReadBytesAnywhereAndIsFolder) {
    KnobFs fs;
    ASSERT_TRUE(fs.write("pics/a.png", "inside").ok());
    TempDir dir;
    std::ofstream(dir.path() / "b.png") << "outside";
    EXPECT_EQ(*read_bytes_anywhere(fs, "/v/pics/a.png"), "inside");
    EXPECT_EQ(*read_bytes_anywhere(fs, dir.path() / "b.png"), "outside");
    EXPECT_FALSE(read_bytes_anywhere(fs, "/v/pics/none.png").ok());

    EXPECT_TRUE(is_folder(fs, "/v/pics"));
    EXPECT_FALSE(is_folder(fs, "/v/pics/a.png"));
    EXPECT_FALSE(is_folder(fs, "/v/nothing"));
    EXPECT_TRUE(is_folder(fs, dir.path()));
    EXPECT_FALSE(is_folder(fs, dir.path() / "b.png"));
}

TEST(TextFile, FolderNotes) {
    KnobFs fs;
    ASSERT_TRUE(fs.write("Projects/projects.md", "").ok());
    ASSERT_TRUE(fs.write("Projects/Projects.txt", "").ok());
    ASSERT_TRUE(fs.write("Projects/Projects/inner.md", "").ok());
    ASSERT_TRUE(fs.write("Top.md", "").ok());
    // MemFs lists by bytes (Projects before Projects.txt before projects.md).
    EXPECT_EQ(find_folder_note(fs, "/v/Projects"), std::filesystem::path("/v/Projects/Projects.txt"));
    fs.reverse_listing = true;
    EXPECT_EQ(find_folder_note(fs, "/v/Projects"), std::filesystem::path("/v/Projects/projects.md"));

    EXPECT_EQ(find_note_by_stem(fs, "/v", "TOP"), std::filesystem::path("/v/Top.md"));
    EXPECT_EQ(find_note_by_stem(fs, "/v/Projects/Projects", "x"), std::nullopt);
    EXPECT_EQ(find_note_by_stem(fs, "/elsewhere", "Top"), std::nullopt);
    EXPECT_EQ(find_folder_note(fs, "/v/.."), std::nullopt);
    fs.unlistable.insert("Projects");
    EXPECT_EQ(find_folder_note(fs, "/v/Projects"), std::nullopt);
}

TEST(TextFile, FreePathIn) {
    KnobFs fs;
    ASSERT_TRUE(fs.write("Idea 2.md", "").ok());
    EXPECT_EQ(free_path_in(fs, "/v", "Idea"), std::filesystem::path("/v/Idea.md"));
    ASSERT_TRUE(fs.write("Idea.md", "").ok());
    EXPECT_EQ(free_path_in(fs, "/v", "Idea"), std::filesystem::path("/v/Idea 3.md"));
    ASSERT_TRUE(fs.write("sub/Idea.md", "").ok());
    EXPECT_EQ(free_path_in(fs, "/v/sub", "Idea"), std::filesystem::path("/v/sub/Idea 2.md"));

    TempDir dir;  // outside the vault: the disk decides
    std::ofstream(dir.path() / "N.md") << "";
    EXPECT_EQ(free_path_in(fs, dir.path(), "N"), dir.path() / "N 2.md");
}

TEST(TextFile, ListFilesBelow) {
    KnobFs fs;
    for (const char* p : {"f/a.md", "f/z.md", "f/s1/b.md", "f/s2/c.md", "f/s2/deep/d.md", "f/.tavrik/e"}) {
        ASSERT_TRUE(fs.write(p, "").ok());
    }
    ASSERT_TRUE(fs.write("f/linked/x.md", "").ok());
    fs.links.insert("f/linked");
    auto files = list_files_below(fs, "f");
    ASSERT_TRUE(files.ok());
    // A folder's files first, then its folders, the one listed last first.
    EXPECT_EQ(*files, (std::vector<std::string>{"f/a.md", "f/z.md", "f/s2/c.md", "f/s2/deep/d.md",
                                                "f/s1/b.md", "f/.tavrik/e"}));

    auto vanished = list_files_below(fs, "gone");
    ASSERT_TRUE(vanished.ok());
    EXPECT_TRUE(vanished->empty());

    fs.unlistable.insert("f/s1");
    auto failed = list_files_below(fs, "f");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.kind(), FsErrorKind::permission_denied);
}

}  // namespace
}  // namespace tavrik
