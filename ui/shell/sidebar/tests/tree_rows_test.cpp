#include <gtest/gtest.h>

#include "ui/kit/gui/tests/shift_held.h"

#include <cstdio>
#include <fstream>

#include "shared/private_temp_dir.h"
#include "ui/shell/sidebar/row_look.h"
#include "ui/shell/sidebar/sidebar_drag.h"
#include "ui/shell/sidebar/tests/sidebar_fixture.h"
#include "ui/shell/sidebar/tree_rows.h"
#include "ui/kit/theme/color_words.h"
#include "ui/kit/widgets/hover_card.h"

namespace tavrik {
namespace {

using testing_sidebar::SidebarFixture;

class TreeRowsTest : public ::testing::Test, public SidebarFixture {
protected:
    TreeRowsTest() { ctx.hidden.insert(path("Hidden")); }
    void draw() {
        frame([&] { show_tree_rows(ctx.items(), 0, nullptr, false, state, ctx, actions); });
    }
    ImVec2 row_centre(std::string_view label) {
        draw();
        const auto r = h.painted_rect(label);
        EXPECT_TRUE(r) << label;
        return r ? ImVec2(r->GetCenter().x, r->GetCenter().y) : ImVec2(0, 0);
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
    void click(std::string_view label, PointerButton button = PointerButton::Primary, Modifiers mods = {}) {
        click_at(row_centre(label), button, mods);
    }
    std::vector<std::string> rows() { return visible_tree_paths(ctx.items(), nullptr, state, ctx); }
};

TEST_F(TreeRowsTest, RowsFollowTheTreeWithFolderNotesAndHiddenItems) {
    EXPECT_EQ(rows(), (std::vector<std::string>{path("Daily"), path("Pictures"), path("Projects"),
                                                 path("data.csv"), path("readme.md")}));
    state.open_folders.insert(path("Projects"));
    EXPECT_EQ(rows(), (std::vector<std::string>{path("Daily"), path("Pictures"), path("Projects"),
                                                 path("Projects/Archive"), path("Projects/alpha.md"), path("Projects/beta.md"),
                                                 path("data.csv"), path("readme.md")}));
    draw();
    // The folder's row takes its folder note's title; the note has no row of its own.
    ASSERT_TRUE(h.painted_rect("All projects"));
    EXPECT_FALSE(h.painted_rect("Projects"));
    EXPECT_FALSE(h.painted_rect("Hidden"));
    EXPECT_EQ(h.painted_rect("All projects")->GetCenter().y, 28 * 2 + 14.0f);
    EXPECT_EQ(h.painted_rect("alpha")->GetCenter().y, 28 * 4 + 14.0f);

    ctx.show_hidden = true;
    state.open_folders.insert(path("Hidden"));
    EXPECT_EQ(rows()[1], path("Hidden"));
    EXPECT_EQ(rows()[2], path("Hidden/secret.md"));
    draw();
    EXPECT_TRUE(h.painted_rect("Hidden"));
    EXPECT_TRUE(h.painted_rect("secret"));
}

TEST_F(TreeRowsTest, RowLookStates) {
    RowLook look;
    look.current = true;
    look.selected = true;
    EXPECT_EQ(row_colours(look, theme, false).fill, theme.active);
    look = {};
    look.expander = Expander::Collapsed;
    EXPECT_TRUE(row_colours(look, theme, false).emphasised);
    look = {};
    EXPECT_FALSE(row_colours(look, theme, false).emphasised);
    look.current = true;
    EXPECT_TRUE(row_colours(look, theme, false).emphasised);
    look = {};
    look.faded = true;
    look.icon_color = Color32::rgb(200, 100, 0);
    EXPECT_EQ(row_colours(look, theme, false).icon, Color32::rgb(200, 100, 0).scaled(0.45f));
    look = {};
    look.star = StarMark::Offer;
    look.hidden = true;
    EXPECT_EQ(row_right_limit(look, 300.0f), 256.0f);
}

TEST_F(TreeRowsTest, TintFromNoteKindAndFolderNote) {
    const VaultTreeNode* readme = find_tree_node(tree.nodes, path("readme.md"));
    const VaultTreeNode* projects = find_tree_node(tree.nodes, path("Projects"));
    const VaultTreeNode* csv = find_tree_node(tree.nodes, path("data.csv"));
    const VaultTreeNode* wide = find_tree_node(tree.nodes, path("Pictures/wide.png"));
    ASSERT_TRUE(readme && projects && csv && wide);
    EXPECT_EQ(row_tint(*readme, ctx, true, std::nullopt, 0.0f), theme.accent);
    EXPECT_EQ(row_tint(*projects, ctx, true, std::nullopt, 0.0f), *color_from_name_or_hex("green"));
    EXPECT_EQ(row_tint(*projects, ctx, false, std::nullopt, 0.0f), theme.accent);
    EXPECT_EQ(row_tint(*csv, ctx, true, std::nullopt, 0.0f), *color_from_name_or_hex("green"));
    // A picture whose colour is not known keeps its kind's tint.
    EXPECT_EQ(row_tint(*wide, ctx, true, std::nullopt, 0.0f), *color_from_name_or_hex("blue"));
    const Color32 red = Color32::rgb(200, 0, 0);
    EXPECT_EQ(row_tint(*wide, ctx, true, red, 1.0f), picture_tint(red, true));
}

TEST_F(TreeRowsTest, ACardWaitsForAPointerThatMovedOntoTheRow) {
    std::vector<std::string> carded;
    set_item_card_drawer(
        [&](const ItemCardRequest& r, const SidebarContext&) { carded.push_back(r.item->path.string()); });
    struct ForgetDrawer {
        ~ForgetDrawer() { set_item_card_drawer({}); }
    } forget;
    auto rest = [&](double seconds) {
        h.advance(seconds);
        draw();
    };
    const ImVec2 at = row_centre("data.csv");

    // A pointer moved onto a row opens its card after the usual rest.
    h.pointer_move(at);
    draw();
    rest(0.3);
    EXPECT_TRUE(carded.empty());
    rest(0.2);
    EXPECT_EQ(carded, std::vector<std::string>{path("data.csv")});

    // The row goes away and the next one slides under the pointer, which stays where it was.
    std::erase_if(tree.nodes, [&](const VaultTreeNode& n) { return n.path == path("data.csv"); });
    carded.clear();
    draw();
    rest(1.0);
    rest(1.0);
    const auto readme = h.painted_rect("readme");
    ASSERT_TRUE(readme && readme->Min.y <= at.y && at.y <= readme->Max.y);
    EXPECT_TRUE(carded.empty());
    EXPECT_NE(hover_card_owner(), std::optional<Id>(sidebar_id("tree-card", path("readme.md"))));

    // Once the pointer moves, the row under it was pointed at and its card follows the rest.
    h.pointer_move({at.x + 1.0f, at.y});
    draw();
    rest(0.3);
    EXPECT_TRUE(carded.empty());
    rest(0.2);
    ASSERT_FALSE(carded.empty());
    EXPECT_EQ(carded.back(), path("readme.md"));
}

TEST_F(TreeRowsTest, ClicksOpenSelectAndExpand) {
    click("readme");
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<sidebar_action::Open>(actions[0]), (sidebar_action::Open{path("readme.md"), false}));
    EXPECT_EQ(state.selected, path("readme.md"));

