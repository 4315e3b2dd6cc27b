#include "ui/pages/plugins/plugins_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "plugin/grants.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/pages/plugins/plugin_controls.h"
#include "ui/pages/plugins/plugin_permissions_view.h"
#include "ui/pages/plugins/plugin_provenance_view.h"
#include "ui/pages/settings/settings.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {
namespace {

PluginManifest manifest(std::string id, std::string name) {
    PluginManifest m;
    m.id = std::move(id);
    m.name = std::move(name);
    m.version = *parse_version("1.2.0");
    m.author = "Ann";
    m.description = "Keeps tasks";
    return m;
}

InstalledPlugin installed(PluginOrProblems loaded, std::string key) {
    InstalledPlugin p;
    p.path = std::filesystem::path("/config/plugins") / key;
    p.loaded = std::move(loaded);
    return p;
}

SitePattern site(std::string text, std::string host) { return SitePattern{std::move(text), std::move(host), {}, false}; }

class PluginsPageTest : public ::testing::Test {
protected:
    PluginsPageTest() {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        h.gui().log_painted_text = true;
    }
    void frame(const std::function<void(PageContext&)>& body) {
        h.frame([&] {
            PageContext context{settings, actions, theme, face};
            context.plugin_facts = &facts;
            body(context);
            if (context.open_path) open_path = context.open_path;
        });
    }
    void frame(PluginsPage& page) {
        frame([&](PageContext& c) { page.ui(c); });
    }
    bool shown(std::string_view text) const { return h.painted_rect(text).has_value(); }

