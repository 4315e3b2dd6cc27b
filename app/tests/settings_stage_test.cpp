// The settings window in the frame: the text form of what its pages ask, the slow-action
// report, and what the application does with the asks that are built.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/plugins/plugin_table.h"
#include "app/plugins/table_changes.h"
#include "app/notes/documents/note_tabs.h"
#include "app/frame/regions/regions_state.h"
#include "app/frame/regions/settings_stage.h"
#include "app/tests/app_fixture.h"
#include "ui/pages/plugins/plugin_facts.h"
#include "spell/spelling_threads.h"
#include "ui/pages/settings_pages/settings_page.h"

namespace tavrik {
namespace {

TEST(SettingsActionText, NamesTheVariantAndQuotesItsTexts) {
    const std::vector<std::pair<SettingsAction, std::string>> cases = {
        {settings_action::Close{}, "Close"},
        {settings_action::OpenUrl{"https://example.org/a"}, "OpenUrl(\"https://example.org/a\")"},
        {settings_action::AllowPlugins{true}, "AllowPlugins(true)"},
        {settings_action::AllowPluginHere{"ann.tools", false}, "AllowPluginHere(\"ann.tools\", false)"},
        {settings_action::PickFont{true}, "PickFont(Code)"},
        {settings_action::SetColor{"accent", Color32::rgb(0x12, 0x34, 0x56)}, "SetColor(\"accent\", #123456)"},
        {settings_action::PluginSettingChanged{"ann.tools", "depth"}, "PluginSettingChanged(\"ann.tools\", \"depth\")"},
        {settings_action::Run{commands::Command::QuickOpen}, "Run(quick_open)"},
        {settings_action::ReloadPlugin{"x"}, "ReloadPlugin(\"x\")"},
    };
    for (const auto& [action, text] : cases) EXPECT_EQ(settings_action_text(action), text);
}

TEST(SettingsActionText, OnlyActionsPastFiveMsAreReportedAndOnlyInDeveloperMode) {
    const SettingsAction action = settings_action::SaveTheme{"Dusk"};
    EXPECT_FALSE(slow_settings_report(action, 5.0, true));
    EXPECT_EQ(slow_settings_report(action, 5.1, true), "Slow in Settings: SaveTheme(\"Dusk\") took 5.1 ms");
    EXPECT_FALSE(slow_settings_report(action, 900.0, false));
}

struct SettingsStage : AppFixture {
    std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();
    std::shared_ptr<MemoryClipboard> clipboard = std::make_shared<MemoryClipboard>();
    void SetUp() override {
        AppFixture::SetUp();
        build();
        app->shell = shell;
        app->clipboard = clipboard;
    }
};

TEST_F(SettingsStage, OnlyWebAndMailAddressesLeaveForTheDesktop) {
    for (const std::string url : {"https://example.org", "http://example.org", "mailto:a@example.org"})
        settings_page_actions(*app, settings_action::OpenUrl{url}, 1.0);
    for (const std::string url : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share", "no scheme"})
        settings_page_actions(*app, settings_action::OpenUrl{url}, 1.0);
    const std::vector<RecordingShell::Call> calls = shell->calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].target, "https://example.org");
    EXPECT_EQ(calls[2].target, "mailto:a@example.org");
    EXPECT_EQ(app->status.text, "Only web and mail addresses open from here");
}

TEST_F(SettingsStage, RunAndOpenNoteCloseTheWindowFirst) {
    open_settings_window(*app);
    settings_page_actions(*app, settings_action::Run{commands::Command::QuickOpen}, 1.0);
    EXPECT_FALSE(app->settings_window_open);
    EXPECT_TRUE(app->palette) << "the command ran in the main window";

    app->palette.reset();
    open_settings_window(*app);
    settings_page_actions(*app, settings_action::OpenNote{vault / "Welcome.md"}, 1.0);
    EXPECT_FALSE(app->settings_window_open);
    refresh_current_note(*app);
    ASSERT_TRUE(app->current_note);
    EXPECT_EQ(app->notes[*app->current_note].path, vault / "Welcome.md");
}

TEST_F(SettingsStage, TheWindowIsDrawnWhileOpenAndItsCloseGivesTheEditorTheKeys) {
    run_frame();
    EXPECT_FALSE(app->settings_window_open);
    open_settings_window(*app);
    run_frame();
    EXPECT_TRUE(app->settings_window_open);
    app->focus_editor_request = false;
    settings_page_actions(*app, settings_action::Close{}, 1.0);
    EXPECT_FALSE(app->settings_window_open);
    EXPECT_TRUE(app->focus_editor_request);
}

TEST_F(SettingsStage, CopiesAndHomeFoldersNeedAHome) {
    settings_page_actions(*app, settings_action::Copy{"tavrik 0.2"}, 1.0);
    EXPECT_EQ(clipboard->text(), "tavrik 0.2");

    ASSERT_TRUE(app->config_home);
    settings_page_actions(*app, settings_action::OpenLogsFolder{}, 1.0);
    ASSERT_EQ(shell->calls().size(), 1u);
    EXPECT_EQ(shell->calls()[0].target, (*app->config_home / "logs").string());

    app->config_home.reset();
    clipboard->set_text("before");
    settings_page_actions(*app, settings_action::CopyIconNames{}, 1.0);
    settings_page_actions(*app, settings_action::OpenThemesFolder{}, 1.0);
    EXPECT_EQ(clipboard->text(), "before");
    EXPECT_EQ(shell->calls().size(), 1u);
}

TEST_F(SettingsStage, TheDailyTemplateIsMadeOnceThenOpened) {
    app->settings.daily_template = "Templates/Day";
    open_settings_window(*app);
    settings_page_actions(*app, settings_action::CreateDailyTemplate{}, 1.0);
    EXPECT_FALSE(app->settings_window_open);
    const std::filesystem::path made = vault / "Templates" / "Day.md";
    ASSERT_TRUE(std::filesystem::exists(made));
    EXPECT_EQ(testing_app::read_file(made),
              "# {{date:dddd, MMMM D, YYYY}}\n\nYesterday: [[{{yesterday}}]] · Tomorrow: [[{{tomorrow}}]]\n\n"
              "## Tasks\n\n- [ ] \n\n## Notes\n\n");
    testing_app::write_file(made, "mine\n");
    settings_page_actions(*app, settings_action::CreateDailyTemplate{}, 2.0);
    EXPECT_EQ(testing_app::read_file(made), "mine\n");

    // A template named outside the vault is not written.
    app->settings.daily_template = "../Escaped";
    settings_page_actions(*app, settings_action::CreateDailyTemplate{}, 3.0);
    EXPECT_FALSE(std::filesystem::exists(homes.root / "Escaped.md"));
}

TEST_F(SettingsStage, ThePluginsPageShowsThePluginTableAsOfItsLastChange) {
    h.gui().log_painted_text = true;
    open_settings_window(*app);
    run_frame();
    ASSERT_TRUE(regions_state(*app).settings_window);
    ASSERT_TRUE(split_page_path(*regions_state(*app).settings_window, "plugins"));
    run_frame();
    EXPECT_TRUE(h.painted_rect("None yet. \u201cInstall a plugin\u201d above takes a .tavrik-plugin package; "
                               "\u201ctavrik plugin new\u201d on the command line starts one of your own."))
        << "no plugin is installed";
    EXPECT_FALSE(h.painted_rect("Plugins isn't in this build."));

    PluginTable& table = plugin_table(*app);
    InstalledPlugin plugin;
    plugin.path = homes.root / "config" / "plugins" / "ann.tasks";
    PluginManifest manifest;
    manifest.id = "ann.tasks";
    manifest.name = "Ann's Tasks";
    manifest.version = *parse_version("1.0.0");
    plugin.loaded = std::move(manifest);
    table.installed_plugins.push_back(std::move(plugin));
    plugin_table_changed(*app);
    run_frame();
    EXPECT_TRUE(h.painted_rect("Ann's Tasks"));
    EXPECT_FALSE(h.painted_rect("None yet. \u201cInstall a plugin\u201d above takes a .tavrik-plugin package; "
                                "\u201ctavrik plugin new\u201d on the command line starts one of your own."));

    // The page keeps its copy from frame to frame until the table changes again.
    std::get<PluginManifest>(table.installed_plugins[0].loaded).name = "Ann's Lists";
    run_frame();
    EXPECT_TRUE(h.painted_rect("Ann's Tasks"));
    plugin_table_changed(*app);
    run_frame();
    EXPECT_TRUE(h.painted_rect("Ann's Lists"));
    EXPECT_FALSE(h.painted_rect("Ann's Tasks"));
}

TEST_F(SettingsStage, TheEditorPageOffersTheComputersSpellingLanguages) {
    // The process's list, as the dictionaries thread keeps it once it has listed them.
    (void)set_spelling_languages({{"de_DE", "German (DE)"}, {"en_US", "English (US)"}});
    h.gui().log_painted_text = true;
    app->settings.spell_check = true;
    open_settings_window(*app);
    run_frame();
    ASSERT_TRUE(regions_state(*app).settings_window);
    ASSERT_TRUE(split_page_path(*regions_state(*app).settings_window, "editor"));
    run_frame();
    ASSERT_TRUE(app->spelling_language_list);
    EXPECT_EQ(app->spelling_language_list->size(), 2u);
    EXPECT_TRUE(h.painted_rect("Spelling language"));
}

}  // namespace
}  // namespace tavrik
