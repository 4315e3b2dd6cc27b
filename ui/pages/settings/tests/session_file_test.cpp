#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "core/vault/state_writer.h"
#include "fs/disk_fs.h"
#include "shared/config_dir.h"
#include "shared/private_temp_dir.h"
#include "ui/pages/settings/session_file.h"
#include "ui/pages/settings/setting_number.h"
#include "shared/tests/outside_tools.h"
#include "ui/pages/settings/tests/scripted_fs.h"
#include "ui/pages/settings/workspace_file.h"

namespace tavrik {
namespace {

using Path = std::filesystem::path;
using session::chosen_tab;
using session::parse_group_line;
using session::TabGroup;
using session::ViewEntry;
using session::write_group_lines;

TEST(GroupLines, ReadTable) {
    struct Case {
        std::string_view value;
        TabGroup group;
    };
    const std::vector<Case> cases = {
        {"-\ta.md\tb/c.md", {std::nullopt, {Path("a.md"), Path("b/c.md")}}},
        {"1\ta.md", {1, {Path("a.md")}}},
        {"+0\ta.md", {0, {Path("a.md")}}},
        {"x\ta.md\t\tb.md", {std::nullopt, {Path("a.md"), Path("b.md")}}},
        {"2\t", {2, {}}},
        {"-", {std::nullopt, {}}},
        {"0\tview:graph=", {0, {ViewEntry{"graph", ""}}}},
        {"0\tview:graph", {0, {Path("view:graph")}}},
        {"0\tview:x=a\\tb\\nc\\\\d\\q\\", {0, {ViewEntry{"x", "a\tb\nc\\dq\\"}}}},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_group_line(c.value), c.group) << c.value;
    EXPECT_EQ(chosen_tab(parse_group_line("1\ta.md")), std::nullopt);
    EXPECT_EQ(chosen_tab(parse_group_line("0\ta.md")), 0u);
}

TEST(GroupLines, WriteAndRoundTrip) {
    EXPECT_EQ(write_group_lines(TabGroup{std::nullopt, {}}), "-\t");
    EXPECT_EQ(write_group_lines(TabGroup{3, {}}), "3\t");
    TabGroup g{1, {Path("notes/a.md"), ViewEntry{"board", "tab\there \\ back\nslash"}, Path("b.md")}};
    EXPECT_EQ(write_group_lines(g), "1\tnotes/a.md\tview:board=tab\\there \\\\ back\\nslash\tb.md");
    EXPECT_EQ(parse_group_line(write_group_lines(g)), g);
    EXPECT_EQ(parse_group_line(write_group_lines(TabGroup{std::nullopt, {}})), (TabGroup{std::nullopt, {}}));
}

TEST(SessionText, ReadTable) {
    AppSession s = parse_session(
        "vault\t/home/a/Notes\nvault\t/home/a/Other\ntab\t/x.md\ntab\t/y.md\ngroup\t0\t/x.md\nlayout\tsplit\tright\n"
        "focus\t+1\nactive\tnope\nsidebar_width\t 250\npanel_width\t300.5\nsidebar_visible\tyes\n"
        "sidebar_collapsed\tA\nsidebar_collapsed\tB\nwindow\t1000\t700\t-\t-\ttrue\nrecent_vault\t/r1\n"
        "recent_vault\t/r2\nunknown\tz\nno tab here\n");
    EXPECT_EQ(s.vault, Path("/home/a/Other"));
    EXPECT_EQ(s.tabs, (std::vector<Path>{"/x.md", "/y.md"}));
    ASSERT_EQ(s.groups.size(), 1u);
    EXPECT_EQ(s.layout, "split\tright");
    EXPECT_EQ(s.focus, 1u);
    EXPECT_EQ(s.active, std::nullopt);
    EXPECT_EQ(s.sidebar_width, std::nullopt);
    EXPECT_EQ(s.panel_width, 300.5f);
    EXPECT_EQ(s.sidebar_visible, std::nullopt);
    EXPECT_EQ(s.sidebar_collapsed, (std::vector<std::string>{"A", "B"}));
    ASSERT_TRUE(s.window);
    EXPECT_EQ(s.window->width, 1000.0f);
    EXPECT_FALSE(s.window->position_read);
    EXPECT_TRUE(s.window->maximised);
    EXPECT_EQ(s.recent_vaults, (std::vector<Path>{"/r1", "/r2"}));

    EXPECT_EQ(parse_session("window\t1\t2\t3\tfalse\n").window, std::nullopt);
    EXPECT_EQ(parse_session("window\tw\t2\t3\t4\tfalse\n").window, std::nullopt);
    SessionWindow placed = *parse_session("window\t1\t2\t3\t4\tTRUE\n").window;
    EXPECT_TRUE(placed.position_read);
    EXPECT_FALSE(placed.maximised);
    EXPECT_EQ(parse_session("sidebar_visible\tfalse\n").sidebar_visible, false);
    // Carriage returns at a line's or an entry's end are dropped, so written text reads back the same.
    EXPECT_EQ(parse_session("vault\t/v\r\r\n").vault, Path("/v"));
    EXPECT_EQ(parse_session("group\t-\ta.md\r\t\n").groups[0], (TabGroup{std::nullopt, {Path("a.md")}}));
}

// Numbers no screen allows: none for what isn't finite, cut to the largest side otherwise.
TEST(SessionText, NumbersAreFiniteAndClamped) {
    struct Case {
        const char* text;
        std::optional<float> sidebar, panel;
    } cases[] = {
        {"sidebar_width\tnan\npanel_width\t-nan\n", std::nullopt, std::nullopt},
        {"sidebar_width\tinf\npanel_width\t-inf\n", std::nullopt, std::nullopt},
        {"sidebar_width\t1e39\npanel_width\t-5\n", std::nullopt, 0.0f},
        {"sidebar_width\t99999999\npanel_width\t300\n", kLargestWindowSide, 300.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        AppSession s = parse_session(c.text);
        EXPECT_EQ(s.sidebar_width, c.sidebar);
        EXPECT_EQ(s.panel_width, c.panel);
    }
    EXPECT_EQ(parse_session("window\tnan\t700\t-\t-\tfalse\n").window, std::nullopt);
    EXPECT_EQ(parse_session("window\t800\tinf\t-\t-\tfalse\n").window, std::nullopt);
    SessionWindow absurd = *parse_session("window\t520\t57600000\t-1e30\tnan\tfalse\n").window;
    EXPECT_EQ(absurd.width, 520.0f);
    EXPECT_EQ(absurd.height, kLargestWindowSide);
    EXPECT_FALSE(absurd.position_read);
    SessionWindow far = *parse_session("window\t0\t600\t-1e30\t1e30\tfalse\n").window;
    EXPECT_EQ(far.width, 1.0f);
    EXPECT_EQ(far.x, -kLargestWindowSide);
    EXPECT_EQ(far.y, kLargestWindowSide);
}

TEST(SessionText, WriteOrderAndRoundTrip) {
    AppSession s;
    s.vault = "/v";
    s.tabs = {"/v/a.md"};
    s.groups = {TabGroup{0, {Path("/v/a.md")}}};
    s.layout = "L";
    s.focus = 0;
    s.active = 2;
    s.sidebar_width = 260;
    s.sidebar_visible = false;
    s.panel_width = 340.25f;
    s.shown_panel = "history";
    s.sidebar_collapsed = {"Daily"};
    s.window = SessionWindow{1180, 760, -10.5f, 20, false, true};
    s.recent_vaults = {"/v", "/w"};
    const std::string text = session_text(s);
    EXPECT_EQ(text,
              "vault\t/v\ntab\t/v/a.md\ngroup\t0\t/v/a.md\nlayout\tL\nfocus\t0\nactive\t2\nsidebar_width\t260\n"
              "sidebar_visible\tfalse\npanel_width\t340.25\nshown_panel\thistory\nsidebar_collapsed\tDaily\n"
              "window\t1180\t760\t-10.5\t20\tfalse\nrecent_vault\t/v\nrecent_vault\t/w\n");
    EXPECT_EQ(parse_session(text), s);
    s.window->position_read = false;
    s.window->x = s.window->y = 0;
    EXPECT_NE(session_text(s).find("window\t1180\t760\t-\t-\tfalse\n"), std::string::npos);
    EXPECT_EQ(session_text(AppSession{}), "");
}

// The side panel shown: kept by its id; an empty or line-breaking id is no panel, and a file
// without the line (as older builds wrote it) opens with the panel closed.
TEST(SessionText, ShownPanel) {
    struct Case {
        std::optional<std::string> panel;
        std::string line;
    } cases[] = {
        {"history", "shown_panel\thistory\n"},
        {"my.plugin.panel", "shown_panel\tmy.plugin.panel\n"},
        {"", ""},
        {"two\nlines", ""},
        {std::nullopt, ""},
    };
    for (const Case& c : cases) {
        AppSession s;
        s.shown_panel = c.panel;
        EXPECT_EQ(session_text(s), c.line) << c.panel.value_or("(none)");
    }
    EXPECT_EQ(parse_session("shown_panel\t\n").shown_panel, std::nullopt);
    EXPECT_EQ(parse_session("shown_panel\tlinks\r\n").shown_panel, "links");
    EXPECT_EQ(parse_session("vault\t/v\nsidebar_visible\ttrue\n").shown_panel, std::nullopt);
}

TEST(SessionText, OutsideTabs) {
    const OutsideTab far{"/home/me/far away.md", 1, 2, true, 20, 3.5f, 410, 400};
    AppSession s;
    s.outside_tabs = {far, OutsideTab{"/tmp/b.md", 0, 0, false, 0, 0.0f, 0, 0}};
    EXPECT_EQ(session_text(s), "outside_tab\t1\t2\t1\t20\t3.5\t410\t400\t/home/me/far away.md\n"
                               "outside_tab\t0\t0\t0\t0\t0\t0\t0\t/tmp/b.md\n");
    EXPECT_EQ(parse_session(session_text(s)).outside_tabs, s.outside_tabs);
    // Lines that don't read are left out; the others stay.
    struct Case {
        std::string line;
        bool kept;
    } cases[] = {
        {"outside_tab\t1\t2\t1\t20\t3.5\t410\t400\t/home/me/far away.md\r", true},
        {"outside_tab\t1\t2\t1\t20\t3.5\t410\t400\trelative.md", false},
        {"outside_tab\t1\t2\tyes\t20\t3.5\t410\t400\t/a.md", false},
        {"outside_tab\t1\t2\t1\t20\tnan\t410\t400\t/a.md", false},
        {"outside_tab\t1\t2\t1\t20\t3.5\t410\t/a.md", false},
        {"outside_tab\tx\t2\t1\t20\t3.5\t410\t400\t/a.md", false},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_session(c.line + "\n").outside_tabs.size(), c.kept ? 1u : 0u) << c.line;
    AppSession broken;
    broken.outside_tabs = {OutsideTab{"/two\nlines.md"}, OutsideTab{"rel.md"}};
    EXPECT_EQ(session_text(broken), "");
}

TEST(SessionFile, WrittenThroughTheWriterAndReadBack) {
    auto home = std::make_shared<ScriptedFs>();
    AppSession s;
    s.vault = "/v";
    write_session_to(home, s);
    SessionRead read = read_session_from(*home, std::chrono::system_clock::now());
    EXPECT_EQ(read.session, s);
    EXPECT_FALSE(read.notice);
}

TEST(SessionFile, DamagedFileIsMovedAside) {
    auto home = std::make_shared<ScriptedFs>();
    ASSERT_TRUE(home->write("session", "vault\t\xff\n").ok());
    SessionRead read = read_session_from(*home, std::chrono::system_clock::now());
    EXPECT_EQ(read.session, AppSession{});
    ASSERT_TRUE(read.notice);
    EXPECT_FALSE(home->exists("session"));
    EXPECT_FALSE(session_write_refused().load());
}

TEST(ConfigDir, HomesByEnvironment) {
    struct Saved {
        std::string name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"APPDATA", "XDG_CONFIG_HOME", "HOME"}) {
        const char* v = std::getenv(name);
        saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }
    forget_multi_name_for_tests();
    ::setenv("HOME", "/home/u", 1);
    ::unsetenv("APPDATA");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(config_dir(), Path("/home/u/.config/tavrik"));
    ::setenv("XDG_CONFIG_HOME", "relative/conf", 1);
    EXPECT_EQ(config_dir(), Path("/home/u/.config/tavrik"));
    ::setenv("XDG_CONFIG_HOME", "/xdg", 1);
    EXPECT_EQ(config_dir(), Path("/xdg/tavrik"));
    ::setenv("APPDATA", "/appdata", 1);
    EXPECT_EQ(config_dir(), Path("/appdata/tavrik"));
    EXPECT_TRUE(set_multi_name("work"));
    EXPECT_EQ(config_dir(), Path("/appdata/tavrik-work"));
    EXPECT_FALSE(set_multi_name("other"));
    forget_multi_name_for_tests();
    EXPECT_EQ(default_vault_dir(), Path("/home/u/Notes"));
    for (const Saved& s : saved) {
        if (s.value) {
            ::setenv(s.name.c_str(), s.value->c_str(), 1);
        } else {
            ::unsetenv(s.name.c_str());
        }
    }
}

TEST(WorkspaceText, RelativePathsAndDroppedTabs) {
    Workspace w;
    w.groups = {TabGroup{2, {Path("/v/a.md"), Path("/elsewhere/b.md"), ViewEntry{"graph", "s"}, Path("/v/d/e.md")}}};
    w.layout = "rows";
    w.focus = 0;
    const std::string text = workspace_text(w, "/v");
    EXPECT_EQ(text, std::string(kWorkspaceFirstLine) + "\ngroup\t1\ta.md\tview:graph=s\td/e.md\nlayout\trows\nfocus\t0\n");
    Workspace back = parse_workspace(text, "/v");
    EXPECT_EQ(back.groups[0], (TabGroup{1, {Path("/v/a.md"), ViewEntry{"graph", "s"}, Path("/v/d/e.md")}}));
    EXPECT_EQ(back.layout, "rows");
    EXPECT_EQ(back.focus, 0u);
}

// Scroll lines: written relative to the vault after the tabs, the top of a note left out; read
// back only when both numbers read and the path stays inside the vault. Builds that know no
// scroll line read the same tabs from the file.
TEST(WorkspaceText, ScrollPositions) {
    Workspace w;
    w.groups = {TabGroup{0, {Path("/v/a.md"), Path("/v/d/e f.md")}}};
    w.scrolls = {{Path("/v/a.md"), 42, 17.5f, {400, 410}}, {Path("/v/d/e f.md"), 0, 3.0f}, {Path("/v/top.md"), 0, 0.0f},
                 {Path("/v/c.md"), 0, 0.0f, {9, 9}}, {Path("/elsewhere/b.md"), 5, 1.0f, {1, 1}}};
    const std::string text = workspace_text(w, "/v");
    EXPECT_EQ(text, std::string(kWorkspaceFirstLine) +
                        "\ngroup\t0\ta.md\td/e f.md\nscroll\t42\t17.5\ta.md\ncaret\t400\t410\ta.md\n"
                        "scroll\t0\t3\td/e f.md\ncaret\t9\t9\tc.md\n");
    Workspace back = parse_workspace(text, "/v");
    EXPECT_EQ(back.scrolls, (std::vector<NoteScroll>{{Path("/v/a.md"), 42, 17.5f, {400, 410}},
                                                     {Path("/v/d/e f.md"), 0, 3.0f},
                                                     {Path("/v/c.md"), 0, 0.0f, {9, 9}}}));

    struct Case {
        std::string_view line;
        std::optional<NoteScroll> scroll;
    };
    const std::vector<Case> cases = {
        {"scroll\t+7\t0.25\tn.md", NoteScroll{Path("/v/n.md"), 7, 0.25f}},
        {"scroll\t7\t1e30\tn.md", NoteScroll{Path("/v/n.md"), 7, kLargestScrollOffset}},
        {"scroll\t7\t-4\tn.md", NoteScroll{Path("/v/n.md"), 7, 0.0f}},
        {"scroll\t7\tnan\tn.md", std::nullopt},
        {"scroll\t-1\t0\tn.md", std::nullopt},
        {"scroll\tx\t0\tn.md", std::nullopt},
        {"scroll\t7\t0\t../n.md", std::nullopt},
        {"scroll\t7\t0\t/abs/n.md", std::nullopt},
        {"scroll\t7\t0\t", std::nullopt},
        {"scroll\t7\tn.md", std::nullopt},
        {"caret\t12\t30\tn.md", NoteScroll{Path("/v/n.md"), 0, 0.0f, {12, 30}}},
        {"caret\t-1\t3\tn.md", std::nullopt},
        {"caret\t1\t3\t../n.md", std::nullopt},
        {"caret\t1\tn.md", std::nullopt},
        // A note's scroll and caret lines meet in one entry, whichever comes first.
        {"caret\t5\t5\tn.md\nscroll\t7\t0.25\tn.md", NoteScroll{Path("/v/n.md"), 7, 0.25f, {5, 5}}},
    };
    for (const Case& c : cases) {
        Workspace read = parse_workspace(std::string(c.line) + "\n", "/v");
        EXPECT_EQ(read.scrolls, c.scroll ? std::vector<NoteScroll>{*c.scroll} : std::vector<NoteScroll>{}) << c.line;
        EXPECT_TRUE(read.groups.empty()) << c.line;
    }
}

TEST(WorkspaceText, TabEntriesKeepOnlyWhatLiesInsideTheVault) {
    struct Case {
        const char* name;
        TabGroup group, entries;
    };
    const std::vector<Case> cases = {
        {"a sibling folder sharing the name's start is outside",
         {0, {Path("/v2/a.md"), Path("/v/b.md")}}, {std::nullopt, {Path("b.md")}}},
        {"the current tab follows its place", {2, {Path("/x.md"), Path("/v/a.md"), Path("/v/b/c.md")}},
         {1, {Path("a.md"), Path("b/c.md")}}},
        {"the vault folder itself is no tab", {std::nullopt, {Path("/v"), Path("/v/")}}, {std::nullopt, {}}},
        {"views are copied", {0, {ViewEntry{"graph", "around:2"}}}, {0, {ViewEntry{"graph", "around:2"}}}},
    };
    for (const Case& c : cases) EXPECT_EQ(workspace_tab_entries(c.group, "/v"), c.entries) << c.name;
}

TEST(WorkspaceText, TabsOutsideTheVaultAreDroppedWhenRead) {
    struct Case {
        std::string_view line;
        TabGroup group;
    };
    const std::vector<Case> cases = {
        {"group\t1\tok.md\t../up.md\tC:/drive.md", {std::nullopt, {Path("/v/ok.md")}}},
        {"group\t0\tok.md\t../up.md", {0, {Path("/v/ok.md")}}},
        {"group\t2\t/abs.md\tok.md\tnext.md", {1, {Path("/v/ok.md"), Path("/v/next.md")}}},
        {"group\t0\ta/./b.md\tview:v=s", {std::nullopt, {ViewEntry{"v", "s"}}}},
        {"group\t5\ta.md", {std::nullopt, {Path("/v/a.md")}}},
        {"group\t2\ta.md\t../x.md\ta.md", {1, {Path("/v/a.md"), Path("/v/a.md")}}},
        {"group\t0\tbad\x01.md\tok.md", {std::nullopt, {Path("/v/ok.md")}}},
    };
    for (const Case& c : cases) {
        Workspace w = parse_workspace(std::string(c.line) + "\n", "/v");
        ASSERT_EQ(w.groups.size(), 1u) << c.line;
        EXPECT_EQ(w.groups[0], c.group) << c.line;
    }
}

TEST(WorkspaceFile, SameWorkspaceIsWrittenOnceAndTheIgnoreFileComesBack) {
    auto vault = std::make_shared<ScriptedFs>("/v");
    Workspace w;
    w.groups = {TabGroup{0, {Path("/v/a.md")}}};
    write_workspace_file(vault, w);
    ASSERT_TRUE(wait_for_state_writes());
    EXPECT_EQ(vault->write_count, 2);
    EXPECT_EQ(*vault->read(kWorkspaceIgnorePath), kWorkspaceIgnoreText);
    EXPECT_EQ(std::string(kWorkspaceIgnoreText).size(), 86u);
    write_workspace_file(vault, w);
    ASSERT_TRUE(wait_for_state_writes());
    EXPECT_EQ(vault->write_count, 2);

    ASSERT_TRUE(vault->remove(kWorkspaceIgnorePath).ok());
    write_workspace_file(vault, w);
    ASSERT_TRUE(wait_for_state_writes());
    EXPECT_FALSE(vault->exists(kWorkspaceIgnorePath));
    w.focus = 0;
    write_workspace_file(vault, w);
    ASSERT_TRUE(wait_for_state_writes());
    EXPECT_TRUE(vault->exists(kWorkspaceIgnorePath));
    EXPECT_EQ(read_workspace_file(*vault), parse_workspace(*vault->read(kWorkspacePath), "/v"));
    EXPECT_EQ(read_workspace_file(*vault)->groups, w.groups);
}

// git itself agrees that the ignore file keeps the workspace out.
TEST(WorkspaceFile, GitIgnoresTheWorkspace) {
    if (std::system("git --version >/dev/null 2>&1") != 0) TAVRIK_MISSING_TOOL("git is not installed");
    Path dir = private_temp_dir("workspace-git").value();
    auto vault = std::make_shared<DiskFs>(dir);
    write_workspace_file(vault, Workspace{{TabGroup{0, {dir / "a.md"}}}, std::nullopt, std::nullopt});
    ASSERT_TRUE(wait_for_state_writes());
    const std::string in = "cd '" + dir.string() + "' && git init -q . && ";
    EXPECT_EQ(std::system((in + "git check-ignore -q .tavrik/workspace").c_str()), 0);
    EXPECT_NE(std::system((in + "git check-ignore -q .tavrik/.gitignore").c_str()), 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tavrik
