// The window's regions: where they go, the tab groups' frames and labels, and what the title
// bar, the sidebar and the tab strips ask for, carried out in the frame that asked.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/save_all.h"
#include "ui/shell/commands/binding_edit.h"
#include "app/process/record/app_settings.h"
#include "app/frame/regions/notices_panel.h"
#include "app/frame/regions/palette_stage.h"
#include "app/frame/regions/region_layout.h"
#include "app/frame/regions/regions_state.h"
#include "app/frame/regions/side_panel_stage.h"
#include "app/frame/regions/tab_menu.h"
#include "app/frame/regions/window_regions.h"
#include "app/tests/app_fixture.h"
#include "ui/shell/commands/key_chord.h"
#include "ui/shell/chrome/side_panel.h"
#include "ui/shell/sidebar/sidebar_state.h"
#include "app/frame/overlays/run_note_action.h"
#include "app/process/record/note_targets.h"
#include "app/process/vault/switch_vault.h"
#include "app/panels/tree_reveal.h"
#include "ui/pages/settings/settings_store.h"
#include "ui/kit/theme/theme_file.h"

namespace tavrik {
namespace {

TEST(WindowRegionsLayout, RegionsTileTheWindow) {
    struct Case {
        ImVec2 screen;
        float sidebar, panel;
        bool has_sidebar, has_panel;
        ImRect editor;
    };
    const std::vector<Case> cases = {
        {{800, 600}, 260, 0, true, false, ImRect(260, 74, 800, 574)},
        {{800, 600}, 0, 0, false, false, ImRect(0, 74, 800, 574)},
        {{800, 600}, 260, 340, true, true, ImRect(260, 74, 460, 574)},
        // A window narrower than the sidebar and the panel: the panel gives way, never below 0.
        {{300, 200}, 260, 340, true, true, ImRect(260, 74, 260, 174)},
    };
    for (const Case& c : cases) {
        const WindowRegions r = window_regions(c.screen, c.sidebar, c.panel);
        EXPECT_EQ(r.title.Min.y, 0.0f);
        EXPECT_EQ(r.title.Max.y, kTitleBarHeight);
        EXPECT_EQ(r.status.Max.y, c.screen.y);
        EXPECT_EQ(r.sidebar.has_value(), c.has_sidebar);
        EXPECT_EQ(r.side_panel.has_value(), c.has_panel);
        EXPECT_EQ(r.editor_area.Min.x, c.editor.Min.x) << c.screen.x << " " << c.sidebar << " " << c.panel;
        EXPECT_EQ(r.editor_area.Max.x, c.editor.Max.x) << c.screen.x << " " << c.sidebar << " " << c.panel;
        EXPECT_EQ(r.editor_area.Min.y, c.editor.Min.y);
        EXPECT_EQ(r.editor_area.Max.y, c.editor.Max.y);
        EXPECT_EQ(r.tab_row.Max.y, r.editor_area.Min.y);
    }
}

struct FramesFixture : AppFixture {
    const ImRect area{100, 74, 900, 574};
    const ImRect strip{100, 40, 900, 74};
};

TEST_F(FramesFixture, GroupsAtTheTopShareTheStripRowOthersGetTheirOwn) {
    build();
    struct Case {
        float top;
        bool own_strip;
    };
    for (const Case c : {Case{74.0f, false}, Case{74.5f, false}, Case{75.0f, true}, Case{300.0f, true}}) {
        const std::vector<GroupRect> rects = {{7, ImRect(100, c.top, 500, 574)}};
        const std::vector<GroupFrame> f = tab_group_frames(rects, area, false, *app, false, strip);
        ASSERT_EQ(f.size(), 1u);
        if (c.own_strip) {
            EXPECT_EQ(f[0].strip.Min.y, c.top) << c.top;
            EXPECT_EQ(f[0].strip.Max.y, c.top + kTabStripHeight) << c.top;
            EXPECT_EQ(f[0].content.Min.y, c.top + kTabStripHeight) << c.top;
        } else {
            EXPECT_EQ(f[0].strip.Min.y, strip.Min.y) << c.top;
            EXPECT_EQ(f[0].strip.Max.y, strip.Max.y) << c.top;
            EXPECT_EQ(f[0].content.Min.y, c.top) << c.top;
            // The left edge meets the area's: the strip starts where the row does; the right
            // edge is inside the area and stays the group's.
            EXPECT_EQ(f[0].strip.Min.x, strip.Min.x);
            EXPECT_EQ(f[0].strip.Max.x, 500.0f);
        }
        EXPECT_FALSE(f[0].focused);  // group 7 is not the focused group
        EXPECT_EQ(f[0].bar.GetHeight(), 0.0f);
    }
    const std::vector<GroupRect> one = {{7, area}};
    EXPECT_TRUE(tab_group_frames(one, area, true, *app, false, strip)[0].focused);
}

TEST_F(FramesFixture, OnlyAnEditableNoteReservesTheFormattingBar) {
    build();
    ASSERT_TRUE(app->current_note);
    OpenNote& note = app->notes[*app->current_note];
    const GroupId group = focused_group(app->groups).id;
    const std::vector<GroupRect> rects = {{group, area}};
    EXPECT_EQ(tab_group_frames(rects, area, true, *app, true, strip)[0].bar.GetHeight(), kFormattingBarHeight);
    EXPECT_EQ(tab_group_frames(rects, area, true, *app, true, strip)[0].content.Min.y, area.Min.y + kFormattingBarHeight);
    EXPECT_EQ(tab_group_frames(rects, area, true, *app, false, strip)[0].bar.GetHeight(), 0.0f);
    note.read_only = true;
    EXPECT_EQ(tab_group_frames(rects, area, true, *app, true, strip)[0].bar.GetHeight(), 0.0f);
    note.read_only = false;
    focused_group(app->groups).current.reset();
    EXPECT_EQ(tab_group_frames(rects, area, true, *app, true, strip)[0].bar.GetHeight(), 0.0f);
}

TEST_F(AppFixture, TabLabelsNameTheirDocuments) {
    build();
    ASSERT_TRUE(app->current_note);
    const OpenNote& note = app->notes[*app->current_note];
    std::optional<TabLabel> label = tab_label(*app, note.tab_id);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->path, std::filesystem::relative(note.path, vault).string());  // relative to the vault
    EXPECT_EQ(label->icon, Icon(IconKind::File));
    EXPECT_FALSE(label->changed);

    OpenBoard board;
    board.path = vault / "plan.canvas";
    board.tab_id = 900;
    app->boards.push_back(std::move(board));
    label = tab_label(*app, 900);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->title, "plan");
    EXPECT_EQ(label->icon, Icon(IconKind::Canvas));
    EXPECT_FALSE(tab_label(*app, 901));
    EXPECT_FALSE(tab_exists(*app, 901));
}

// ---- the regions in a frame ----

struct RegionsFixture : AppFixture {
    void SetUp() override {
        AppFixture::SetUp();
        build();
        settle();
        run_frame();
    }
    void click(ImVec2 at) {
        WindowFrame frame;
        frame.facts = focused_facts();
        h.click(at, [&] { update(*app, h.gui(), frame); });
    }
    std::vector<TabId>& tabs() { return focused_group(app->groups).tabs; }
};