    Harness h{HarnessOptions{.screen_size = {1000, 2400}}};
    Settings settings = default_settings();
    std::vector<SettingsAction> actions;
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    PluginFacts facts;
    std::optional<std::string> open_path;
};

TEST(PluginTexts, SiteDescriptions) {
    const std::vector<SiteEntry> got =
        site_descriptions({"api.example.com", "*.example.com:8443", "localhost:3000", "*.printer.local", "10.0.0.7"});
    const std::vector<SiteEntry> want = {
        {"api.example.com", std::nullopt, false},
        {"*.example.com:8443", "Any site under example.com, like www.example.com, but not example.com", false},
        {"localhost:3000", "On this computer or your local network", true},
        {"*.printer.local", "On this computer or your local network", true},
        {"10.0.0.7", "On this computer or your local network", true},
    };
    EXPECT_EQ(got, want);
}

TEST(PluginTexts, SiteUsesAndByteCounts) {
    const std::uint64_t now = 1'700'000'000;
    EXPECT_EQ(site_use_text(std::nullopt, now), "not reached yet");
    EXPECT_EQ(site_use_text(SiteUse{1, now, false}, now), "once, just now");
    EXPECT_EQ(site_use_text(SiteUse{1, now, true}, now), "once, failed just now");
    EXPECT_EQ(site_use_text(SiteUse{5, now, true}, now), "5 times, the last failed just now");
    EXPECT_EQ(site_use_text(SiteUse{5, now, false}, now), "5 times, just now");
    const std::pair<std::uint64_t, const char*> bytes[] = {
        {0, "0 B"}, {999, "999 B"}, {1000, "1.0 kB"}, {1500, "1.5 kB"}, {2'500'000, "2.5 MB"}};
    for (const auto& [n, text] : bytes) EXPECT_EQ(byte_count_text(n), text) << n;
}

TEST(PluginTexts, LooksSummaryVolumeAndSigners) {
    PluginManifest m = manifest("a.b", "A");
    m.contributes.themes = {"dark.toml"};
    m.icons = {IconSpec{"x", {}, true}, IconSpec{"y", {}, true}};
    SyntaxSpec one, two;
    one.name = "wiki";
    two.name = "mark";
    m.syntax = {one, two};
    EXPECT_EQ(looks_summary(m), (std::vector<std::string>{"a theme", "2 icons", "syntax (wiki, mark)"}));
    m = manifest("a.b", "A");
    m.contributes.icons = "icons";
    m.colors.resize(1);
    m.languages.resize(1);
    m.languages[0].names = {"zig"};
    EXPECT_EQ(looks_summary(m), (std::vector<std::string>{"an icon pack", "a color", "languages (zig)"}));

    EXPECT_EQ(volume_text(0.75f), "75%");
    EXPECT_EQ(volume_text(0.125f), "13%") << "halves away from zero";
    EXPECT_EQ(volume_text(0.0f), "0%");

    Grants grants;
    EXPECT_EQ(signers_sentence(grants, "a.b"), "Its updates have to be signed by this key, or one it hands over to");
    grants.signers["a.b"] = OneKey{"k1"};
    EXPECT_EQ(signers_sentence(grants, "a.b"), "Its updates have to be signed by this key, or one it hands over to");
    grants.signers["a.b"] = KeyList{{"k1", "k2", "k3"}};
    EXPECT_EQ(signers_sentence(grants, "a.b"), "Its updates can be signed by any of its 3 keys");
}

TEST_F(PluginsPageTest, EmptyListSaysNoneYet) {
    PluginsPage page;
    frame(page);
    EXPECT_TRUE(shown("INSTALLED (0)"));
    EXPECT_TRUE(shown("None yet. \u201cInstall a plugin\u201d above takes a .tavrik-plugin package; \u201ctavrik plugin new\u201d on the command line starts one of your own."));
    EXPECT_TRUE(shown("Sounds from plugins"));
    EXPECT_TRUE(shown("75%") || shown("100%"));
    settings.play_sounds = false;
    frame(page);
    EXPECT_FALSE(shown("Volume")) << "the volume row shows only while sounds are on";
    EXPECT_TRUE(actions.empty());
}

TEST_F(PluginsPageTest, ListRowsAndTheGuardedVaultPrefix) {
    PluginManifest reader = manifest("org.tasks", "Tasks");
    reader.main = "main.js";
    reader.permissions.insert(Permission::NotesRead);
    PluginManifest netter = manifest("org.net", "Fetcher");
    netter.main = "main.js";
    netter.permissions.insert(Permission::Net);
    netter.permissions.insert(Permission::Ui);
    PluginManifest looks = manifest("org.looks", "Looks");
    looks.permissions.insert(Permission::NotesRead);  // runs nothing: never held off
    facts.installed = {installed(reader, "org.tasks"), installed(netter, "org.net"), installed(looks, "org.looks"),
                       installed(std::vector<std::string>{"plugin.toml: no id"}, "broken")};
    facts.vault_guarded = true;
    facts.vault_id = "v1";
    PluginsPage page;
    frame(page);
    EXPECT_TRUE(shown("INSTALLED (4)"));
    EXPECT_TRUE(shown("Held off this vault's notes \u00b7 Keeps tasks"));
    EXPECT_EQ(std::count_if(h.painted_text().begin(), h.painted_text().end(),
                            [](const PaintedText& p) { return p.text.starts_with("Held off"); }),
              1);
    EXPECT_TRUE(shown("It can't load. Open it to see what's wrong."));
    EXPECT_TRUE(shown("Review")) << "a plugin without a grant asks to be reviewed";
    EXPECT_TRUE(shown("Runs nothing"));

    facts.vault_admits_all = true;
    frame(page);
    EXPECT_FALSE(shown("Held off this vault's notes \u00b7 Keeps tasks"));
    EXPECT_TRUE(shown("Keeps tasks"));

    set_vault_plugin(facts.vaults, "v1", "org.tasks", true);
    facts.vault_admits_all = false;
    frame(page);
    EXPECT_FALSE(shown("Held off this vault's notes \u00b7 Keeps tasks"));
}

TEST_F(PluginsPageTest, PluginViewShowsPermissionsRisksAndTheVaultSwitch) {
    PluginManifest m = manifest("org.tasks", "Tasks");
    m.main = "main.js";
    m.license = "MIT";
    m.permissions.insert(Permission::NotesRead);
    m.permissions.insert(Permission::Net);
    m.sites = {site("api.example.com", "api.example.com")};
    facts.installed = {installed(m, "org.tasks")};
    facts.vault_guarded = true;
    facts.vault_id = "v1";
    facts.developer_view = true;
    PluginsPage page;
    page.open_sub("org.tasks");
    frame(page);
    EXPECT_EQ(page.sub_title(), "Tasks");
    EXPECT_TRUE(shown("WHAT IT ASKS TO DO"));
    EXPECT_TRUE(shown(describe_permission(m, Permission::NotesRead)));
    EXPECT_TRUE(shown("Connect only to the sites below"));
    EXPECT_TRUE(shown("SITES THIS SESSION"));
    EXPECT_TRUE(shown("not reached yet"));
    EXPECT_TRUE(shown("It can read what's yours and send it to the sites it names."));
    EXPECT_TRUE(shown("Allowed in this vault"));
    EXPECT_TRUE(shown("It runs here, and this vault keeps its notes from it. Allow it to let it read and write them."));
    EXPECT_TRUE(shown("Unsigned"));
    EXPECT_TRUE(shown("Version 1.2.0"));
    EXPECT_TRUE(shown("Not signed, so nothing says who made it"));
    EXPECT_TRUE(shown("License"));
    EXPECT_TRUE(shown("MIT"));
    EXPECT_TRUE(shown("ITS SCRIPT'S TIME"));
    EXPECT_TRUE(shown("Its script isn't running"));
    EXPECT_TRUE(shown("Nothing yet"));
    EXPECT_TRUE(shown("Remove\u2026"));
    EXPECT_FALSE(shown("Settings")) << "no settings declared";

    grant_plugin(facts.grants, m);
    set_plugin_enabled(facts.grants, "org.tasks", true);
    set_vault_plugin(facts.vaults, "v1", "org.tasks", true);
    facts.developer_view = false;
    frame(page);
    EXPECT_TRUE(shown("WHAT IT MAY DO"));
    EXPECT_FALSE(shown("Review"));
    EXPECT_TRUE(shown("It may read and write the notes in the vault that is open."));
    EXPECT_FALSE(shown("ITS SCRIPT'S TIME"));

    facts.installed.clear();
    frame(page);
    EXPECT_EQ(page.sub_title(), std::nullopt) << "a plugin that went away returns the page to the list";
    EXPECT_TRUE(shown("None yet. \u201cInstall a plugin\u201d above takes a .tavrik-plugin package; \u201ctavrik plugin new\u201d on the command line starts one of your own."));
}

TEST_F(PluginsPageTest, AStoppedPluginSaysWhyAndStartsAgainWithoutAskingAgain) {
    PluginManifest m = manifest("org.loop", "Loop");
    m.main = "main.rn";
    facts.installed = {installed(m, "org.loop")};
    grant_plugin(facts.grants, m);
    set_plugin_enabled(facts.grants, "org.loop", true);
    facts.stopped["org.loop"] = "it failed 3 times in a minute";
    PluginsPage page;
    page.open_sub("org.loop");
    frame(page);
    EXPECT_TRUE(shown("Stopped: it failed 3 times in a minute. Start it again when it's fixed, or turn it off."));
    const std::optional<ImRect> again = h.painted_rect("Start again");
    ASSERT_TRUE(again);
    h.click(again->GetCenter(), [&] {
        PageContext context{settings, actions, theme, face};
        context.plugin_facts = &facts;
        page.ui(context);
    });
    ASSERT_EQ(actions.size(), 1u);
    const auto* started = std::get_if<settings_action::ReloadPlugin>(&actions[0]);
    ASSERT_TRUE(started);
    EXPECT_EQ(started->plugin_id, "org.loop");

    // Asking for more since it was approved: it is reviewed first, not started again.
    m.permissions.insert(Permission::Net);
    facts.installed = {installed(m, "org.loop")};
    frame(page);
    EXPECT_FALSE(h.painted_rect("Start again"));
    facts.stopped.clear();
    frame(page);
    EXPECT_FALSE(shown("Stopped: it failed 3 times in a minute. Start it again when it's fixed, or turn it off."));
}

TEST_F(PluginsPageTest, PluginWithoutScriptOnlyShowsItsLooks) {
    PluginManifest m = manifest("org.looks", "Looks");
    m.contributes.themes = {"a.toml", "b.toml"};
    m.permissions.insert(Permission::NotesRead);
    InstalledPlugin p = installed(m, "org.looks");
    p.installed_signer = "00ff";
    p.link_target = "/home/ann/looks";
    facts.installed = {p};
    facts.vault_guarded = true;
    PluginsPage page;
    page.open_sub("org.looks");
    frame(page);
    EXPECT_TRUE(shown("WHAT IT ADDS"));
    EXPECT_TRUE(shown("2 themes"));
    EXPECT_FALSE(shown("WHAT IT MAY DO"));
    EXPECT_FALSE(shown("Allowed in this vault"));
    EXPECT_TRUE(shown("Linked")) << "linked wins over signed";
    EXPECT_FALSE(shown("Signed"));
    EXPECT_TRUE(shown("Linked from /home/ann/looks"));
    EXPECT_TRUE(shown("Reloads each time you save one of its files"));
    EXPECT_TRUE(shown("Reload"));
}

TEST_F(PluginsPageTest, BrokenPluginListsItsProblemsAndCanBeRemoved) {
    InstalledPlugin p = installed(std::vector<std::string>{"plugin.toml: no id", "main.js is missing"}, "broken");
    p.readme = "/config/plugins/broken/README.md";
    facts.installed = {p};
    PluginsPage page;
    page.open_sub("broken");
    frame(page);
    EXPECT_EQ(page.sub_title(), "broken");
    EXPECT_TRUE(shown("Can't load"));
    EXPECT_TRUE(shown("plugin.toml: no id"));
    EXPECT_TRUE(shown("main.js is missing"));
    EXPECT_TRUE(shown("Read me"));
    EXPECT_FALSE(shown("Settings"));
    const std::optional<ImRect> remove = h.painted_rect("Remove\u2026");
    ASSERT_TRUE(remove);
    h.click(remove->GetCenter(), [&] {
        PageContext context{settings, actions, theme, face};
        context.plugin_facts = &facts;
        page.ui(context);
    });
    ASSERT_EQ(actions.size(), 1u);
    const auto* removed = std::get_if<settings_action::RemovePlugin>(&actions[0]);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->plugin_id, "broken");
}

