// The Favourites section in the window's sidebar: shown above the notes in the list's order,
// gone with the last favourite, a favourite folder opened by a click, a favourite opened by a
// click, and a drop that reorders the list redrawn at once.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/notes/note_ops/favourites.h"
#include "app/panels/favourites_drop.h"
#include "app/frame/regions/regions_state.h"
#include "app/tests/app_fixture.h"

namespace tavrik {
namespace {

struct FavouritesSidebar : AppFixture {
    void SetUp() override {
        AppFixture::SetUp();
        testing_app::write_file(vault / "Projects" / "Old" / "Archive.md", "old\n");
        build();
        settle();
        run_frame();
    }
    // Each of the click's frames gets a frame record of its own.
    void click(ImVec2 at) {
        h.click(at, [&] {
            WindowFrame frame{focused_facts(), {}};
            update(*app, h.gui(), frame);
        });
    }
    // The y of the Notes section's header, below which the file tree starts.
    float notes_top() const {
        const std::optional<ImRect> notes = h.painted_rect("NOTES");
        return notes ? notes->Min.y : 1e9f;
    }
    // Rows of the sidebar painted with the text above the Notes header: the Favourites section's.
    std::vector<ImRect> favourite_rows(const std::string& text) const {
        std::vector<ImRect> found;
        for (const PaintedText& t : h.painted_text())
            if (t.text == text && t.rect.Max.x <= app->sidebar_width && t.rect.Max.y <= notes_top())
                found.push_back(t.rect);
        return found;
    }
};

TEST_F(FavouritesSidebar, TheSectionListsTheFavouritesInOrderAndGoesWithTheLast) {
    EXPECT_FALSE(h.painted_rect("FAVOURITES"));
    ASSERT_TRUE(toggle_favourite(*app, vault / "Welcome.md", true));
    ASSERT_TRUE(toggle_favourite(*app, vault / "Projects", true));
    run_frame();
    ASSERT_TRUE(h.painted_rect("FAVOURITES")) << "no Favourites header";
    const std::vector<ImRect> welcome = favourite_rows("Welcome");
    const std::vector<ImRect> projects = favourite_rows("Projects");
    ASSERT_EQ(welcome.size(), 1u);
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_LT(welcome[0].Min.y, projects[0].Min.y);

    // A drop that puts Projects first is drawn in the next frame.
    std::set<std::string>& expanded = regions_state(*app).sidebar.expanded_groups;
    const SidebarAction drop = sidebar_action::DropOnSection{
        "favourites", commands::DraggedSectionItem{"favourites", "1:Projects"},
        ItemDropTarget{"0:Welcome.md", false, 0, 0, false, ItemDropPosition::Before}};
    ASSERT_TRUE(run_favourite_action(*app, expanded, drop, 0));
    EXPECT_EQ(app->vault_state.favourite_paths, (Favourites{"Projects", "Welcome.md"}));
    run_frame();
    ASSERT_EQ(favourite_rows("Welcome").size(), 1u);
    ASSERT_EQ(favourite_rows("Projects").size(), 1u);
    EXPECT_LT(favourite_rows("Projects")[0].Min.y, favourite_rows("Welcome")[0].Min.y);

    ASSERT_TRUE(toggle_favourite(*app, vault / "Welcome.md", false));
    ASSERT_TRUE(toggle_favourite(*app, vault / "Projects", false));
    run_frame();
    EXPECT_FALSE(h.painted_rect("FAVOURITES"));
    EXPECT_TRUE(favourite_rows("Projects").empty());
}

TEST_F(FavouritesSidebar, AClosedFavouriteFolderOpensOnAClickAndItsNotesOpenFromThere) {
    ASSERT_TRUE(toggle_favourite(*app, vault / "Projects", true));
    run_frame();
    ASSERT_EQ(favourite_rows("Projects").size(), 1u);
    EXPECT_TRUE(favourite_rows("Plan").empty());  // closed: no child rows

    click(favourite_rows("Projects")[0].GetCenter());
    run_frame();
    EXPECT_TRUE(regions_state(*app).sidebar.expanded_groups.contains("favourites/0:Projects"));
    ASSERT_EQ(favourite_rows("Plan").size(), 1u) << "the favourite folder did not open";
    // Its subfolder is shown closed.
    ASSERT_EQ(favourite_rows("Old").size(), 1u);
    EXPECT_TRUE(favourite_rows("Archive").empty());

    click(favourite_rows("Plan")[0].GetCenter());
    ASSERT_TRUE(app->current_note);
    EXPECT_EQ(app->notes[*app->current_note].path, vault / "Projects" / "Plan.md");

    // A second click on the folder closes it again.
    run_frame();
    click(favourite_rows("Projects")[0].GetCenter());
    run_frame();
    EXPECT_TRUE(favourite_rows("Plan").empty());
}

}  // namespace
}  // namespace tavrik
