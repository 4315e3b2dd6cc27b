// Paths inside and outside the vault, and read-only pages.
#include "app/notes/disk_paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <set>

#include "app/notes/documents/document_files.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/process/record/app.h"
#include "core/vault/state_writer.h"
#include "fs/mem_fs.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;
using testing_app::read_file;

TEST(FileOps, PathsInsideTheVaultGoThroughItsFileSystem) {
    MemFs fs("/v");
    ASSERT_TRUE(fs.write("Notes/a.md", "a"));
    const stdfs::path outside = testing_app::make_temp_dir("tavrik-outside");
    testing_app::write_file(outside / "b.md", "b");
    stdfs::create_symlink(outside / "missing", outside / "dangling");
    const struct {
        stdfs::path path;
        bool exists;
    } cases[] = {
        {"/v/Notes/a.md", true},
        {"/v/Notes", true},
        {"/v/Notes/b.md", false},
        {outside / "b.md", true},
        {outside / "a.md", false},
        {outside / "dangling", true},
    };
    for (const auto& c : cases) EXPECT_EQ(path_exists(&fs, c.path), c.exists) << c.path;
    EXPECT_TRUE(path_exists(nullptr, outside / "b.md"));
    stdfs::remove_all(outside);
}

TEST(FileOps, FileStemsAsText) {
    const struct {
        const char* path;
        const char* stem;
    } cases[] = {
        {"notes/Report.final.md", "Report.final"}, {".hidden", ".hidden"}, {"notes/..", ""},
        {"notes/.", ""}, {"/", ""}, {"plain", "plain"}, {"dir/a.b/", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(file_stem_text(c.path), c.stem) << c.path;
    EXPECT_EQ(file_stem_text(stdfs::path(std::string("bad\xff.md"))), "bad\uFFFD");
}

TEST(FileOps, ModificationTimesAroundTheEpoch) {
    testing_app::TempVault v("tavrik-times");
    const stdfs::path inside = v.note("a.md", "abc");
    const stdfs::path outside = testing_app::make_temp_dir("tavrik-outside");
    testing_app::write_file(outside / "b.md", "abcd");
    const struct {
        stdfs::path path;
        long seconds;
        std::optional<std::uint64_t> nanos;
    } cases[] = {
        {inside, 0, 0},
        {inside, -1, std::nullopt},
        {inside, 1, 1'000'000'000},
        {outside / "b.md", 0, 0},
        {outside / "b.md", -1, std::nullopt},
    };
    for (const auto& c : cases) {
        const timespec times[2] = {{c.seconds, 0}, {c.seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, c.path.c_str(), times, 0), 0);
        std::optional<FileStamp> got = modified_time(v.app, c.path);
        ASSERT_EQ(got.has_value(), c.nanos.has_value()) << c.path << " at " << c.seconds;
        if (got) {
            EXPECT_EQ(got->modified_ns, *c.nanos) << c.path;
        }
    }
    stdfs::remove_all(outside);
}

TEST(FileOps, AWriteOutsideTheVaultWaitsForTheVaultsOwnFilesButNotForever) {
    testing_app::TempVault v("tavrik-writes");
    const stdfs::path outside = testing_app::make_temp_dir("tavrik-outside");
    testing_app::write_file(outside / "b.md", "old");
    ASSERT_TRUE(write_file(v.app, outside / "b.md", "new"));
    EXPECT_EQ(read_file(outside / "b.md"), "new");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : stdfs::directory_iterator(outside)) ++entries;
    EXPECT_EQ(entries, 1u);  // no temporary file left behind

    // A state write that never finishes: the write gives up and changes nothing.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    queue_state_write(v.root / ".tavrik/stuck", false, [released]() -> Result<void> {
        released.wait();
        return {};
    });
    FsResult<void> written = write_file(v.app, outside / "b.md", "newer");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "Couldn't write b.md: the vault's own files are still being written");
    EXPECT_EQ(read_file(outside / "b.md"), "new");
    release.set_value();
    EXPECT_TRUE(wait_for_state_writes());
    stdfs::remove_all(outside);
}

TEST(FileOps, AFileOpensAsOneFreshReadOnlyPage) {
    testing_app::TempVault v("tavrik-pages");
    const stdfs::path file = v.note("Notes.md", "one\n");
    open_or_focus(v.app, file, "Release notes", 1.0);
    testing_app::write_file(file, "two\n");
    open_or_focus(v.app, file, "Release notes", 2.0);
    ASSERT_EQ(v.app.notes.size(), 1u);
    EXPECT_TRUE(v.app.notes[0].read_only);
    EXPECT_EQ(v.app.notes[0].title, "Release notes");
    EXPECT_EQ(v.app.notes[0].editor.doc.rope().to_string(), "two\n");
}

}  // namespace
}  // namespace tavrik
