// The editor area in the headless harness: the empty area, panes side by side, a right-click
// menu whose pick runs, dragging a divider, and tabs dropped on a pane.
#include "app/area/editors/show_editors.h"

#include <gtest/gtest.h>

#include "app/commands/runner/command_runner.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/frame/overlays/show_overlays.h"
#include "app/process/record/app.h"
#include "editor/spelling/word_checker.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/shell/tabs/tab_strip.h"

namespace tavrik {
namespace {

struct Area : testing_app::TempVault {
    Harness h{{.screen_size = {1000, 700}}};
    CommandGui gui;
    FontFace face = default_ui_face();
    const ImRect area{0, 40, 1000, 700};
    EmptyAreaDrawer empty;
    bool files_over = false;

    Area() : TempVault("tavrik-editor-area") { h.gui().log_painted_text = true; }

    EditorAreaLayout layout() {
        auto [panes, dividers] = group_rects(app.groups, area);
        return {area, 0.0f, 40.0f, std::move(panes), std::move(dividers), files_over, empty};
    }
    void frame() {
        h.frame([&] {
            const KitContext kit{app.theme, face};
            show_editors(app, gui, kit, layout(), h.time());
            show_overlays(app, kit, nullptr, h.time());
        });
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Two notes, each in a group of its own, side by side; the right one in front.
    void two_panes() {
        open_document(app, note("a.md", "alpha words\n"), true, {}, 0);
        open_document(app, note("b.md", "beta words\n"), true, {}, 0);
        ASSERT_TRUE(split_off_tab(app.groups, app.groups.groups[0].id, 1, app.notes[1].tab_id));
        place_tab(app, app.notes[1].tab_id, 0);
    }
    // A tab being dragged, as a tab strip leaves it in the toolkit's memory, with the button held
    // since the press on the strip (above the area).
    void drag_tab(TabId tab, GroupId from) {
        h.gui().memory().insert(make_id("tab-drag-payload"), std::optional<TabDragPayload>(TabDragPayload{tab, from, {}}));
        h.pointer_move({500, 20});
        frame();
        h.push(InputEvent::pointer_button({500, 20}, PointerButton::Primary, true, {}));
        frame();
    }
};

TEST(EditorArea, NothingOpenDrawsTheEmptyAreaAndRunsWhatItAsks) {
    Area a;
    std::vector<double> seconds;
    a.empty = [&](const ImRect&, double s) -> std::optional<commands::Command> {
        seconds.push_back(s);
        if (seconds.size() == 2) return commands::Command::QuickOpen;
        return std::nullopt;
    };
    a.h.set_time(10.0);
    a.frame();
    a.h.set_time(12.5);
    a.frame();
    EXPECT_EQ(seconds, (std::vector<double>{0.0, 2.5}));
    EXPECT_TRUE(a.app.palette);

    // Opening a note clears the clock; closing it again starts it over.
    open_document(a.app, a.note("a.md", "a"), true, {}, 0);
    a.frame();
    EXPECT_FALSE(a.app.empty_area_since);
    close_tab(a.app, a.app.notes[0].tab_id, 0);
    a.h.set_time(20.0);
    a.frame();
    EXPECT_EQ(seconds.back(), 0.0);
}

TEST(EditorArea, EachPaneShowsItsGroupsNote) {
    Area a;
    a.two_panes();
    a.frames(2);
    ASSERT_EQ(a.layout().panes.size(), 2u);
    const auto alpha = a.h.painted_rect("alpha words");
    const auto beta = a.h.painted_rect("beta words");
    ASSERT_TRUE(alpha && beta);
    EXPECT_LT(alpha->Max.x, 500.0f);
    EXPECT_GT(beta->Min.x, 500.0f);
}

TEST(EditorArea, ARightClickMenuPickRunsOnTheNote) {
    Area a;
    a.two_panes();
    a.frames(2);
    const ImRect alpha = *a.h.painted_rect("alpha words");
    a.h.pointer_move(alpha.GetCenter());
    a.frame();
    a.h.pointer_press(alpha.GetCenter(), PointerButton::Secondary);
    a.frame();
    a.h.pointer_release(alpha.GetCenter(), PointerButton::Secondary);
    a.frame();
    ASSERT_TRUE(a.app.context_menu);
    EXPECT_EQ(a.app.current_note, 0u);  // the clicked note came to the front
    a.frames(2);
    const auto select_all = a.h.painted_rect("Select all");
    ASSERT_TRUE(select_all);
    a.h.click(select_all->GetCenter(), [&] {
        const KitContext kit{a.app.theme, a.face};
        show_editors(a.app, a.gui, kit, a.layout(), a.h.time());
        show_overlays(a.app, kit, nullptr, a.h.time());
    });
    a.frames(2);
    EXPECT_FALSE(a.app.context_menu);
    const Selection& s = a.app.notes[0].editor.doc.primary_selection();
    EXPECT_EQ(s.start(), CharIdx(0));
    EXPECT_EQ(s.end(), a.app.notes[0].editor.doc.len_chars());
}

TEST(EditorArea, DraggingADividerStopsAtTheSmallestShare) {
    Area a;
    a.two_panes();
    a.frame();
    const Divider d = a.layout().dividers.at(0);
    const ImVec2 grip = d.rect.GetCenter();
    a.h.pointer_move(grip);
    a.frame();
    a.h.push(InputEvent::pointer_button({grip.x, grip.y}, PointerButton::Primary, true, {}));
    a.frame();
    for (float x : {400.0f, 200.0f, 10.0f}) {
        a.h.pointer_move({x, grip.y});
        a.frame();
    }
    a.h.pointer_release({10.0f, grip.y});
    a.frame();
    const auto& children = a.app.groups.root.children;
    ASSERT_EQ(children.size(), 2u);
    const float share = children[0].weight / (children[0].weight + children[1].weight);
    EXPECT_NEAR(share, kMinDragShare, 1e-4);
    a.h.pointer_move({600.0f, grip.y});  // released: moving on changes nothing
    a.frame();
    EXPECT_NEAR(children[0].weight / (children[0].weight + children[1].weight), kMinDragShare, 1e-4);
}

TEST(EditorArea, ATabDroppedOnAPaneEdgeSplitsAndInTheMiddleMoves) {
    Area a;
    a.two_panes();
    a.frame();
    const GroupId left = a.app.groups.groups[0].id;
    const TabId b = a.app.notes[1].tab_id;
    const ImRect left_pane = a.layout().panes.at(0).rect;

    // Held over the left pane's bottom: the hint shows, nothing moves yet.
    a.drag_tab(b, a.app.groups.focused);
    const ImVec2 bottom(left_pane.GetCenter().x, left_pane.Min.y + left_pane.GetHeight() * 0.9f);
    a.h.pointer_move(bottom);
    a.frame();
    EXPECT_EQ(a.app.groups.groups.size(), 2u);
    a.h.pointer_release(bottom);
    a.frame();
    // b left its own group (which went) for a new group under the left pane.
    ASSERT_EQ(a.app.groups.groups.size(), 2u);
    EXPECT_EQ(a.app.groups.root.axis, SplitAxis::Column);
    EXPECT_EQ(group_of_tab(a.app.groups, b), a.app.groups.focused);
    EXPECT_NE(a.app.groups.focused, left);

    // Dropped in the middle of the upper pane: b joins its group at the end.
    a.frame();
    const ImRect upper = a.layout().panes.at(0).rect;
    a.drag_tab(b, a.app.groups.focused);
    a.h.pointer_move(upper.GetCenter());
    a.frame();
    a.h.pointer_release(upper.GetCenter());
    a.frame();
    ASSERT_EQ(a.app.groups.groups.size(), 1u);
    EXPECT_EQ(a.app.groups.groups[0].tabs.back(), b);
    EXPECT_EQ(a.app.groups.groups[0].current, b);
}

TEST(EditorArea, FilesDraggedInShowWhereTheyWillGo) {
    Area a;
    a.two_panes();
    a.files_over = true;
    a.frame();
    EXPECT_TRUE(a.h.painted_rect("Drop to add to this note"));
}

}  // namespace
}  // namespace tavrik