TEST_F(RegionsFixture, TheWindowShowsTitleBarSidebarTabAndStatus) {
    // The sidebar lists both notes; the open note's tab is in the strip row under the title bar.
    std::optional<ImRect> row = h.painted_rect("Projects");
    ASSERT_TRUE(row) << "the sidebar's folder row was not painted";
    EXPECT_LT(row->Max.x, app->sidebar_width);
    ASSERT_TRUE(app->current_note);
    const std::string title = app->notes[*app->current_note].title;
    // The title is in the tree too: look for it in the tab row.
    bool tab = false;
    for (const PaintedText& t : h.painted_text()) {
        tab = tab || (t.text == title && t.rect.Min.y >= kTitleBarHeight && t.rect.Max.y <= kTitleBarHeight + kTabStripHeight &&
                      t.rect.Min.x >= app->sidebar_width);
    }
    EXPECT_TRUE(tab) << "no tab titled " << title << " in the tab row";
}

TEST_F(RegionsFixture, ClickingASidebarNoteOpensItInATab) {
    std::optional<ImRect> row = h.painted_rect("Welcome");
    ASSERT_TRUE(row) << "the Welcome row was not painted";
    click(row->GetCenter());
    ASSERT_TRUE(app->current_note);
    const OpenNote& note = app->notes[*app->current_note];
    EXPECT_EQ(note.path.filename(), "Welcome.md");
    EXPECT_EQ(note.editor.doc.rope().to_string(), "# Welcome\n\nHello #start\n");
    EXPECT_EQ(focused_group(app->groups).current, note.tab_id);
}

TEST_F(RegionsFixture, TheTitleBarHidesAndShowsTheSidebar) {
    ASSERT_TRUE(app->sidebar_shown);
    const std::optional<ImRect> row = h.painted_rect("Projects");
    ASSERT_TRUE(row);
    click(ImVec2(21, 20));  // the sidebar button at the bar's left end
    EXPECT_FALSE(app->sidebar_shown);
    run_frame();
    const std::optional<ImRect> after = h.painted_rect("Projects");
    EXPECT_FALSE(after && after->Min.x == row->Min.x && after->Min.y == row->Min.y) << "the hidden sidebar was painted";
    click(ImVec2(21, 20));
    EXPECT_TRUE(app->sidebar_shown);
}

// A save that gives a note a tag another note carries moves that tag's number in the sidebar;
// one that takes a tag's last note away takes its chip away.
TEST_F(RegionsFixture, TheSidebarsTagNumbersFollowASave) {
    const auto number_of = [&](std::string_view tag) -> std::optional<std::string> {
        const TagCache& cache = regions_state(*app).sidebar.tag_cache;
        for (std::size_t i = 0; i < cache.tags.size(); ++i)
            if (cache.tags[i].name == tag) return cache.displays.at(i).count;
        return std::nullopt;
    };
    const auto save_plan = [&](std::string_view text) {
        open_document(*app, vault / "Projects" / "Plan.md", true, OpenOptions{}, 1.0);
        const std::optional<std::size_t> at = note_index_of_path(*app, vault / "Projects" / "Plan.md");
        ASSERT_TRUE(at);
        Document& doc = app->notes[*at].editor.doc;
        ASSERT_TRUE(doc.replace_range(CharIdx(0), doc.len_chars(), text).ok());
        ASSERT_EQ(save_document(*app, *at, true, 2.0), std::nullopt);
        run_frame();
        run_frame();
    };
    ASSERT_TRUE(h.painted_rect("#start"));
    EXPECT_EQ(number_of("start"), "1");
    save_plan("# Plan\n\n- [ ] one #work #start\n");
    EXPECT_EQ(number_of("start"), "2");
    EXPECT_EQ(number_of("work"), "1");
    save_plan("# Plan\n\n- [ ] one #start\n");
    EXPECT_EQ(number_of("start"), "2");
    EXPECT_EQ(number_of("work"), std::nullopt);
    EXPECT_FALSE(h.painted_rect("#work"));
    EXPECT_TRUE(h.painted_rect("#start"));
}

// A renamed folder that was open stays open under its old name while the tree shows it, and
// opens under its new name once the vault's rescan shows that, frames later.
TEST_F(RegionsFixture, AnOpenFolderRenamedOpensUnderItsNewNameOnceTheTreeShowsIt) {
    SidebarState& sidebar = regions_state(*app).sidebar;
    const std::filesystem::path from = vault / "Projects", to = vault / "Work";
    sidebar.open_folders.insert(from.string());
    run_frame();
    std::filesystem::rename(from, to);
    follow_rename_in_tree(*app, from, to);
    for (int i = 0; i < 3; ++i) run_frame();
    EXPECT_TRUE(sidebar.open_folders.contains(from.string()));
    EXPECT_EQ(app->sidebar_moves.size(), 1u);
    app->last_scan_at.reset();
    ASSERT_TRUE(spawn_vault_scan(*app));
    settle();
    run_frame();
    EXPECT_TRUE(sidebar.open_folders.contains(to.string()));
    EXPECT_FALSE(sidebar.open_folders.contains(from.string()));
    EXPECT_TRUE(app->sidebar_moves.empty());
}

TEST_F(RegionsFixture, TabActionsActOnTheTabsTheStripShowed) {
    using namespace tab_action;
    open_document(*app, vault / "Welcome.md", true, {}, 1.0);
    open_document(*app, vault / "Projects" / "Plan.md", true, {}, 1.0);
    ASSERT_EQ(tabs().size(), 2u);
    const GroupId group = focused_group(app->groups).id;
    const std::vector<TabId> drawn = tabs();

    // Past the end: nothing.
    run_tab_actions(*app, group, drawn, {Activate{5}, Close{2}, Keep{9}, Menu{3, 0, 0}, Swap{0, 4}}, 2.0);
    EXPECT_EQ(tabs(), drawn);

    run_tab_actions(*app, group, drawn, {Swap{0, 1}}, 2.0);
    EXPECT_EQ(tabs(), (std::vector<TabId>{drawn[1], drawn[0]}));
    run_tab_actions(*app, group, drawn, {Activate{0}}, 2.0);
    EXPECT_EQ(focused_group(app->groups).current, drawn[0]);
    refresh_current_note(*app);
    ASSERT_TRUE(app->current_note);
    EXPECT_EQ(app->notes[*app->current_note].tab_id, drawn[0]);

    // The tab list opens for the group and closes on the second ask.
    run_tab_actions(*app, group, drawn, {ToggleList{10, 20}}, 2.0);
    ASSERT_TRUE(app->tab_list);
    EXPECT_EQ(app->tab_list->group, group);
    run_tab_actions(*app, group, drawn, {AnchorList{30, 20}}, 2.0);
    EXPECT_EQ(app->tab_list->anchor.x, 30.0f);
    run_tab_actions(*app, group, drawn, {ToggleList{30, 20}}, 2.0);
    EXPECT_FALSE(app->tab_list);

    // A tab id that no document has is not received.
    run_tab_actions(*app, group, drawn, {Receive{4242, 0}}, 2.0);
    EXPECT_EQ(tabs().size(), 2u);

    run_tab_actions(*app, group, drawn, {Close{0}}, 2.0);
    EXPECT_EQ(tabs(), (std::vector<TabId>{drawn[1]}));
}

