// The note a vault shows first when nothing else is open.
#include "app/area/interim_view.h"

#include <gtest/gtest.h>

#include "app/notes/documents/tests/temp_vault.h"
#include "core/vault/vault_tree.h"

namespace tavrik {
namespace {

TEST(FirstNote, TheWelcomeNoteThenTheFirstInTheTreeAndATemplateOnlyWhenNothingElse) {
    struct Case {
        const char* name;
        std::vector<const char*> files;
        const char* templates_folder;
        const char* shown;
    };
    const Case cases[] = {
        {"welcome first", {"A/One.md", "Home.md", "Welcome.md"}, "", "Welcome.md"},
        {"tree order", {"B/Two.md", "A/Sub/One.md", "Top.md"}, "", "A/Sub/One.md"},
        {"the templates folder passed over", {"Templates/Day.md", "Work/Plan.md"}, "", "Work/Plan.md"},
        {"a templates folder of another name", {"Forms/Day.md", "Home.md"}, " /Forms/ ", "Home.md"},
        {"a nested templates folder", {"A/Templates/Day.md", "A/Z.md"}, "A/Templates", "A/Z.md"},
        {"only templates", {"Templates/Day.md"}, "", "Templates/Day.md"},
        {"no note", {"A/picture.png"}, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_app::TempVault v("tavrik-first-note");
        v.app.settings.templates_folder = c.templates_folder;
        for (const char* file : c.files) {
            std::filesystem::create_directories((v.root / file).parent_path());
            v.note(file, "text\n");
        }
        v.app.tree = read_vault_tree(*v.app.fs);
        const std::optional<std::filesystem::path> shown = first_note(v.app);
        if (!c.shown) {
            EXPECT_FALSE(shown);
        } else {
            EXPECT_EQ(shown, v.root / c.shown);
        }
    }
}

}  // namespace
}  // namespace tavrik