    actions.clear();
    click("data.csv");
    EXPECT_EQ(std::get<sidebar_action::OpenFile>(actions.at(0)).path, path("data.csv"));

    // A folder with a folder note opens and shows the note; clicking again never collapses it.
    actions.clear();
    click("All projects");
    EXPECT_TRUE(state.open_folders.contains(path("Projects")));
    EXPECT_EQ(std::get<sidebar_action::Open>(actions.at(0)).path, path("Projects/Projects.md"));
    click("All projects");
    EXPECT_TRUE(state.open_folders.contains(path("Projects")));
    // A plain folder flips.
    click("Daily");
    EXPECT_TRUE(state.open_folders.contains(path("Daily")));
    click("Daily");
    EXPECT_FALSE(state.open_folders.contains(path("Daily")));

    // Ctrl on the only selected row puts it in and takes it out again.
    state.selected = path("readme.md");
    state.multi.clear();
    click("readme", PointerButton::Primary, Modifiers::ctrl_only());
    EXPECT_TRUE(state.multi.empty());
    EXPECT_EQ(state.selected, path("readme.md"));
    click("data.csv", PointerButton::Primary, Modifiers::ctrl_only());
    EXPECT_EQ(state.multi, (OrderedPaths{path("data.csv"), path("readme.md")}));
    EXPECT_EQ(state.selected, path("data.csv"));