TEST_F(RegionsFixture, KeepMakesAPreviewTabPermanent) {
    testing_app::write_file(vault / "Loose.md", "# Loose\n");
    open_document(*app, vault / "Loose.md", false, {}, 1.0);
    refresh_current_note(*app);
    ASSERT_TRUE(app->current_note);
    OpenNote& note = app->notes[*app->current_note];
    ASSERT_TRUE(note.preview);
    run_tab_actions(*app, focused_group(app->groups).id, tabs(),
                    {tab_action::Keep{static_cast<std::size_t>(std::find(tabs().begin(), tabs().end(), note.tab_id) -
                                                               tabs().begin())}},
                    2.0);
    EXPECT_FALSE(note.preview);
}

TEST_F(RegionsFixture, TheStatusTextShowsForFourSeconds) {
    h.set_time(10.0);
    set_status(*app, "Copied path", 10.0);
    h.set_time(13.9);
    run_frame();
    EXPECT_TRUE(h.painted_rect("Copied path"));
    h.set_time(14.0);
    run_frame();
    EXPECT_FALSE(h.painted_rect("Copied path"));
}

TEST_F(RegionsFixture, TheWordCountFollowsTheNoteInFront) {
    // Two notes opened unedited have the same edit count: the status bar must count each.
    testing_app::write_file(vault / "One.md", "one\n");
    testing_app::write_file(vault / "Five.md", "a b c d e\n");
    open_document(*app, vault / "One.md", true, {}, 1.0);
    run_frame();
    EXPECT_TRUE(h.painted_rect("1 word"));
    open_document(*app, vault / "Five.md", true, {}, 1.0);
    run_frame();
    EXPECT_TRUE(h.painted_rect("5 words"));
    EXPECT_FALSE(h.painted_rect("1 word"));
}

TEST_F(AppFixture, AnEmbeddedNoteShowsItsText) {
    testing_app::write_file(vault / "Inner.md", "# Inner\n\nwords from inside\n");
    testing_app::write_file(vault / "Outer.md", "# Outer\n\n![[Inner]]\n");
    build();
    settle();
    open_document(*app, vault / "Outer.md", true, {}, 1.0);
    run_frame();
    run_frame();
    EXPECT_TRUE(h.painted_rect("words from inside")) << "the embed card shows no text of the note it names";
}

TEST_F(AppFixture, PaletteNotesGoToTheVaultsTopAndNeverLeaveIt) {
    build();
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"Ideas", "Ideas.md"},
        {"Ideas.md", "Ideas.md"},
        {"../Outside", "Outside.md"},  // path characters become spaces or go; the note stays at the top
        {"..", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [name, file] : cases) {
        std::optional<std::filesystem::path> path = palette_note_path(*app, name);
        if (!file) {
            EXPECT_FALSE(path) << name;
            continue;
        }
        ASSERT_TRUE(path) << name;
        EXPECT_EQ(path->parent_path(), vault) << name;
        EXPECT_EQ(path->filename().string().ends_with(".md"), true) << name;
        EXPECT_EQ(path->filename().string().find(".md.md"), std::string::npos) << name;
        if (name == "Ideas" || name == "Ideas.md") {
            EXPECT_EQ(path->filename(), *file);
        }
    }
    app->vault_path.reset();
    EXPECT_FALSE(palette_note_path(*app, "Ideas"));
}

TEST_F(RegionsFixture, CreatingANoteFromThePaletteMakesItOnceThenOpensIt) {
    open_palette(*app);
    run_palette_outcome(*app, PaletteResult(PaletteChoice(palette_choice::CreateNote{"Ideas.md"})), 2.0);
    EXPECT_FALSE(palette_open(*app));
    EXPECT_TRUE(std::filesystem::exists(vault / "Ideas.md"));
    EXPECT_FALSE(std::filesystem::exists(vault / "Ideas.md.md"));
    testing_app::write_file(vault / "Ideas.md", "kept\n");
    run_palette_outcome(*app, PaletteResult(PaletteChoice(palette_choice::CreateNote{"Ideas"})), 3.0);
    EXPECT_EQ(testing_app::read_file(vault / "Ideas.md"), "kept\n");
    refresh_current_note(*app);
    ASSERT_TRUE(app->current_note);
    EXPECT_EQ(app->notes[*app->current_note].path, vault / "Ideas.md");
}

TEST_F(RegionsFixture, TheTitleBarsSearchBoxOpensThePaletteAndClosingGivesTheEditorTheKeys) {
    std::optional<ImRect> search = h.painted_rect("Search notes and commands");
    ASSERT_TRUE(search) << "the title bar's search box was not painted";
    click(search->GetCenter());
    EXPECT_TRUE(palette_open(*app));
    app->focus_editor_request = false;
    run_palette_outcome(*app, PaletteResult(palette_outcome::Close{}), 2.0);
    EXPECT_FALSE(palette_open(*app));
    EXPECT_TRUE(app->focus_editor_request);
}

// Highlighting a theme shows it at once; leaving the picker any way but a choice puts the look
// from before back, however many themes were shown; a choice keeps the one shown.
TEST_F(RegionsFixture, ThemePreviewsGoBackUnlessOneIsChosen) {
    const std::string before = app->theme.name;
    const std::string nord = read_theme_file("nord", std::nullopt).theme.name;
    const std::string paper = read_theme_file("light", std::nullopt).theme.name;
    ASSERT_NE(nord, before);
    auto highlight = [&](const std::string& key) {
        run_palette_outcome(*app, PaletteResult(palette_outcome::Preview{"theme", key}), 2.0);
    };
    const std::vector<PaletteResult> leave = {
        PaletteResult(palette_outcome::Close{}),
        PaletteResult(PaletteChoice(palette_choice::RunCommand{"no_such_command"})),
    };
    for (const PaletteResult& way_out : leave) {
        open_picker(*app, "theme", "Themes", "Pick a theme…", IconKind::Image, {});
        highlight("nord");
        EXPECT_EQ(app->theme.name, nord);
        highlight("light");
        EXPECT_EQ(app->theme.name, paper);
        run_palette_outcome(*app, way_out, 2.0);
        run_frame();
        EXPECT_EQ(app->theme.name, before) << way_out.index();
    }
    // Back to the picker's list of notes: the palette stays open, but no picker shows.
    open_picker(*app, "theme", "Themes", "Pick a theme…", IconKind::Image, {});
    highlight("nord");
    app->palette->picker.reset();
    run_frame();
    EXPECT_EQ(app->theme.name, before);

    open_picker(*app, "theme", "Themes", "Pick a theme…", IconKind::Image, {});
    highlight("nord");
    run_palette_outcome(*app, PaletteResult(PaletteChoice(palette_choice::Picked{"theme", "nord"})), 2.0);
    run_frame();
    run_frame();
    EXPECT_EQ(app->theme.name, nord);
}

