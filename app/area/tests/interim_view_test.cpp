// The note a vault shows first when nothing else is open.
#include "app/area/interim_view.h"

#include <gtest/gtest.h>

#include "app/notes/documents/tests/temp_vault.h"
#include "core/vault/vault_tree.h"

namespace tavrik {
namespace {

TEST(FirstNote, TheWelcomeNoteThenOneAtTheTopThenTheFirstInTheTree) {
    struct Case {
        const char* name;
        std::vector<const char*> files;
        const char* shown;
    };
    const Case cases[] = {
        {"welcome first", {"Templates/Day.md", "Home.md", "Welcome.md"}, "Welcome.md"},
        {"a note at the top before one in a folder", {"Templates/Day.md", "Home.md"}, "Home.md"},
        {"only folders", {"B/Two.md", "A/Sub/One.md"}, "A/Sub/One.md"},
        {"no note", {"A/picture.png"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_app::TempVault v("tavrik-first-note");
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