    // Shift selects the rows between the anchor and the clicked row.
    state.selected = path("Daily");
    state.multi.clear();
    actions.clear();
    click("beta", PointerButton::Primary, test_keys::shift_only());
    EXPECT_EQ(state.multi.size(), 6u);  // Daily, Pictures, Projects, Archive, alpha, beta
    EXPECT_EQ(state.selected, path("Daily"));
    EXPECT_TRUE(actions.empty());

    // A secondary click on a member asks for the selection's menu, in view order.
    actions.clear();
    click("alpha", PointerButton::Secondary);
    const auto& menu = std::get<sidebar_action::SelectionMenu>(actions.at(0));
    EXPECT_EQ(menu.paths.front(), path("Daily"));
    EXPECT_EQ(menu.paths.back(), path("Projects/beta.md"));
    // Outside the selection it replaces the selection first.
    actions.clear();
    click("readme", PointerButton::Secondary);
    const auto& item = std::get<sidebar_action::ItemMenu>(actions.at(0));
    EXPECT_EQ(item.path, path("readme.md"));
    EXPECT_FALSE(item.folder);
    EXPECT_TRUE(state.multi.empty());
    EXPECT_EQ(state.selected, path("readme.md"));
}

TEST_F(TreeRowsTest, ShiftWithoutSelectionIsAPlainClick) {
    click("readme", PointerButton::Primary, test_keys::shift_only());
    EXPECT_TRUE(state.multi.empty());
    EXPECT_EQ(state.selected, path("readme.md"));
}

TEST_F(TreeRowsTest, DoubleClickKeepsTheTabAndReveals) {
    const ImVec2 p = row_centre("readme");
    h.pointer_move(p);
    draw();
    for (int i = 0; i < 2; ++i) {
        h.pointer_press(p);
        draw();
        h.pointer_release(p);
        draw();
    }
    h.advance(1.0);
    draw();
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(std::get<sidebar_action::Open>(actions[0]), (sidebar_action::Open{path("readme.md"), false}));
    EXPECT_EQ(std::get<sidebar_action::Open>(actions[1]), (sidebar_action::Open{path("readme.md"), true}));
    EXPECT_EQ(std::get<sidebar_action::Reveal>(actions[2]).path, path("readme.md"));
}

TEST_F(TreeRowsTest, CurrentRowIsNeverSelected) {
    ctx.current_document = path("readme.md");
    state.selected = path("readme.md");
    draw();
    // Only the current row is painted with the active fill; nothing is drawn as selected.
    EXPECT_EQ(selection_in_view_order(state, ctx).size(), 0u);
}

TEST_F(TreeRowsTest, RenameCommitsOnFocusLossAndCancelsOnEscape) {
    state.rename_target = path("readme.md");
    state.rename_text = "readme";
    draw();
    draw();
    EXPECT_FALSE(h.painted_rect("readme"));  // the field replaces the label
    h.type("-new");
    draw();
    h.key(Key::Escape);
    draw();
    EXPECT_FALSE(state.rename_target);
    EXPECT_TRUE(actions.empty());

    state.rename_target = path("readme.md");
    state.rename_text = "readme";
    draw();
    draw();
    h.key(Key::End);
    draw();
    h.type("-two");
    draw();
    // A click elsewhere takes the focus away and commits what was typed.
    click_at({130, 500});
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<sidebar_action::Rename>(actions[0]), (sidebar_action::Rename{path("readme.md"), "readme-two"}));
    EXPECT_FALSE(state.rename_target);

    // Enter ends the edit too.
    actions.clear();
    state.rename_target = path("data.csv");
    state.rename_text = "data.csv";
    draw();
    draw();
    h.type("x");
    draw();
    h.key(Key::Enter);
    draw();
    draw();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<sidebar_action::Rename>(actions[0]).path, path("data.csv"));
}