TEST_F(RegionsFixture, IconPackPreviewsPutTheIconsBackWhenThePickerIsLeft) {
    app->icon_packs = {IconPackOption{"builtin", "tavrik"}};
    open_picker(*app, "icons", "Icon packs", "Pick an icon pack…", IconKind::Image, {});
    run_palette_outcome(*app, PaletteResult(palette_outcome::Preview{"icons", "no-such-pack"}), 2.0);
    EXPECT_FALSE(regions_state(*app).held_icons) << "a pack that isn't listed shows nothing";
    run_palette_outcome(*app, PaletteResult(palette_outcome::Preview{"icons", "builtin"}), 2.0);
    ASSERT_TRUE(regions_state(*app).held_icons);
    EXPECT_EQ(regions_state(*app).previewed_pack, "builtin");
    // What was held is what comes back, whatever the preview put in.
    regions_state(*app).held_icons->name = "held";
    run_palette_outcome(*app, PaletteResult(palette_outcome::Close{}), 2.0);
    run_frame();
    EXPECT_EQ(app->theme.icons.name, "held");
    EXPECT_FALSE(regions_state(*app).held_icons);
    EXPECT_FALSE(regions_state(*app).previewed_pack);
}

TEST_F(RegionsFixture, SidePanelsShowOneAtATimeAndDropIdsThatAreGone) {
    app->shown_panel = "gone.plugin/panel";
    EXPECT_FALSE(shown_side_panel(*app));
    EXPECT_FALSE(app->shown_panel);

    toggle_plugin_panel(*app, "outline");
    EXPECT_EQ(shown_side_panel(*app), "outline");
    toggle_plugin_panel(*app, "links");
    EXPECT_EQ(shown_side_panel(*app), "links");
    app->focus_editor_request = false;
    toggle_plugin_panel(*app, "links");
    EXPECT_FALSE(shown_side_panel(*app));
    EXPECT_TRUE(app->focus_editor_request);
    toggle_plugin_panel(*app, "no-such-panel");
    EXPECT_FALSE(shown_side_panel(*app));

    toggle_panel_picker(*app, ImRect(700, 8, 726, 32));
    EXPECT_TRUE(regions_state(*app).panel_picker);
    toggle_panel_picker(*app, ImRect(700, 8, 726, 32));
    EXPECT_FALSE(regions_state(*app).panel_picker);
}

TEST_F(RegionsFixture, APanelWithoutANoteSaysSo) {
    EXPECT_EQ(side_panel_empty_text("outline"), "Open a note to see its headings.");
    EXPECT_EQ(side_panel_empty_text("links"), "Open a note to see what links to it, and where it links.");
    EXPECT_EQ(side_panel_empty_text("some.plugin/panel"), "Open a note to see its versions.");
    EXPECT_FALSE(side_panel_empty_text("notices"));
    while (!focused_group(app->groups).tabs.empty()) close_tab(*app, focused_group(app->groups).tabs.front(), 1.0);
    toggle_plugin_panel(*app, "outline");
    run_frame();
    EXPECT_TRUE(h.painted_rect("No note open"));
    EXPECT_TRUE(h.painted_rect("Open a note to see its headings."));
    // The editor area gives the panel its width.
    std::optional<ImRect> title = h.painted_rect("Outline");
    ASSERT_TRUE(title);
    EXPECT_GT(title->Min.x, 800.0f - app->side_panel_width);
}

std::vector<PaintedText> painted_right_of(Harness& h, float x) {
    std::vector<PaintedText> out;
    for (const PaintedText& t : h.painted_text()) {
        if (t.rect.Min.x >= x) out.push_back(t);
    }
    return out;
}

bool painted_in(const std::vector<PaintedText>& texts, std::string_view text) {
    return std::any_of(texts.begin(), texts.end(), [&](const PaintedText& t) { return t.text == text; });
}

TEST_F(RegionsFixture, SidePanelsShowTheNoteInFrontsContents) {
    // A note of its own: the fixture's Plan.md is already open with other text.
    const std::filesystem::path plan = vault / "Projects" / "Goals.md";
    testing_app::write_file(plan, "# Plan\n\n## Goals\n\nsee [[Welcome]]\n");
    open_document(*app, plan, true, OpenOptions{}, 1.0);
    ASSERT_TRUE(app->current_note);
    toggle_plugin_panel(*app, "outline");
    run_frame();
    run_frame();
    const float panel_left = 800.0f - app->side_panel_width;
    EXPECT_TRUE(painted_in(painted_right_of(h, panel_left), "Goals")) << "the outline lists the note's headings";
    EXPECT_FALSE(h.painted_rect("No note open"));

    toggle_plugin_panel(*app, "history");
    run_frame();
    EXPECT_TRUE(painted_in(painted_right_of(h, panel_left), "No versions yet")) << "the history panel lists none kept";
}

TEST_F(RegionsFixture, TheNoticesPanelListsNoticesAndCarriesOutWhatIsAsked) {
    const std::uint64_t first = post_notice(app->notices.sender, Notice::warning("Disk nearly full"));
    (void)post_notice(app->notices.sender, Notice::info("Synced"));
    // Taken in, and their cards off the screen: what is painted comes from the panel.
    age_notices(app->notices, 0.5);
    app->notices.shown.clear();
    // It works with no note open.
    while (!focused_group(app->groups).tabs.empty()) close_tab(*app, focused_group(app->groups).tabs.front(), 1.0);
    toggle_plugin_panel(*app, "notices");
    run_frame();
    const std::vector<PaintedText> panel = painted_right_of(h, 800.0f - app->side_panel_width);
    EXPECT_TRUE(painted_in(panel, "Disk nearly full"));
    EXPECT_TRUE(painted_in(panel, "Synced"));
    EXPECT_EQ(unread_notices(app->notices), 0u) << "what the panel shows counts as seen";

    apply_notices_request(*app, notice_request::Forget{first}, 2.0);
    ASSERT_EQ(app->notices.listed.size(), 1u);
    EXPECT_EQ(app->notices.listed[0].notice.text, "Synced");
    apply_notices_request(*app, notice_request::Run{notice_action::RunCommand{"toggle_notices"}}, 2.0);
    EXPECT_FALSE(shown_side_panel(*app)) << "a notice's command runs as the palette runs it";
    apply_notices_request(*app, notice_request::ClearAll{}, 2.0);
    EXPECT_TRUE(app->notices.listed.empty());
}

TEST_F(RegionsFixture, MutingFromTheNoticesPanelIsWrittenOnlyWithAHome) {
    ASSERT_TRUE(app->config_home);
    const std::filesystem::path file = *app->config_home / kSettingsFileName;
    const auto muted_on_disk = [&] {
        flush_settings_save(*app);
        const std::string text = std::filesystem::exists(file) ? testing_app::read_file(file) : "";
        const std::size_t at = text.find("quiet_notices");
        return at != std::string::npos && text.substr(at, 40).find("true") != std::string::npos;
    };
    apply_notices_request(*app, notice_request::SetMuted{true}, 1.0);
    EXPECT_TRUE(app->notices.muted);
    EXPECT_TRUE(app->settings.quiet_notices);
    EXPECT_TRUE(muted_on_disk());

    app->config_home.reset();
    apply_notices_request(*app, notice_request::SetMuted{false}, 2.0);
    EXPECT_FALSE(app->notices.muted);
    EXPECT_FALSE(app->settings.quiet_notices);
    EXPECT_TRUE(muted_on_disk()) << "without a home the file is left as it was";
}

