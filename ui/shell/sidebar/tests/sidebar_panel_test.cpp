#include <gtest/gtest.h>

#include "ui/shell/sidebar/drag_timers.h"
#include "ui/shell/sidebar/empty_vault.h"
#include "ui/shell/sidebar/section_header.h"
#include "ui/shell/sidebar/sidebar_drag.h"
#include "ui/shell/sidebar/sidebar_panel.h"
#include "ui/shell/sidebar/tests/sidebar_fixture.h"
#include "ui/shell/sidebar/tree_rows.h"

namespace tavrik {
namespace {

using testing_sidebar::SidebarFixture;

class SidebarPanelTest : public ::testing::Test, public SidebarFixture {
protected:
    SidebarPanelTest() { ctx.hidden.insert(path("Hidden")); }

    void draw() {
        h.frame([&] {
            const ImRect rect(0, 0, state.width, 600);
            sidebar_panel(rect, state, ctx, actions);
            resized = sidebar_resize_edge(rect, state, theme) || resized;
        });
    }
    std::optional<ImRect> where(std::string_view text) {
        draw();
        return h.painted_rect(text);
    }
    void click_at(ImVec2 p, PointerButton button = PointerButton::Primary, Modifiers mods = {}) {
        h.pointer_move(p);
        draw();
        h.push(InputEvent::pointer_button({p.x, p.y}, button, true, mods));
        draw();
        h.push(InputEvent::pointer_button({p.x, p.y}, button, false, mods));
        draw();
        h.advance(1.0);
        draw();
    }
    void click(std::string_view text, PointerButton button = PointerButton::Primary, Modifiers mods = {}) {
        const auto r = where(text);
        ASSERT_TRUE(r) << text;
        click_at(r->GetCenter(), button, mods);
    }
    void press_key(Key key) {
        h.key(key);
        draw();
        draw();
    }
    // Presses at `from`, moves past the drag threshold, rests over `to` and releases there.
    void drag(ImVec2 from, ImVec2 to) {
        h.pointer_move(from);
        draw();
        h.pointer_press(from);
        draw();
        h.pointer_move({from.x + 12, from.y + 2});
        draw();
        h.pointer_move(to);
        draw();
        draw();
        h.pointer_release(to);
        draw();
        h.advance(1.0);
        draw();
    }
    ImVec2 centre(std::string_view text) {
        const auto r = where(text);
        EXPECT_TRUE(r) << text;
        return r ? r->GetCenter() : ImVec2(0, 0);
    }
    // The row's centre line, at the x of its label.
    ImVec2 row_at(std::string_view text, float dy = 0) {
        const ImVec2 c = centre(text);
        return {c.x, c.y + dy};
    }

    bool resized = false;
};

TEST_F(SidebarPanelTest, HeaderButtonsAndVaultEntry) {
    click_at({state.width - 22, 20});
    click_at({state.width - 52, 20});
    click_at({state.width - 82, 20});
    click_at({state.width - 52, 20}, PointerButton::Secondary);
    ASSERT_EQ(actions.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<sidebar_action::HideSidebar>(actions[0]));
    EXPECT_EQ(std::get<sidebar_action::NewNote>(actions[1]).folder, std::nullopt);
    EXPECT_TRUE(std::holds_alternative<sidebar_action::OpenSettings>(actions[2]));
    EXPECT_EQ(std::get<sidebar_action::NewMenu>(actions[3]).at, (SidebarMenuPoint{state.width - 52, 20}));

    // The vault entry shows the folder's name and opens the switcher.
    click("sidebar_vault");
    EXPECT_TRUE(state.vault_popover_open);
    EXPECT_TRUE(h.painted_rect("RECENT") || h.painted_rect("OPEN"));
    // A press on the popover keeps it; Escape closes it.
    click_at(h.painted_rect("OPEN")->GetCenter());
    EXPECT_TRUE(state.vault_popover_open);
    press_key(Key::Escape);
    EXPECT_FALSE(state.vault_popover_open);
    click("sidebar_vault");
    click_at({150, 400});
    EXPECT_FALSE(state.vault_popover_open);

    ctx.vault_root.reset();
    ctx.tree = nullptr;
    EXPECT_TRUE(where("No vault"));
}

TEST_F(SidebarPanelTest, TreeKeys) {
    state.open_folders.insert(path("Projects"));
    click("readme");
    ASSERT_TRUE(h.gui().has_focus(sidebar_tree_keys_id()));
    // Delete with one selected asks for it.
    actions.clear();
    press_key(Key::Delete);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<sidebar_action::ConfirmDelete>(actions[0]).path, path("readme.md"));