TEST_F(TreeRowsTest, DropTargetsFromThePointer) {
    state.open_folders.insert(path("Projects"));
    draw();
    const ImRect alpha = *h.painted_rect("alpha");
    const float top = 28.0f * 4;  // Daily, Pictures, Projects, Archive, then alpha
    struct Case {
        float y;
        std::optional<DropSlot> slot;
    };
    const Case cases[] = {
        {top + 2, DropSlot{path("Projects/alpha.md"), top, false}},
        {top + 14, std::nullopt},
        {top + 26, DropSlot{path("Projects/alpha.md"), top + 28, true}},
    };
    for (const Case& c : cases) {
        h.pointer_move({alpha.GetCenter().x, c.y});
        frame([&] {
            state.dragged = path("readme.md");
            state.drop_folder.reset();
            state.drop_slot.reset();
            state.drop_block.reset();
            show_tree_rows(ctx.items(), 0, nullptr, false, state, ctx, actions);
        });
        EXPECT_EQ(state.drop_folder, path("Projects")) << c.y;
        EXPECT_EQ(state.drop_slot, c.slot) << c.y;
        // The drop block covers the folder's row and its shown children.
        ASSERT_TRUE(state.drop_block);
        EXPECT_EQ(state.drop_block->top, 28.0f * 2);
        EXPECT_EQ(state.drop_block->bottom, 28.0f * 6);
    }
    // A file at the top names the vault's top as its folder.
    const ImRect readme = *h.painted_rect("readme");
    h.pointer_move(readme.GetCenter());
    frame([&] {
        state.dragged = path("Daily");
        state.drop_folder.reset();
        show_tree_rows(ctx.items(), 0, nullptr, false, state, ctx, actions);
    });
    EXPECT_EQ(state.drop_folder, ctx.vault_root->string());
}

TEST(FileDragPayload, LinkTextsByKind) {
    const std::filesystem::path root = "/v";
    struct Case {
        const char* path;
        const char* link;
        const char* vault_path;
        bool embed;
    };
    const Case cases[] = {
        {"/v/notes/Plan.md", "[[Plan]]", "notes/Plan.md", false},
        {"/v/Pictures/wide.png", "![[Pictures/wide.png]]", "Pictures/wide.png", true},
        {"/v/b.canvas", "![[b.canvas]]", "b.canvas", true},
        {"/v/data.csv", "[[data.csv]]", "data.csv", false},
    };
    for (const Case& c : cases) {
        const FileDrag d = file_drag_payload(c.path, root);
        EXPECT_EQ(d.link, c.link);
        EXPECT_EQ(d.vault_path, c.vault_path);
        EXPECT_EQ(d.embed, c.embed);
    }
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

// A folder of 2,500 notes, made on disk for the test.
class BigFolderTest : public ::testing::Test {
protected:
    static std::filesystem::path make_vault() {
        auto dir = private_temp_dir("sidebar-big");
        EXPECT_TRUE(dir.ok());
        const std::filesystem::path root = *dir;
        std::filesystem::create_directories(root / "Big");
        for (int i = 0; i < 2500; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "note %04d.md", i);
            std::ofstream(root / "Big" / name) << "Note " << i << "\n";
        }
        std::ofstream(root / "top.md") << "Top\n";
        return root;
    }
    ~BigFolderTest() override { std::filesystem::remove_all(root); }

    std::filesystem::path root = make_vault();
    testing_sidebar::SidebarFixture f{root};
};

TEST_F(BigFolderTest, OnlyRowsInViewAreDrawnAndARevealedRowIsBroughtIntoView) {
    f.state.open_folders.insert(f.path("Big"));
    EXPECT_EQ(visible_tree_paths(f.ctx.items(), nullptr, f.state, f.ctx).size(), 2502u);
    auto draw = [&] {
        f.frame([&] {
            ImGui::BeginChild("tree", ImVec2(260, 300));
            show_tree_rows(f.ctx.items(), 0, nullptr, false, f.state, f.ctx, f.actions);
            ImGui::EndChild();
        });
    };
    draw();
    // 300 points show about eleven rows; nothing near the bottom of the folder is painted.
    EXPECT_LT(f.h.painted_text().size(), 20u);
    EXPECT_TRUE(f.h.painted_rect("note 0000"));
    EXPECT_FALSE(f.h.painted_rect("note 2400"));

    f.state.reveal_target = f.path("Big/note 2400.md");
    draw();
    EXPECT_FALSE(f.state.reveal_target);
    draw();
    ASSERT_TRUE(f.h.painted_rect("note 2400"));
    const ImRect row = *f.h.painted_rect("note 2400");
    EXPECT_GE(row.Min.y, 0.0f);
    EXPECT_LE(row.Max.y, 300.0f);

    // A range across the whole folder selects every row between.
    f.state.selected = f.path("Big");
    select_on_click(f.state, f.path("top.md"), {.shift = true},
                    visible_tree_paths(f.ctx.items(), nullptr, f.state, f.ctx));
    EXPECT_EQ(f.state.multi.size(), 2502u);
}