TEST_F(RegionsFixture, SidebarRenamesStayInTheirFolderAndOpensStayInTheVault) {
    using namespace sidebar_action;
    const std::filesystem::path welcome = vault / "Welcome.md";
    for (const char* bad : {"", "  ", "..", "a|b", "[x]"}) {
        run_sidebar_actions(*app, {Rename{welcome.string(), bad}}, 2.0);
        EXPECT_TRUE(std::filesystem::exists(welcome)) << bad;
    }
    EXPECT_TRUE(app->status.text);
    // A slash is cleaned out of the typed name: the note stays in its folder.
    run_sidebar_actions(*app, {Rename{welcome.string(), "../Hello"}}, 3.0);
    EXPECT_FALSE(std::filesystem::exists(welcome));
    EXPECT_TRUE(std::filesystem::exists(vault / "Hello.md"));
    EXPECT_FALSE(std::filesystem::exists(homes.root / "Hello.md"));

    const std::size_t tabs_before = app->notes.size();
    testing_app::write_file(homes.root / "Outside.md", "not in the vault\n");
    run_sidebar_actions(*app, {Open{(homes.root / "Outside.md").string(), true}}, 4.0);
    EXPECT_EQ(app->notes.size(), tabs_before);
    run_sidebar_actions(*app, {HideSidebar{}}, 4.0);
    EXPECT_FALSE(app->sidebar_shown);
}

// Renames in the file tree as a person makes them: a row clicked, F2 or the row's menu, the
// name typed, Return.
struct TreeRenameFixture : RegionsFixture {
    void SetUp() override {
        for (const char* name : {"Alpha", "Beta", "Cedar"})
            testing_app::write_file(vault / (std::string(name) + ".md"), std::string("text of ") + name + "\n");
        RegionsFixture::SetUp();
    }
    std::optional<ImRect> row(std::string_view label) const {
        for (const PaintedText& t : h.painted_text())
            if (t.text == label && t.rect.Max.x < app->sidebar_width && t.rect.Min.y > kTitleBarHeight) return t.rect;
        return std::nullopt;
    }
    void press(Key key, Modifiers mods = {}) {
        h.key(key, mods);
        run_frame();
        run_frame();
    }
    void secondary_click(ImVec2 at) {
        h.pointer_press(at, PointerButton::Secondary);
        run_frame();
        h.pointer_release(at, PointerButton::Secondary);
        run_frame();
    }
    // Types the name over the one shown and confirms it; false when the field never closed.
    bool type_name(const std::string& name) {
        if (!regions_state(*app).sidebar.rename_target) return false;
        Modifiers ctrl;
        ctrl.ctrl = ctrl.command = true;
        press(Key::A, ctrl);
        h.type(name);
        run_frame();
        run_frame();
        press(Key::Enter);
        for (int i = 0; i < 20 && regions_state(*app).sidebar.rename_target; ++i) run_frame();
        if (regions_state(*app).sidebar.rename_target) return false;
        // The tree shows the new name once the vault is read again, after any reading under way.
        settle();
        app->last_scan_at.reset();
        if (!spawn_vault_scan(*app)) return false;
        settle();
        run_frame();
        return true;
    }
    std::string front_text() const { return app->notes[*app->current_note].editor.doc.rope().to_string(); }
};

// F2 renames the row picked last, also after a rename moved the tree's selection along.
TEST_F(TreeRenameFixture, F2RenamesTheRowClickedLast) {
    struct Step {
        const char* row;
        const char* name;
        const char* renamed;
    };
    const std::vector<Step> steps = {{"Alpha", "Alpha2", "Alpha.md"}, {"Beta", "Zed", "Beta.md"}, {"Alpha2", "Alpha3", "Alpha2.md"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.row);
        const std::optional<ImRect> at = row(s.row);
        ASSERT_TRUE(at);
        click(at->GetCenter());
        ASSERT_TRUE(app->current_note);
        EXPECT_EQ(app->notes[*app->current_note].path, vault / s.renamed);
        press(Key::F2);
        EXPECT_EQ(regions_state(*app).sidebar.rename_target, (vault / s.renamed).string());
        ASSERT_TRUE(type_name(s.name));
        EXPECT_FALSE(std::filesystem::exists(vault / s.renamed));
        EXPECT_TRUE(std::filesystem::exists(vault / (std::string(s.name) + ".md")));
        run_frame();
    }
    EXPECT_EQ(testing_app::read_file(vault / "Zed.md"), "text of Beta\n");
    EXPECT_EQ(testing_app::read_file(vault / "Alpha3.md"), "text of Alpha\n");
    EXPECT_TRUE(std::filesystem::exists(vault / "Cedar.md"));
}

// Rows picked with Shift or Ctrl reach the commands as well: "Delete permanently" asks about
// every one of them; and a command's pick reaches the tree.
TEST_F(TreeRenameFixture, RowsPickedTogetherReachTheCommands) {
    const std::optional<ImRect> alpha = row("Alpha"), cedar = row("Cedar");
    ASSERT_TRUE(alpha && cedar);
    click(alpha->GetCenter());
    Modifiers shift;
    shift.shift = true;
    const ImVec2 at = cedar->GetCenter();
    h.pointer_move(at);
    run_frame();
    h.push(InputEvent::pointer_button({at.x, at.y}, PointerButton::Primary, true, shift));
    run_frame();
    h.push(InputEvent::pointer_button({at.x, at.y}, PointerButton::Primary, false, shift));
    run_frame();
    std::vector<std::filesystem::path> picked = app->sidebar_multi_selection;
    std::sort(picked.begin(), picked.end());
    EXPECT_EQ(picked, (std::vector<std::filesystem::path>{vault / "Alpha.md", vault / "Beta.md", vault / "Cedar.md"}));
    click(alpha->GetCenter());
    EXPECT_TRUE(app->sidebar_multi_selection.empty());

    // A command's pick (show in sidebar, a move) moves the highlight too; F2 pressed while the
    // tree doesn't hold the keys still renames the note in front.
    app->sidebar_selection = vault / "Cedar.md";
    run_frame();
    EXPECT_EQ(regions_state(*app).sidebar.selected, (vault / "Cedar.md").string());
    press(Key::F2);
    EXPECT_EQ(regions_state(*app).sidebar.rename_target, (vault / "Alpha.md").string());
}