    // Two in the multi-selection: both, in display order, even with another single selection.
    click("alpha", PointerButton::Primary, Modifiers::ctrl_only());
    EXPECT_EQ(state.multi.size(), 2u);
    actions.clear();
    press_key(Key::Backspace);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<sidebar_action::ConfirmDeleteMany>(actions[0]).paths,
              (std::vector<std::string>{path("Projects/alpha.md"), path("readme.md")}));

    // Enter with two selected does nothing; Escape empties the multi-selection and keeps focus.
    actions.clear();
    press_key(Key::Enter);
    EXPECT_TRUE(actions.empty());
    press_key(Key::Escape);
    EXPECT_TRUE(state.multi.empty());
    EXPECT_EQ(state.selected, path("Projects/alpha.md"));
    EXPECT_TRUE(h.gui().has_focus(sidebar_tree_keys_id()));
    // Enter on the selected note opens it as an ordinary tab.
    press_key(Key::Enter);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<sidebar_action::Open>(actions[0]), (sidebar_action::Open{path("Projects/alpha.md"), true}));
    // The second Escape clears the selection and the focus.
    press_key(Key::Escape);
    EXPECT_FALSE(state.selected);
    EXPECT_FALSE(h.gui().has_focus(sidebar_tree_keys_id()));

    // Enter on a folder does nothing.
    click("Daily");
    actions.clear();
    press_key(Key::Enter);
    EXPECT_TRUE(actions.empty());

    // A press outside the sidebar clears the selection.
    click_at({600, 300});
    EXPECT_FALSE(state.selected);
}

TEST_F(SidebarPanelTest, ResizeStopsAtItsLimits) {
    const ImVec2 grip(state.width, 300);
    drag(grip, {10, 300});
    EXPECT_EQ(state.width, 180.0f);
    EXPECT_TRUE(resized);
    drag({state.width, 300}, {790, 300});
    EXPECT_EQ(state.width, 480.0f);
    EXPECT_EQ(clamp_sidebar_width(100), 180.0f);
    EXPECT_EQ(clamp_sidebar_width(900), 480.0f);
    EXPECT_EQ(clamp_sidebar_width(300), 300.0f);
}

TEST_F(SidebarPanelTest, SectionHeaderOpensClosesAndOffersItsActions) {
    // "New note" rightmost, "Close every folder" leftmost.
    state.open_folders.insert(path("Projects"));
    const ImVec2 heading = centre("NOTES");
    const float right = state.width - 1.0f;
    h.pointer_move({right - 18, heading.y});
    draw();
    click_at({right - 18, heading.y});
    click_at({right - 18 - 26, heading.y});
    click_at({right - 18 - 52, heading.y});
    click_at({right - 18 - 78, heading.y});
    ASSERT_EQ(actions.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<sidebar_action::NewNote>(actions[0]));
    EXPECT_TRUE(std::holds_alternative<sidebar_action::NewCanvas>(actions[1]));
    EXPECT_TRUE(std::holds_alternative<sidebar_action::NewFolder>(actions[2]));
    EXPECT_TRUE(std::holds_alternative<sidebar_action::SaveLayout>(actions[3]));
    EXPECT_TRUE(state.open_folders.empty());

    // A click on the row closes the section; a right click asks for its menu.
    actions.clear();
    click_at({40, heading.y});
    EXPECT_TRUE(state.collapsed_sections.contains("notes"));
    EXPECT_FALSE(where("readme"));
    click_at({40, heading.y}, PointerButton::Secondary);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<sidebar_action::SaveLayout>(actions[0]));
    EXPECT_EQ(std::get<sidebar_action::SectionMenu>(actions[1]).section, "notes");
    EXPECT_EQ(held_heading(), "notes");
}

TEST_F(SidebarPanelTest, PluginSectionShowsAtMostFourActions) {
    for (int i = 0; i < 5; ++i)
        ctx.section_actions.push_back({"mine", {"p", "mine", "a" + std::to_string(i)}, "Action", Icon{0, 0}});
    ctx.plugin_sections.push_back({"mine", "Mine", {}, {}});
    const ImVec2 heading = centre("MINE");
    const float right = state.width - 1.0f;
    for (int i = 0; i < 5; ++i) click_at({right - 18 - 26.0f * static_cast<float>(i), heading.y});
    ASSERT_EQ(actions.size(), 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::get<sidebar_action::SectionAction>(actions[static_cast<std::size_t>(i)]).action.action,
                  "a" + std::to_string(i));
    // The fifth place is the heading itself.
    EXPECT_TRUE(std::holds_alternative<sidebar_action::SaveLayout>(actions[4]));
}