// Rows out of view are passed over as one run: the rows in view sit where laying out every row
// one by one puts them, with the item spacing between rows.
TEST_F(BigFolderTest, RowsInViewSitWhereRowByRowLayoutPutsThem) {
    f.state.open_folders.insert(f.path("Big"));
    auto draw = [&] {
        f.frame([&] {
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 3));
            ImGui::BeginChild("tree", ImVec2(260, 300));
            show_tree_rows(f.ctx.items(), 0, nullptr, false, f.state, f.ctx, f.actions);
            ImGui::EndChild();
            ImGui::PopStyleVar();
        });
    };
    auto tops = [&] {
        std::vector<float> out;
        for (const char* label : {"note 1199", "note 1200", "note 2499", "top"}) {
            const std::optional<ImRect> r = f.h.painted_rect(label);
            out.push_back(r ? r->Min.y : -1.0f);
        }
        return out;
    };
    for (const char* target : {"Big/note 1200.md", "top.md"}) {
        f.state.reveal_target = f.path(target);
        draw();
        draw();
        const std::vector<float> passed_over = tops();
        // With a hidden file left out of them (here one the folder lacks) the rows are looked
        // at one by one; a rename of no row changes nothing either.
        f.ctx.hidden.insert(f.path("Big/absent.md"));
        draw();
        EXPECT_EQ(tops(), passed_over) << target;
        f.ctx.hidden.clear();
        f.state.rename_target = f.path("Big/absent.md");
        draw();
        EXPECT_EQ(tops(), passed_over) << target;
        f.state.rename_target.reset();
    }
    draw();
    const std::vector<float> at_end = tops();
    ASSERT_GE(at_end[2], 0.0f);
    ASSERT_GE(at_end[3], 0.0f);
    EXPECT_EQ(at_end[3] - at_end[2], tree_row_height + 3.0f);
}

// A rename of a row out of view brings its field into view, with the rows around it in their
// places, and the field takes its keys: Return renames the note.
TEST_F(BigFolderTest, ARenamedRowOutOfViewKeepsItsFieldAndTheRowsAroundItTheirPlaces) {
    f.state.open_folders.insert(f.path("Big"));
    auto draw = [&] {
        f.frame([&] {
            ImGui::BeginChild("tree", ImVec2(260, 300));
            show_tree_rows(f.ctx.items(), 0, nullptr, false, f.state, f.ctx, f.actions);
            ImGui::EndChild();
        });
    };
    auto top = [&](const char* label) {
        const std::optional<ImRect> r = f.h.painted_rect(label);
        return r ? r->Min.y : -1.0f;
    };
    draw();
    for (const char* target : {"Big/note 2400.md", "Big/note 0003.md"}) {
        SCOPED_TRACE(target);
        const std::string n(target + std::string_view("Big/note ").size(), 4);
        const auto label = [](int i) {
            char out[16];
            std::snprintf(out, sizeof out, "note %04d", i);
            return std::string(out);
        };
        f.actions.clear();
        f.state.rename_target = f.path(target);
        f.state.rename_text = "renamed";
        draw();
        draw();
        const int at = std::stoi(n);
        // The field's row lies between its neighbours, a row from each (a row's step measured
        // on two rows in view on the one side or the other).
        const float just_before = top(label(at - 1).c_str()), after = top(label(at + 1).c_str());
        const float step = top(label(at + 2).c_str()) > after ? top(label(at + 2).c_str()) - after
                                                               : just_before - top(label(at - 2).c_str());
        EXPECT_GT(step, 0.0f);
        EXPECT_EQ(after - just_before, 2 * step);
        f.h.key(Key::End);
        draw();
        f.h.type("-x");
        draw();
        f.h.key(Key::Enter);
        draw();
        draw();
        ASSERT_EQ(f.actions.size(), 1u);
        EXPECT_EQ(std::get<sidebar_action::Rename>(f.actions[0]), (sidebar_action::Rename{f.path(target), "renamed-x"}));
        EXPECT_FALSE(f.state.rename_target);
    }
}

