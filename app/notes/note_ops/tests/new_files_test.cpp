// New files never take a name that differs from a neighbour's only by case.
#include "app/notes/note_ops/new_files.h"

#include <gtest/gtest.h>

#include "app/notes/note_ops/attachments.h"
#include "app/notes/note_ops/tests/ops_vault.h"
#include "app/process/record/app.h"
#include "app/tests/app_test_util.h"

namespace tavrik {
namespace {

using testing_app::OpsVault;
using Files = std::map<std::string, std::string>;

TEST(NewFiles, ANameTakenInAnotherCaseIsTaken) {
    OpsVault v(Files{{"Pictures.md", "mine\n"}, {"Trips/Rome.md", "r\n"}, {"Trips/rome 2.MD", "r2\n"}});
    struct Case {
        std::string asked;
        std::optional<std::string> twin;  // relative to the vault
        std::string made;
    };
    const std::vector<Case> cases = {
        {"pictures.md", "Pictures.md", "pictures 2.md"},
        {"PICTURES.md", "Pictures.md", "PICTURES 3.md"},  // "PICTURES 2.md" is the "pictures 2.md" just made
        {"Trips/ROME.md", "Trips/Rome.md", "Trips/ROME 3.md"},  // "ROME 2.md" is "rome 2.MD"
        {"Trips/Paris.md", std::nullopt, "Trips/Paris.md"},
    };
    for (const Case& c : cases) {
        const std::optional<std::filesystem::path> twin = case_twin(v.app, v.root / c.asked);
        EXPECT_EQ(twin, c.twin ? std::optional(v.root / *c.twin) : std::nullopt) << c.asked;
        FsResult<std::filesystem::path> made = create_with_free_name(v.app, v.root / c.asked, "new\n");
        ASSERT_TRUE(made) << c.asked << ": " << made.error();
        EXPECT_EQ(*made, v.root / c.made) << c.asked;
    }
    EXPECT_EQ(v.text("Pictures.md"), "mine\n");
    // The exact name wins over a twin in another case.
    EXPECT_EQ(case_twin(v.app, v.root / "Pictures.md"), v.root / "Pictures.md");
    // Attachments step past twins too, whichever way they are named.
    EXPECT_EQ(free_attachment_path(v.app, v.root, "PICTURES", "md"), v.root / "PICTURES 4.md");
    EXPECT_EQ(free_attachment_path(*v.app.fs, v.root / "Trips", "rome", "md"), v.root / "Trips/rome 4.md");
}

// Plugins hear of each note made, by its path in the vault; a fixed note found there already is
// no note made.
TEST(NewFiles, PluginsHearOfTheNotesMade) {
    OpsVault v(Files{{"Daily/2027-01-01.md", "theirs\n"}});
    std::vector<std::string> heard;
    v.app.event_observer = [&](std::string_view name, std::string_view payload) {
        if (name == "note.created") heard.emplace_back(payload);
    };
    ASSERT_TRUE(create_and_open(v.app, v.root / "Ideas/New.md", "# New\n", false, 0));
    ASSERT_TRUE(create_and_open(v.app, v.root / "Ideas/New.md", "# New\n", false, 0));
    EXPECT_EQ(create_or_open_fixed(v.app, v.root / "Daily/2027-01-01.md", "mine\n", 0), FixedNote::found);
    EXPECT_EQ(create_or_open_fixed(v.app, v.root / "Daily/2027-01-02.md", "mine\n", 0), FixedNote::made);
    EXPECT_EQ(heard, (std::vector<std::string>{"Ideas/New.md", "Ideas/New 2.md", "Daily/2027-01-02.md"}));
}

TEST(NewFiles, OutsideTheVaultATwinIsTakenToo) {
    OpsVault v(Files{});
    const std::filesystem::path elsewhere = testing_app::make_temp_dir("tavrik-new-files-outside");
    testing_app::write_file(elsewhere / "Notes.md", "kept\n");
    EXPECT_EQ(case_twin(v.app, elsewhere / "notes.md"), elsewhere / "Notes.md");
    FsResult<std::filesystem::path> made = create_with_free_name(v.app, elsewhere / "notes.md", "new\n");
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ(*made, elsewhere / "notes 2.md");
    EXPECT_EQ(testing_app::read_file(elsewhere / "Notes.md"), "kept\n");
    std::filesystem::remove_all(elsewhere);
}

}  // namespace
}  // namespace tavrik