TEST_F(SidebarPanelTest, RoomRightClickOpensTheNotesMenu) {
    click_at({100, 560}, PointerButton::Secondary);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<sidebar_action::SectionMenu>(actions[0]).section, "notes");
    actions.clear();
    click("readme", PointerButton::Secondary);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<sidebar_action::ItemMenu>(actions[0]));
}

TEST_F(SidebarPanelTest, TreeDrops) {
    state.open_folders.insert(path("Projects"));
    // Onto a folder's middle: move into it.
    drag(row_at("readme"), row_at("Daily"));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<sidebar_action::MoveInto>(actions[0]), (sidebar_action::MoveInto{path("readme.md"), path("Daily")}));
    // Onto the top edge of a row: reorder before it.
    actions.clear();
    drag(row_at("readme"), row_at("data.csv", -12));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<sidebar_action::Reorder>(actions[0]),
              (sidebar_action::Reorder{path("readme.md"), path("data.csv"), false}));
    // Onto the Notes heading: to the top of the vault.
    actions.clear();
    drag(row_at("alpha"), row_at("NOTES"));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<sidebar_action::MoveInto>(actions[0]),
              (sidebar_action::MoveInto{path("Projects/alpha.md"), ctx.vault_root->string()}));
    // Already at the top: refused.
    actions.clear();
    drag(row_at("readme"), row_at("NOTES"));
    EXPECT_TRUE(actions.empty());
    // A folder onto its own subfolder: refused with the no-drop cursor.
    h.pointer_move(row_at("All projects"));
    draw();
    h.pointer_press(row_at("All projects"));
    draw();
    h.pointer_move(row_at("Archive"));
    draw();
    draw();
    EXPECT_EQ(h.last_output().cursor, CursorIcon::NotAllowed);
    h.pointer_release(row_at("Archive"));
    draw();
    h.advance(1.0);
    draw();
    EXPECT_TRUE(actions.empty());
    // Below the last row, outside the section's content: nothing.
    drag(row_at("alpha"), {100, 590});
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(sidebar_drag_payload(), nullptr);
}

TEST_F(SidebarPanelTest, DraggingOneOfASelectionMovesItAllInViewOrder) {
    state.open_folders.insert(path("Projects"));
    state.selected = path("readme.md");
    state.multi = {path("readme.md"), path("Projects/beta.md"), path("Projects/alpha.md")};
    drag(row_at("beta"), row_at("Daily"));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<sidebar_action::MoveSelectionInto>(actions[0]).paths,
              (std::vector<std::string>{path("Projects/alpha.md"), path("Projects/beta.md"), path("readme.md")}));
    EXPECT_EQ(std::get<sidebar_action::MoveSelectionInto>(actions[0]).folder, path("Daily"));
}

TEST_F(SidebarPanelTest, HeldFolderOpensAfterThePause) {
    h.set_time(10.0);
    const ImVec2 from = row_at("readme");
    const ImVec2 to = row_at("Daily");
    h.pointer_move(from);
    draw();
    h.pointer_press(from);
    draw();
    h.pointer_move({from.x + 12, from.y});
    draw();
    h.pointer_move(to);
    draw();
    ASSERT_TRUE(state.folder_timer);
    EXPECT_EQ(state.folder_timer->start, 10.0);
    ASSERT_TRUE(h.last_output().repaint_after);
    // The timer asks for a repaint when it fires (earlier requests, such as the row card's, win).
    EXPECT_LE(*h.last_output().repaint_after, 0.6 + 1e-6);
    h.advance(0.5);
    draw();
    EXPECT_FALSE(state.open_folders.contains(path("Daily")));
    EXPECT_LE(*h.last_output().repaint_after, 0.1 + 1e-6);
    h.advance(0.1);
    draw();
    EXPECT_TRUE(state.open_folders.contains(path("Daily")));
    h.pointer_release(to);
    draw();
}