// A folder note's reveal is its folder's row; the rows after it, in its folder and beside it,
// are still looked at once that row has ended the reveal.
TEST(RevealOfAFolderNote, EndsOnTheFolderRowAndTheRowsAfterItStillShow) {
    auto dir = private_temp_dir("sidebar-reveal");
    ASSERT_TRUE(dir.ok());
    const std::filesystem::path root = *dir;
    for (const char* folder : {"Alpha", "Beta"}) std::filesystem::create_directories(root / folder);
    std::ofstream(root / "Alpha" / "Alpha.md") << "# Alpha\n";
    std::ofstream(root / "Alpha" / "inside.md") << "in\n";
    std::ofstream(root / "Beta" / "other.md") << "other\n";
    std::ofstream(root / "loose.md") << "loose\n";
    {
        testing_sidebar::SidebarFixture f{root};
        f.state.open_folders.insert(f.path("Alpha"));
        f.state.open_folders.insert(f.path("Beta"));
        f.state.reveal_target = f.path("Alpha/Alpha.md");
        f.frame([&] {
            ImGui::BeginChild("tree", ImVec2(260, 300));
            show_tree_rows(f.ctx.items(), 0, nullptr, false, f.state, f.ctx, f.actions);
            ImGui::EndChild();
        });
        EXPECT_FALSE(f.state.reveal_target);
        EXPECT_TRUE(f.h.painted_rect("inside"));
        EXPECT_TRUE(f.h.painted_rect("other"));
        EXPECT_TRUE(f.h.painted_rect("loose"));
    }
    std::filesystem::remove_all(root);
}

// The same with a folder note among the files, left out of them, and a hidden file shown faded.
TEST(FolderNoteAmongManyFiles, RowsInViewSitWhereRowByRowLayoutPutsThem) {
    auto dir = private_temp_dir("sidebar-mid");
    ASSERT_TRUE(dir.ok());
    const std::filesystem::path root = *dir;
    std::filesystem::create_directories(root / "Mid");
    for (const char* prefix : {"a", "z"}) {
        for (int i = 0; i < 1250; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "%s %04d.md", prefix, i);
            std::ofstream(root / "Mid" / name) << "Note\n";
        }
    }
    std::ofstream(root / "Mid" / "Mid.md") << "# Middle\n";
    std::ofstream(root / "top.md") << "Top\n";
    {
        testing_sidebar::SidebarFixture f{root};
        f.state.open_folders.insert(f.path("Mid"));
        f.ctx.hidden.insert(f.path("Mid/z 0001.md"));
        f.ctx.show_hidden = true;
        auto draw = [&] {
            f.frame([&] {
                ImGui::BeginChild("tree", ImVec2(260, 300));
                show_tree_rows(f.ctx.items(), 0, nullptr, false, f.state, f.ctx, f.actions);
                ImGui::EndChild();
            });
        };
        auto tops = [&] {
            std::vector<float> out;
            for (const char* label : {"a 1248", "a 1249", "z 0000", "z 0001", "z 0002", "z 1249", "top"}) {
                const std::optional<ImRect> r = f.h.painted_rect(label);
                out.push_back(r ? r->Min.y : -1.0f);
            }
            return out;
        };
        for (const char* target : {"Mid/a 1249.md", "Mid/z 0001.md", "top.md"}) {
            f.state.reveal_target = f.path(target);
            draw();
            draw();
            const std::vector<float> counted = tops();
            f.state.rename_target = f.path("Mid/absent.md");
            draw();
            EXPECT_EQ(tops(), counted) << target;
            f.state.rename_target.reset();
        }
        f.state.reveal_target = f.path("Mid/a 1249.md");
        draw();
        draw();
        const std::vector<float> around = tops();
        // a 1249, then z 0000 straight after it: the folder note has no row of its own.
        ASSERT_GE(around[1], 0.0f);
        EXPECT_EQ(around[2] - around[1], tree_row_height);
        EXPECT_EQ(around[3] - around[2], tree_row_height);
        EXPECT_FALSE(f.h.painted_rect("Middle") && f.h.painted_rect("Middle")->Min.y > around[1]);
    }
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace tavrik