// The Return that confirms a rename is the field's: the note in front gets no line from it,
// whether the rename is taken or refused, of a note or a folder, from F2 or the row's menu.
TEST_F(TreeRenameFixture, TheReturnThatEndsARenameLeavesTheNoteInFrontAlone) {
    struct Case {
        const char* label;
        const char* row;
        bool from_menu;
        const char* name;
        std::filesystem::path after;  // what the item is called once the rename is done
    };
    const std::vector<Case> cases = {
        {"note by F2", "Alpha", false, "Alpha2", "Alpha2.md"},
        {"note by its menu", "Beta", true, "Beta2", "Beta2.md"},
        {"refused: the name is taken", "Cedar", false, "Welcome", "Cedar.md"},
        {"folder by F2", "Projects", false, "Work", "Work"},
        {"folder by its menu", "Work", true, "Plans", "Plans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::optional<ImRect> at = row(c.row);
        ASSERT_TRUE(at);
        if (c.from_menu) {
            secondary_click(at->GetCenter());
            const std::optional<ImRect> entry = h.painted_rect("Rename");
            ASSERT_TRUE(entry);
            click(entry->GetCenter());
            run_frame();
        } else {
            click(at->GetCenter());
            press(Key::F2);
        }
        ASSERT_TRUE(app->current_note);
        const std::filesystem::path front = app->notes[*app->current_note].path;
        const std::string before = front_text();
        ASSERT_TRUE(type_name(c.name));
        run_frame();
        EXPECT_TRUE(std::filesystem::exists(vault / c.after));
        ASSERT_TRUE(app->current_note);
        EXPECT_EQ(front_text(), before) << front;
    }
}

// A new folder, from a collapsed folder's menu or the heading's, is named in place: its folder
// opens with the name field on its row, the typed name is taken, and nothing stays modal after.
TEST_F(TreeRenameFixture, ANewFolderIsNamedInPlaceInItsOpenedFolder) {
    struct Case {
        const char* label;
        const char* row;
        const char* entry;
        std::filesystem::path made;
        const char* name;
    };
    const std::vector<Case> cases = {
        {"a folder's menu", "Projects", "New folder here", vault / "Projects/New folder", "Drafts"},
        {"the heading's menu", "NOTES", "New folder", vault / "New folder", "\u00dcn\u00ef code"},
    };
    SidebarState& sidebar = regions_state(*app).sidebar;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::filesystem::path parent = c.made.parent_path();
        if (parent != vault) {
            EXPECT_FALSE(sidebar.open_folders.contains(parent.string()));
        }
        std::optional<ImRect> at = row(c.row);
        if (!at) at = h.painted_rect(c.row);
        ASSERT_TRUE(at);
        secondary_click(at->GetCenter());
        const std::optional<ImRect> entry = h.painted_rect(c.entry);
        ASSERT_TRUE(entry);
        click(entry->GetCenter());
        run_frame();
        EXPECT_TRUE(std::filesystem::is_directory(c.made));
        if (parent != vault) {
            EXPECT_TRUE(sidebar.open_folders.contains(parent.string()));
        }
        EXPECT_EQ(sidebar.rename_target, c.made.string());
        EXPECT_EQ(sidebar.rename_text, "New folder");
        ASSERT_TRUE(type_name(c.name));
        EXPECT_TRUE(std::filesystem::is_directory(parent / c.name));
        EXPECT_FALSE(std::filesystem::exists(c.made));
    }
    // A file dropped on the note in front is taken again.
    ASSERT_TRUE(app->current_note);
    testing_app::write_file(homes.root / "report.pdf", "P");
    h.push(InputEvent::files_dropped({(homes.root / "report.pdf").string()}, {}));
    run_frame();
    EXPECT_TRUE(std::filesystem::exists(vault / "attachments/report.pdf"));
}

std::vector<std::string> labels(const std::vector<TabMenuEntry>& entries) {
    std::vector<std::string> out;
    for (const TabMenuEntry& e : entries) out.push_back(e.label.empty() ? "-" : e.label);
    return out;
}

TEST_F(RegionsFixture, TabMenusOfferWhatTheTabCanDo) {
    ASSERT_TRUE(app->current_note);
    const TabId note = app->notes[*app->current_note].tab_id;
    const std::vector<std::string> note_menu = {
        "Close", "Close others", "Close tabs to the right", "-", "Split right", "Split down", "-",
        "Show the markdown as it's written", "Merge into another note…", "Copy its markdown", "Copy as plain markdown",
        "Export as a web page…", "Export as plain markdown…", "-", "Copy path", "Show in folder"};
    // The only tab of the only group: no "Move to next group".
    EXPECT_EQ(labels(tab_menu_entries(*app, note)), note_menu);
    EXPECT_EQ(tab_menu_entries(*app, note)[0].shortcut, command_shortcut(*app, "close_tab"));
    app->settings.live_preview = false;
    EXPECT_EQ(labels(tab_menu_entries(*app, note))[7], "Show notes as they read");

    // A board: no note block; a file on disk.
    OpenBoard board;
    board.path = vault / "plan.canvas";
    board.tab_id = 900;
    app->boards.push_back(std::move(board));
    EXPECT_EQ(labels(tab_menu_entries(*app, 900)),
              (std::vector<std::string>{"Close", "Close others", "Close tabs to the right", "-", "Split right",
                                        "Split down", "-", "Copy path", "Show in folder"}));
    // A plugin tab that shows no file: closing, splitting and moving only.
    app->plugin_view_tabs.push_back(PluginViewTab{"some.plugin/view", 901});
    EXPECT_EQ(labels(tab_menu_entries(*app, 901)),
              (std::vector<std::string>{"Close", "Close others", "Close tabs to the right", "-", "Split right",
                                        "Split down"}));
    EXPECT_TRUE(tab_menu_entries(*app, 4242).empty());
}

TEST_F(RegionsFixture, PanelButtonMenusFollowThePanelAndTheNotices) {
    EXPECT_EQ(labels(panel_button_menu_entries(*app, "outline", std::nullopt)),
              (std::vector<std::string>{"Open", "Unpin from the tab bar"}));
    EXPECT_EQ(labels(panel_button_menu_entries(*app, "outline", "outline")),
              (std::vector<std::string>{"Hide", "Unpin from the tab bar"}));
    EXPECT_EQ(labels(panel_button_menu_entries(*app, "notices", std::nullopt)),
              (std::vector<std::string>{"Open", "Mute notices", "Unpin from the tab bar"}));
    set_notices_muted(app->notices, true);
    NoticeRecord record;
    app->notices.listed.push_back(record);
    EXPECT_EQ(labels(panel_button_menu_entries(*app, "notices", "notices")),
              (std::vector<std::string>{"Hide", "Unmute notices", "Clear notifications", "Unpin from the tab bar"}));
}

TEST_F(RegionsFixture, TabMenuEntriesActOnTheirOwnTab) {
    using A = TabMenuAction;
    open_document(*app, vault / "Welcome.md", true, {}, 1.0);
    open_document(*app, vault / "Projects" / "Plan.md", true, {}, 1.0);
    ASSERT_EQ(tabs().size(), 2u);
    const std::vector<TabId> both = tabs();
    // "Close tabs to the right" on the last tab closes nothing; on the first it closes the rest.
    run_tab_menu_action(*app, A::CloseRight, both[1], "", 2.0);
    EXPECT_EQ(tabs(), both);
    run_tab_menu_action(*app, A::CloseRight, both[0], "", 2.0);
    EXPECT_EQ(tabs(), (std::vector<TabId>{both[0]}));
    // A tab that is gone by the time its entry is picked changes nothing.
    run_tab_menu_action(*app, A::Close, both[1], "", 2.0);
    EXPECT_EQ(tabs(), (std::vector<TabId>{both[0]}));

    // The only tab cannot be split off; with a second one it can, and it moves back and forth.
    run_tab_menu_action(*app, A::SplitRight, both[0], "", 2.0);
    EXPECT_EQ(app->groups.groups.size(), 1u);
    EXPECT_EQ(app->status.text, "A split needs a note on each side: open another one first");
    testing_app::write_file(vault / "Loose.md", "# Loose\n");
    open_document(*app, vault / "Loose.md", true, {}, 2.0);
    const TabId second = focused_group(app->groups).current.value();
    ASSERT_NE(second, both[0]);
    run_tab_menu_action(*app, A::SplitDown, second, "", 2.0);
    ASSERT_EQ(app->groups.groups.size(), 2u);
    const GroupId before = group_of_tab(app->groups, second).value();
    run_tab_menu_action(*app, A::MoveToNextGroup, both[0], "", 2.0);
    EXPECT_EQ(group_of_tab(app->groups, both[0]), before);

    // Copies go to the clipboard.
    auto clipboard = std::make_shared<MemoryClipboard>();
    app->clipboard = clipboard;
    run_tab_menu_action(*app, A::CopyPath, second, "", 2.0);
    EXPECT_EQ(clipboard->text(), (vault / "Loose.md").string());
    run_tab_menu_action(*app, A::CopyMarkdown, second, "", 2.0);
    EXPECT_EQ(clipboard->text(), "# Loose\n");
}