TEST(FolderTimer, RestartsOnAnotherFolderAndSkipsTheDraggedOne) {
    Harness h;
    SidebarState state;
    auto run = [&](std::string_view folder, std::string_view dragged) {
        h.frame([&] { folder_open_timer(folder, dragged, state); });
    };
    h.set_time(1.0);
    run("/v/a", "/v/x.md");
    h.set_time(1.4);
    run("/v/b", "/v/x.md");
    EXPECT_EQ(state.folder_timer->key, "/v/b");
    EXPECT_EQ(state.folder_timer->start, 1.4);
    h.set_time(1.7);
    run("/v/a", "/v/x.md");
    EXPECT_EQ(state.folder_timer->start, 1.7);
    // A folder inside the dragged one never opens.
    run("/v/a/sub", "/v/a");
    EXPECT_FALSE(state.folder_timer);
    h.set_time(5.0);
    run("/v/a/sub", "/v/a");
    EXPECT_FALSE(state.open_folders.contains("/v/a/sub"));
}

TEST(Autoscroll, SpeedFromTheBandAndTheFrameCap) {
    struct Case {
        float y, dt, step;
    };
    const Case cases[] = {
        {116, 0.01f, 3.5f},   // 16 points into the top band: 350 pt/s
        {100, 0.01f, 7.0f},   // at the edge: 700 pt/s
        {80, 0.01f, 7.0f},    // beyond it, clamped
        {300, 0.01f, 0.0f},   // the middle
        {484, 0.01f, -3.5f},  // 16 points into the bottom band
        {100, 0.2f, 35.0f},   // a slow frame scrolls only 0.05 s worth
    };
    for (const Case& c : cases) EXPECT_NEAR(autoscroll_step(c.y, 100, 500, c.dt), c.step, 1e-4) << c.y;
}

TEST_F(SidebarPanelTest, EmptyVault) {
    std::vector<VaultTreeNode> none;
    ctx.tree = &none;
    ctx.today_chord = "Ctrl+D";
    draw();
    EXPECT_TRUE(h.painted_rect("No notes yet"));
    EXPECT_TRUE(h.painted_rect("Ctrl+D"));
    EXPECT_EQ(empty_vault_text(ctx), "sidebar_vault is empty. Notes live in it as plain markdown files.");
    click("Today's note");
    click("Open another folder");
    click("New note");
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<sidebar_action::OpenToday>(actions[0]));
    EXPECT_TRUE(std::holds_alternative<sidebar_action::OpenFolder>(actions[1]));
    EXPECT_TRUE(std::holds_alternative<sidebar_action::NewNote>(actions[2]));
    ctx.vault_root.reset();
    EXPECT_EQ(empty_vault_text(ctx), "This folder is empty. Notes live in it as plain markdown files.");

    const PagesPose rest = pages_pose(0.0f), up = pages_pose(1.0f);
    EXPECT_NEAR(rest.y, 0.0f, 1e-6);
    EXPECT_NEAR(rest.back_offset, 13.0f, 1e-5);
    EXPECT_NEAR(rest.back_turn, 0.0f, 1e-6);
    EXPECT_NEAR(up.back_offset, 20.0f, 1e-5);
    EXPECT_NEAR(up.back_turn, 0.2f, 1e-6);
    EXPECT_NEAR(up.front_rise, 4.0f, 1e-6);
}

// An empty tree is called an empty folder only when the folder could be listed.
TEST_F(SidebarPanelTest, EmptyVaultTextSaysWhatIsTrueOfTheFolder) {
    const struct {
        const char* name;
        std::optional<std::filesystem::path> root;
        VaultFolderLook folder;
        const char* text;
    } cases[] = {
        {"readable", "/v/Notes", VaultFolderLook::Readable, "Notes is empty. Notes live in it as plain markdown files."},
        {"unreadable", "/v/Locked", VaultFolderLook::Unreadable, "Locked can't be read, so its notes can't be shown here."},
        {"missing", "/v/VaultB", VaultFolderLook::Missing,
         "VaultB isn't there any more, so its notes can't be shown here."},
        {"no vault", std::nullopt, VaultFolderLook::Readable,
         "This folder is empty. Notes live in it as plain markdown files."},
    };
    std::vector<VaultTreeNode> none;
    ctx.tree = &none;
    for (const auto& c : cases) {
        ctx.vault_root = c.root;
        ctx.vault_folder = c.folder;
        EXPECT_EQ(empty_vault_text(ctx), c.text) << c.name;
        draw();
        EXPECT_TRUE(h.painted_rect(c.text)) << c.name;
    }
}

}  // namespace
}  // namespace tavrik
