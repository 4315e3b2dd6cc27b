// Vaults anyone could hand the program: damaged state files are kept aside and named once,
// a state folder that is a file is moved aside, and entries that are no notes are listed but
// never read, while a note too large to edit opens read-only.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/reload_changed.h"
#include "app/notes/documents/save_document.h"
#include "app/vaults/opening/open_vault.h"
#include "fs/sealed_fs.h"
#include "fs/sealed_vault.h"
#include "app/tests/app_fixture.h"
#include "core/vault/text_file.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

struct HostileVault : AppFixture {
    std::vector<const NoticeRecord*> notices_headed(std::string_view heading) {
        age_notices(app->notices, 0.0);
        std::vector<const NoticeRecord*> out;
        for (const NoticeRecord& record : app->notices.listed)
            if (record.notice.heading == heading) out.push_back(&record);
        return out;
    }
    // The names in the folder that start with the prefix.
    static std::vector<std::string> names_starting(const stdfs::path& folder, std::string_view prefix) {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& entry : stdfs::directory_iterator(folder, ec))
            if (entry.path().filename().string().starts_with(prefix)) out.push_back(entry.path().filename().string());
        return out;
    }
};

TEST_F(HostileVault, DamagedStateFilesAreKeptAsideAndNamedInOneNotice) {
    const stdfs::path state = vault / ".tavrik";
    testing_app::write_file(state / "hidden", "Projects\n\xff\xfe\n");
    testing_app::write_file(state / "order.tdo", "garbage, not an order file");
    testing_app::write_file(state / "tavrik.tdb", std::string("tdb\x01\x05\x03", 6));  // five entries promised
    testing_app::write_file(state / "workspace", "\xc3\x28 tabs");
    build();
    for (const char* name : {"hidden", "order.tdo", "tavrik.tdb", "workspace"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(names_starting(state, std::string(name) + ".damaged-").size(), 1u);
    }
    EXPECT_EQ(testing_app::read_file(state / names_starting(state, "order.tdo.damaged-").at(0)),
              "garbage, not an order file");
    const auto notices = notices_headed("Some of this vault's own files were damaged");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0]->notice.text.find(".tavrik/hidden.damaged-"), std::string::npos);
    EXPECT_NE(notices[0]->notice.text.find(".tavrik/workspace.damaged-"), std::string::npos);

    // Sound files are left alone on the next start.
    app.reset();
    build();
    EXPECT_TRUE(notices_headed("Some of this vault's own files were damaged").empty());
}

TEST_F(HostileVault, AStateFolderThatIsAFileIsMovedAside) {
    testing_app::write_file(vault / ".tavrik", "not a folder");
    build();
    ASSERT_EQ(names_starting(vault, ".tavrik.damaged-").size(), 1u);
    EXPECT_EQ(testing_app::read_file(vault / names_starting(vault, ".tavrik.damaged-")[0]), "not a folder");
    EXPECT_EQ(notices_headed("Some of this vault's own files were damaged").size(), 1u);
}

TEST_F(HostileVault, PipesDevicesAndOutsideLinksAreListedButNeverRead) {
    ASSERT_EQ(::mkfifo((vault / "pipe.md").c_str(), 0644), 0);
    stdfs::create_symlink("/dev/zero", vault / "zero.md");
    testing_app::write_file(homes.root / "outside.md", "outside #secret\n");
    stdfs::create_symlink(homes.root / "outside.md", vault / "outside.md");
    {
        std::ofstream big(vault / "Big.md", std::ios::binary);
        const std::string line = "a line of a very long note #big\n";
        for (std::uint64_t written = 0; written <= kNoteSizeLimit; written += line.size()) big << line;
    }
    build();
    settle();
    const auto notices = notices_headed("Some files can't be read");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0]->notice.text.find("pipe.md"), std::string::npos);
    EXPECT_EQ(std::count(app->tags.begin(), app->tags.end(), "secret"), 0);
    EXPECT_EQ(std::count(app->tags.begin(), app->tags.end(), "big"), 0);

    open_document(*app, vault / "Big.md", true, OpenOptions{}, 1.0);
    ASSERT_TRUE(app->current_note);
    const OpenNote& note = app->notes[*app->current_note];
    EXPECT_EQ(note.path, vault / "Big.md");
    EXPECT_TRUE(note.read_only);
    EXPECT_LE(note.editor.doc.rope().len_bytes().value, kLargeNoteShownBytes);
    EXPECT_EQ(notices_headed("This note opens read-only").size(), 1u);

    for (const char* name : {"pipe.md", "zero.md", "outside.md"}) {
        SCOPED_TRACE(name);
        open_document(*app, vault / name, true, OpenOptions{}, 2.0);
        EXPECT_NE(app->notes[*app->current_note].path, vault / name);
    }
}

// A note open for editing that grows past the limit on disk is read again read-only, its head
// only, so no save can write the cut text over the file.
TEST_F(HostileVault, ANoteThatGrowsTooLargeOnDiskTurnsReadOnly) {
    build();
    open_document(*app, vault / "Welcome.md", true, OpenOptions{}, 1.0);
    ASSERT_TRUE(app->current_note);
    ASSERT_FALSE(app->notes[*app->current_note].read_only);
    {
        std::ofstream grown(vault / "Welcome.md", std::ios::binary | std::ios::app);
        const std::string line = "more and more text\n";
        for (std::uint64_t written = 0; written <= kNoteSizeLimit; written += line.size()) grown << line;
    }
    const std::uintmax_t size = stdfs::file_size(vault / "Welcome.md");
    reload_changed_documents(*app, true, 2.0);
    const OpenNote& note = app->notes[*app->current_note];
    EXPECT_TRUE(note.read_only);
    EXPECT_LE(note.editor.doc.rope().len_bytes().value, kLargeNoteShownBytes);
    (void)save_document(*app, *app->current_note, true, 3.0);
    EXPECT_EQ(stdfs::file_size(vault / "Welcome.md"), size);
}

// The whole copies a killed seal left beside an encrypted vault's file go when it opens; what
// else lies in that folder stays.
TEST_F(HostileVault, AnEncryptedVaultsLeftoverCopiesGoWhenItOpens) {
    build();
    const stdfs::path folder = homes.root / "sealed";
    stdfs::create_directories(folder);
    const stdfs::path file = folder / "Secret.tvault";
    auto sealed = create_vault_file(file, "pw", KdfParams{64, 1, 1, kKdfArgon2id});
    ASSERT_TRUE(sealed);
    const stdfs::path leftover = folder / ".tavrik-tmp-0123456789abcdef";
    stdfs::copy_file(file, leftover);
    stdfs::last_write_time(leftover, stdfs::file_time_type::clock::now() - std::chrono::minutes(1));
    testing_app::write_file(folder / "mine.txt", "kept");
    open_vault(*app, file, std::make_shared<SealedFs>(*sealed), 1.0);
    EXPECT_FALSE(stdfs::exists(leftover));
    EXPECT_TRUE(stdfs::exists(folder / "mine.txt"));
    EXPECT_TRUE(stdfs::exists(file));
}

}  // namespace
}  // namespace tavrik