TEST_F(PluginsPageTest, TrailingWidthAndNarrowButtons) {
    const KitContext kit{theme, face};
    InstalledPlugin broken = installed(std::vector<std::string>{"x"}, "broken");
    float width = 0.0f;
    frame([&](PageContext&) { width = plugin_row_trailing_width(kit, facts.grants, broken, true); });
    EXPECT_FLOAT_EQ(width, 16.0f + 36.0f) << "Remove… only";
    broken.readme = "r.md";
    broken.link_target = "/src";
    frame([&](PageContext&) { width = plugin_row_trailing_width(kit, facts.grants, broken, true); });
    EXPECT_FLOAT_EQ(width, 16.0f + 3 * 36.0f);

    PluginManifest m = manifest("org.tasks", "Tasks");
    m.main = "main.js";
    grant_plugin(facts.grants, m);
    PluginSetting s;
    s.key = "k";
    m.settings = {s};
    frame([&](PageContext&) { width = plugin_row_trailing_width(kit, facts.grants, installed(m, "org.tasks"), true); });
    EXPECT_FLOAT_EQ(width, 60.0f + 2 * 36.0f) << "the switch, Settings and Remove…";
}

TEST_F(PluginsPageTest, RecentActivityShowsTheNewestFiveAndAsksForAll) {
    RecentLog log{100};
    for (int i = 0; i < 8; ++i) {
        LogRecord r;
        r.plugin = "org.tasks";
        r.message = "line " + std::to_string(i);
        r.level = i == 0 ? 4 : 2;
        log.add(r);
    }
    PluginManifest m = manifest("org.tasks", "Tasks");
    const InstalledPlugin p = installed(m, "org.tasks");
    ProvenanceOutputs out;
    const auto draw = [&](PageContext& c) {
        out = plugin_provenance_view(c.kit(), ProvenanceInputs{.plugin = p,
                                                               .grants = facts.grants,
                                                               .manifest = m,
                                                               .recent_log_lines = log});
    };
    frame(draw);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(shown("line " + std::to_string(i))) << i;
    std::vector<float> tops;
    for (int i = 7; i >= 3; --i) {
        const std::optional<ImRect> r = h.painted_rect("line " + std::to_string(i));
        ASSERT_TRUE(r) << i;
        tops.push_back(r->Min.y);
    }
    EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end())) << "newest at the top";
    const std::optional<ImRect> all = h.painted_rect("Show all in Logs");
    ASSERT_TRUE(all);
    h.pointer_move(all->GetCenter());
    frame(draw);
    h.click(all->GetCenter(), [&] {
        PageContext context{settings, actions, theme, face};
        draw(context);
    });
    EXPECT_TRUE(out.show_all);
}

