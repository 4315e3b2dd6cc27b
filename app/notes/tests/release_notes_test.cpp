// The release notes page: its text, one fresh read-only tab, and no planted link followed.
#include "app/notes/release_notes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "app/notes/documents/tests/temp_vault.h"
#include "app/process/record/app.h"
#include "shared/version.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

TEST(ReleaseNotes, ThePageHasItsOwnHeadingInPlaceOfTheTitleLine) {
    const struct {
        const char* notes;
        const char* page;
    } cases[] = {
        {"tavrik 1.0\n\n## Fixed\n- a\n", "# What's new in tavrik 1.0\n\n## Fixed\n- a\n"},
        {"tavrik v1.0\n## Fixed\n", "# What's new in tavrik 1.0\n\n## Fixed\n"},
        {"  \ntavrik 1.0\n", "# What's new in tavrik 1.0\n\nNothing was said about this release.\n"},
        {"", "# What's new in tavrik 1.0\n\nNothing was said about this release.\n"},
        {"tavrik 0.9\n- old\n", "# What's new in tavrik 1.0\n\ntavrik 0.9\n- old\n"},
        {"tavrik 1.0.1\n", "# What's new in tavrik 1.0\n\ntavrik 1.0.1\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(release_notes_page(c.notes, "1.0"), c.page) << c.notes;
    const std::string built_in = release_notes_page(kReleaseNotes, kVersion);
    EXPECT_TRUE(built_in.starts_with(std::string("# What's new in tavrik ") + kVersion + "\n\n## Fixed\n")) << built_in;
}

TEST(ReleaseNotes, ShownTwiceTheyAreOneReadOnlyTabInAPrivateFolder) {
    // Someone else plants the predictable shared name, pointing at a folder of theirs.
    const stdfs::path victim = testing_app::make_temp_dir("tavrik-victim");
    const stdfs::path planted = stdfs::temp_directory_path() / (std::string("tavrik-") + kVersion);
    std::error_code ec;
    stdfs::create_directory_symlink(victim, planted, ec);
    const bool made_link = !ec;

    testing_app::TempVault v("tavrik-notes");
    show_release_notes(v.app, 1.0);
    ASSERT_EQ(v.app.notes.size(), 1u) << v.app.status.text.value_or("");
    const stdfs::path file = v.app.notes[0].path;
    EXPECT_EQ(file.filename(), "Release notes.md");
    struct stat st{};
    ASSERT_EQ(::lstat(file.parent_path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(stdfs::is_empty(victim));

    // A link put in place of the page is replaced, never written through.
    testing_app::write_file(victim / "target.md", "theirs\n");
    stdfs::remove(file);
    stdfs::create_symlink(victim / "target.md", file);
    show_release_notes(v.app, 2.0);
    EXPECT_EQ(testing_app::read_file(victim / "target.md"), "theirs\n");
    EXPECT_FALSE(stdfs::is_symlink(file));

    ASSERT_EQ(v.app.notes.size(), 1u);
    const OpenNote& tab = v.app.notes[0];
    EXPECT_TRUE(tab.read_only);
    EXPECT_EQ(tab.title, std::string("Release notes \u00b7 ") + kVersion);
    EXPECT_TRUE(tab.editor.doc.rope().to_string().starts_with("# What's new in tavrik "));
    for (const auto& entry : stdfs::directory_iterator(file.parent_path()))
        EXPECT_EQ(entry.path().filename(), "Release notes.md");  // no part file left

    if (made_link) stdfs::remove(planted);
    stdfs::remove_all(victim);
    stdfs::remove_all(file.parent_path());
}

}  // namespace
}  // namespace tavrik