TEST_F(RegionsFixture, PanelButtonEntriesToggleMuteClearAndUnpin) {
    using A = TabMenuAction;
    run_tab_menu_action(*app, A::TogglePanel, 0, "outline", 1.0);
    EXPECT_EQ(shown_side_panel(*app), "outline");
    run_tab_menu_action(*app, A::TogglePanel, 0, "outline", 1.0);
    EXPECT_FALSE(shown_side_panel(*app));
    run_tab_menu_action(*app, A::MuteNotices, 0, "notices", 1.0);
    EXPECT_TRUE(app->notices.muted);
    EXPECT_TRUE(app->settings.quiet_notices);
    run_tab_menu_action(*app, A::UnmuteNotices, 0, "notices", 1.0);
    EXPECT_FALSE(app->notices.muted);
    app->notices.listed.push_back(NoticeRecord{});
    run_tab_menu_action(*app, A::ClearNotices, 0, "notices", 1.0);
    EXPECT_TRUE(app->notices.listed.empty());
    app->settings.pinned_panels = {"links", "outline"};
    run_tab_menu_action(*app, A::UnpinPanel, 0, "links", 1.0);
    EXPECT_EQ(app->settings.pinned_panels, (std::vector<std::string>{"outline"}));
}

std::vector<std::string> menu_labels(const ContextMenu& menu) {
    std::vector<std::string> out;
    for (const MenuEntry& e : menu.entries) {
        const auto* item = std::get_if<MenuItem>(&e.entry);
        out.push_back(item ? item->label : "-");
    }
    return out;
}

TEST_F(RegionsFixture, ATabsMenuOpensWhereAskedAndItsEntriesActOnThatTab) {
    ASSERT_EQ(tabs().size(), 1u);
    const TabId tab = tabs()[0];
    run_tab_actions(*app, focused_group(app->groups).id, tabs(), {tab_action::Menu{0, 40.0f, 50.0f}}, 3.0);
    ASSERT_TRUE(app->context_menu);
    EXPECT_EQ(app->context_menu->x, 40.0f);
    EXPECT_EQ(app->context_menu->y, 50.0f);
    EXPECT_EQ(app->context_menu->opened_at, 3.0);
    EXPECT_EQ(menu_labels(*app->context_menu), labels(tab_menu_entries(*app, tab)));
    const auto& close = std::get<MenuItem>(app->context_menu->entries.front().entry);
    EXPECT_EQ(close.second, command_shortcut(*app, "close_tab"));
    run_note_action(*app, close.action, 3.0);
    EXPECT_TRUE(tabs().empty());
}

TEST_F(RegionsFixture, PinnedPanelsAreTitleBarButtonsWithTheirOwnMenu) {
    app->settings.pinned_panels = {"outline", "no-such-panel", "links", "outline"};
    ASSERT_EQ(pinned_panel_kinds(*app).size(), 2u);
    EXPECT_EQ(pinned_panel_kinds(*app)[1].id, "links");
    run_title_actions(*app, {title_action::RunTool{1}}, 2.0);
    EXPECT_EQ(shown_side_panel(*app), "links");
    run_title_actions(*app, {title_action::RunTool{7}}, 2.0);  // past the buttons: nothing
    EXPECT_EQ(shown_side_panel(*app), "links");
    run_title_actions(*app, {title_action::ToolMenu{1, 300.0f, 30.0f}}, 2.5);
    ASSERT_TRUE(app->context_menu);
    EXPECT_EQ(menu_labels(*app->context_menu), (std::vector<std::string>{"Hide", "Unpin from the tab bar"}));
    run_note_action(*app, std::get<MenuItem>(app->context_menu->entries[1].entry).action, 2.5);
    EXPECT_EQ(app->settings.pinned_panels, (std::vector<std::string>{"outline", "no-such-panel", "outline"}));
}

// ---- the edges and the status badge ----

struct EdgesFixture : RegionsFixture {
    // Presses at `from`, drags through `to` in steps and lets go there, one frame each.
    void drag(ImVec2 from, ImVec2 to) {
        h.pointer_move(from);
        run_frame();
        h.pointer_press(from);
        run_frame();
        for (int step = 1; step <= 4; ++step) {
            const float f = static_cast<float>(step) / 4.0f;
            h.pointer_move(ImVec2(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f));
            run_frame();
        }
        h.pointer_release(to);
        run_frame();
        run_frame();
    }
    // The application the next start builds from the same homes.
    std::unique_ptr<App> next_start() {
        RunOptions options;
        options.vault = vault;
        return make_app(h.gui(), options);
    }
};

TEST_F(EdgesFixture, DraggingTheSidebarsEdgeResizesItWithinItsBoundsAndTheNextStartKeepsIt) {
    // Taken on the sidebar's side of its edge, over the empty room below the tree.
    const float start = app->sidebar_width;
    drag(ImVec2(start - 2, 300), ImVec2(start + 58, 300));
    EXPECT_NEAR(app->sidebar_width, start + 60, 1.0f);
    drag(ImVec2(app->sidebar_width - 2, 300), ImVec2(790, 300));
    EXPECT_EQ(app->sidebar_width, sidebar_max_width) << "dragged past its widest";
    EXPECT_EQ(next_start()->sidebar_width, sidebar_max_width) << "the width was saved when the drag ended";
    drag(ImVec2(app->sidebar_width - 2, 300), ImVec2(5, 300));
    EXPECT_EQ(app->sidebar_width, sidebar_min_width) << "dragged past its narrowest";
    EXPECT_EQ(next_start()->sidebar_width, sidebar_min_width);
}

TEST_F(EdgesFixture, DraggingTheSidePanelsEdgeResizesItWithinItsBoundsAndTheNextStartKeepsIt) {
    toggle_plugin_panel(*app, "outline");
    run_frame();
    const float edge = 800.0f - app->side_panel_width + 1.0f;
    drag(ImVec2(edge, 300), ImVec2(edge - 40, 300));
    EXPECT_NEAR(app->side_panel_width, 380.0f, 1.0f);
    drag(ImVec2(800.0f - app->side_panel_width + 1.0f, 300), ImVec2(790, 300));
    EXPECT_EQ(app->side_panel_width, side_panel_min_width);
    EXPECT_EQ(next_start()->side_panel_width, side_panel_min_width);
    drag(ImVec2(800.0f - app->side_panel_width + 1.0f, 300), ImVec2(150, 300));
    EXPECT_EQ(app->side_panel_width, side_panel_max_width);
    EXPECT_EQ(next_start()->side_panel_width, side_panel_max_width);
}