TEST_F(PluginsPageTest, NarrowPagesShowIconButtonsAndStackTheColumns) {
    PluginManifest m = manifest("org.tasks", "Tasks");
    m.main = "main.js";
    m.permissions.insert(Permission::NotesRead);
    facts.installed = {installed(m, "org.tasks")};
    PluginsPage page;
    page.open_sub("org.tasks");
    const struct {
        float width;
        bool labels;
        bool side_by_side;
    } cases[] = {{600, false, false}, {700, false, true}, {800, true, true}};
    for (const auto& c : cases) {
        frame([&](PageContext& context) {
            ImGui::SetNextWindowPos({0, 0});
            ImGui::SetNextWindowSize({c.width, 2000});
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
            ImGui::Begin("##page", nullptr, ImGuiWindowFlags_NoDecoration);
            page.ui(context);
            ImGui::End();
            ImGui::PopStyleVar();
        });
        EXPECT_EQ(shown("Remove\u2026"), c.labels) << c.width;
        const std::optional<ImRect> asks = h.painted_rect("WHAT IT ASKS TO DO");
        const std::optional<ImRect> from = h.painted_rect("WHERE IT'S FROM");
        ASSERT_TRUE(asks && from) << c.width;
        EXPECT_EQ(from->Min.x > asks->Max.x, c.side_by_side) << c.width;
        EXPECT_EQ(from->Min.y > asks->Max.y, !c.side_by_side) << c.width;
    }
}

TEST_F(PluginsPageTest, SitesThisSessionAndHangingUpOneSocket) {
    PluginManifest m = manifest("org.tasks", "Tasks");
    m.main = "main.js";
    m.permissions.insert(Permission::Net);
    m.permissions.insert(Permission::Ipc);
    m.sites = {site("api.example.com", "api.example.com"), site("localhost:3000", "localhost")};
    const std::uint64_t now = 1'700'000'000;
    SiteRegistry sites;
    sites.record_site_use("org.tasks", "api.example.com", now, false);
    SocketRegistry sockets;
    const RegisteredSocket first = *sockets.register_socket("org.tasks", "editor", "/run/editor.sock", now);
    const RegisteredSocket second = *sockets.register_socket("org.tasks", "daemon", "/run/daemon.sock", now);
    sockets.update_socket_entry(first.id, 1500, 999);
    const auto draw = [&](PageContext& c) {
        plugin_permissions_view(c.kit(), PermissionsInputs{.manifest = m, .sites = sites, .sockets = sockets, .now = now});
    };
    frame(draw);
    EXPECT_TRUE(shown("once, just now"));
    EXPECT_TRUE(shown("not reached yet"));
    EXPECT_TRUE(shown("SOCKETS OPEN NOW"));
    EXPECT_TRUE(shown("/run/editor.sock, 1.5 kB sent, 999 B back, open just now"));
    const std::optional<ImRect> hang_up = h.painted_rect("Hang up");
    ASSERT_TRUE(hang_up);
    h.click(hang_up->GetCenter(), [&] {
        PageContext context{settings, actions, theme, face};
        draw(context);
    });
    EXPECT_TRUE(first.hang_up->load());
    EXPECT_FALSE(second.hang_up->load()) << "the plugin's other connection stays";
}

}  // namespace
}  // namespace tavrik