TEST_F(EdgesFixture, TheStatusBadgeShowsTheNoteInFrontsState) {
    ASSERT_TRUE(app->current_note);
    OpenNote& note = app->notes[*app->current_note];
    const auto badge = [&](std::string_view label) {
        run_frame();
        const std::optional<ImRect> at = h.painted_rect(label);
        return at && at->Min.y >= 600.0f - kStatusHeight;
    };
    EXPECT_TRUE(badge("Saved"));
    note.editor.doc.insert_text("more ");
    EXPECT_TRUE(badge("Edited"));
    EXPECT_FALSE(badge("Saved"));
    app->writes_in_flight[note.path] = {1, 1};
    EXPECT_TRUE(badge("Saving"));
    app->writes_in_flight.clear();
    note.read_only = true;
    EXPECT_TRUE(badge("Only to read"));
}

// The status bar's save state and the tab's dot read one fact, whatever the tab in front holds.
TEST_F(EdgesFixture, TheStatusBadgeAndTheTabDotAgreeForNotesBoardsAndDrawings) {
    testing_app::write_file(vault / "Plan.canvas", R"({"nodes":[],"edges":[]})");
    testing_app::write_file(vault / "Sketch.excalidraw",
                            R"({"type":"excalidraw","version":2,"elements":[{"type":"rectangle","id":"a","width":10,"height":10}]})");
    struct Case {
        std::string file;
        std::function<void()> edit;
    };
    const std::vector<Case> cases = {
        {"Welcome.md", [&] { app->notes[*app->current_note].editor.doc.insert_text("more "); }},
        {"Plan.canvas", [&] { app->boards.back().editor->add_text_card("A card", BoardPoint{}); }},
        {"Sketch.excalidraw",
         [&] {
             app->drawings.back().editor->select_all();
             app->drawings.back().editor->duplicate_selection();
         }},
    };
    const auto badge = [&](std::string_view label) {
        const std::optional<ImRect> at = h.painted_rect(label);
        return at && at->Min.y >= 600.0f - kStatusHeight;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        open_document(*app, vault / c.file, true, {}, 1.0);
        const std::optional<TabId> front = focused_group(app->groups).current;
        ASSERT_TRUE(front);
        ASSERT_EQ(focused_path(*app), vault / c.file);
        run_frame();
        EXPECT_TRUE(badge("Saved"));
        EXPECT_FALSE(tab_label(*app, *front)->changed);

        c.edit();
        run_frame();
        EXPECT_TRUE(badge("Edited"));
        EXPECT_FALSE(badge("Saved"));
        EXPECT_TRUE(tab_label(*app, *front)->changed);

        EXPECT_TRUE(save_all(*app, 2.0).empty());
        run_frame();
        EXPECT_TRUE(badge("Saved"));
        EXPECT_FALSE(badge("Edited"));
        EXPECT_FALSE(tab_label(*app, *front)->changed);
    }
}

TEST_F(RegionsFixture, CommandsAskedForRunInOrderOnce) {
    ASSERT_FALSE(shown_side_panel(*app));
    app->pending_commands = {"toggle_outline", "toggle_links", "no-such-command"};
    run_pending_commands(*app, 2.0);
    EXPECT_TRUE(app->pending_commands.empty());
    EXPECT_EQ(shown_side_panel(*app), "links") << "the second ran after the first";
    run_pending_commands(*app, 2.0);
    EXPECT_EQ(shown_side_panel(*app), "links") << "nothing runs twice";
}

// The palette's command mode, drawn: the palette never lists itself, and an added command shows
// the chord it comes with.
TEST_F(RegionsFixture, ThePalettesCommandModeLeavesItselfOutAndShowsAddedChords) {
    ExtraCommand hello = extra_command_from_strs("demo/hello", "Demo", "Say hello");
    Modifiers ctrl_alt;
    ctrl_alt.ctrl = true;
    ctrl_alt.alt = true;
    hello.chord = KeyChord{ctrl_alt, Key::H};
    app->registry.commands.push_back(hello);
    const commands::KeyChord ctrl_alt_h{true, true, false, false, false, Key::H};

    auto shows = [&](std::string_view query, std::string_view text) {
        open_palette(*app);
        app->palette->query = std::string(query);
        run_frame();
        run_frame();
        const bool painted = h.painted_rect(text).has_value();
        app->palette.reset();
        return painted;
    };
    EXPECT_TRUE(shows(">quick open", "Quick open")) << "the command list was not drawn";
    EXPECT_FALSE(shows(">command palette", "Command palette"));
    EXPECT_TRUE(shows(">say hello", "Say hello"));
    EXPECT_TRUE(shows(">say hello", "Ctrl+Alt+H"));
    EXPECT_EQ(commands::shortcut_text(ctrl_alt_h), "Ctrl+Alt+H");
}

// Chords are shown as this platform writes them, bound or by default; the settings file keeps
// its own form.
TEST_F(RegionsFixture, ChordsAreShownWithCtrlAsTheKeybindingsPageShowsThem) {
    EXPECT_EQ(command_shortcut(*app, "quick_open"), "Ctrl+P");
    EXPECT_TRUE(h.painted_rect("Ctrl+P")) << "the search box's hint";
    EXPECT_FALSE(h.painted_rect("Cmd+P"));
    app->settings.bindings["quick_open"] = commands::parse_chord("Cmd+Shift+K");
    EXPECT_EQ(command_shortcut(*app, "quick_open"), "Ctrl+Shift+K");
    EXPECT_EQ(commands::chord_text(*app->settings.bindings["quick_open"]), "Cmd+Shift+K");
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

// Return on a Notes query while the vault keeps changing, faster than a large vault's list of
// notes is made again (another program writing to it all the time; here the index changes
// every frame): it opens the note named from the list in hand, rather than waiting for good.
TEST_F(RegionsFixture, ReturnOpensTheNoteNamedWhileTheVaultKeepsChanging) {
    VaultTreeNode many{.name = "Many", .path = vault / "Many", .children = std::vector<VaultTreeNode>{}};
    for (int i = 0; i < 100'000; ++i) {
        const std::string name = "Filler " + std::to_string(i);
        many.children->push_back(VaultTreeNode{.name = name, .path = vault / "Many" / (name + ".md")});
    }
    app->tree.nodes.push_back(std::move(many));
    app->index_generation += 1;
    open_palette(*app);
    app->palette->query = "Welcome";
    const RegionsState& regions = regions_state(*app);
    const auto listed_and_scored = [&] {
        return regions.palette_notes_of == app->index_generation && !app->palette->results.scoring;
    };
    for (int i = 0; i < 5000 && !listed_and_scored(); ++i) run_frame();
    ASSERT_TRUE(listed_and_scored()) << "the notes were never listed and scored";
    ASSERT_GT(regions.palette_notes->size(), 100'000u);

    h.key(Key::Enter);
    for (int i = 0; i < 500 && palette_open(*app); ++i) {
        app->index_generation += 1;
        run_frame();
    }
    ASSERT_FALSE(palette_open(*app)) << "Return still waits";
    ASSERT_TRUE(app->current_note);
    EXPECT_EQ(app->notes[*app->current_note].path.filename(), "Welcome.md");
}

}  // namespace
}  // namespace tavrik
