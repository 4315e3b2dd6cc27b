// The plugin table in a headless App: what a refresh reads and holds back, what turning a plugin
// off forgets, the settings actions that change what plugins may do, and the plugins' pages.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/frame/regions/regions_state.h"
#include "app/frame/regions/settings_stage.h"
#include "app/frame/regions/window_regions.h"
#include "app/frame/stages/grants_stage.h"
#include "app/plugins/plugin_commands.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/plugins/plugin_pages.h"
#include "app/plugins/plugin_table.h"
#include "app/plugins/plugin_ui.h"
#include "app/plugins/script_start.h"
#include "app/tests/app_fixture.h"
#include "app/tests/plugin_manifest_fixture.h"
#include "app/vaults/opening/open_vault.h"
#include "fs/sealed_fs.h"
#include "fs/sealed_vault.h"
#include "fs/vault_file.h"
#include "plugin/plugin_folders.h"
#include "plugin/vaults_list.h"
#include "shared/hex.h"
#include "app/tests/stood_in_script.h"

namespace tavrik {
namespace {

constexpr std::string_view kSettingsManifest =
    "version = \"1.0.0\"\nauthor = \"Tests\"\nlicense = \"MIT\"\ndescription = \"A test plugin.\"\n"
    "main = \"main.rn\"\npermissions = [\"ui\", \"commands\"]\n\n"
    "[[settings]]\nkey = \"loud\"\ntype = \"switch\"\nlabel = \"Loud\"\ndefault = false\n";

struct PluginTableTest : AppFixture {
    void SetUp() override {
        AppFixture::SetUp();
        build();
        settle();
    }

    // A plugin folder in the configuration home's plugins folder, with settings when asked.
    std::filesystem::path write_plugin(const std::string& id, bool settings = true) {
        const std::filesystem::path folder = *app->config_home / "plugins" / id;
        std::string text = "id = \"" + id + "\"\nname = \"Plugin " + id + "\"\n";
        text += settings ? std::string(kSettingsManifest)
                         : std::string(kSettingsManifest.substr(0, kSettingsManifest.find("\n\n") + 1));
        testing_app::write_file(folder / "plugin.toml", text);
        testing_app::write_file(folder / "main.rn", "pub fn load() {}\n");
        return folder;
    }
    // The folder, granted everything its manifest asks, saved to grants.toml.
    void approve(const std::string& id) {
        refresh_plugins(*app);
        PluginTable& table = plugin_table(*app);
        const PluginManifest* manifest = find_loaded_plugin(table, id);
        ASSERT_TRUE(manifest) << id;
        grant_plugin(table.grants, *manifest);
        ASSERT_TRUE(save_grants(grants_toml_path(*app->config_home), table.grants));
    }
    std::string grants_file() { return testing_app::read_file(grants_toml_path(*app->config_home)); }
};

TEST_F(PluginTableTest, APreviewsPluginsTakeTheirIdsPlaceGrantedInMemoryLessWhatAPreviewHoldsBack) {
    write_plugin("test.mine");
    approve("test.mine");
    const std::string grants_before = grants_file();
    // The preview's copy of test.mine asks for more; a second preview folder is broken.
    const std::filesystem::path preview = homes.root / "preview" / "test.mine";
    testing_app::write_file(preview / "plugin.toml",
                            "id = \"test.mine\"\nname = \"Preview copy\"\nversion = \"1.0.0\"\nauthor = \"Tests\"\n"
                            "license = \"MIT\"\ndescription = \"A test plugin.\"\nmain = \"main.rn\"\n"
                            "permissions = [\"commands\", \"clipboard.read\", \"links.open\"]\n");
    testing_app::write_file(preview / "main.rn", "pub fn load() {}\n");
    const std::filesystem::path broken = homes.root / "preview" / "broken";
    testing_app::write_file(broken / "plugin.toml", "id = \n");
    app->preview_mode = true;

    struct Case {
        bool trust;
        std::vector<Permission> held;
    };
    for (const Case& c : {Case{false, {Permission::ClipboardRead, Permission::LinksOpen}}, Case{true, {}}}) {
        PluginTable& table = plugin_table(*app);
        table.preview_plugins = read_preview_plugins({preview, broken});
        table.preview_trust = c.trust;
        refresh_plugins(*app);
        ASSERT_EQ(table.installed_plugins.size(), 2u) << "the preview's copy hides the installed one";
        const PluginManifest* manifest = find_loaded_plugin(table, "test.mine");
        ASSERT_TRUE(manifest);
        EXPECT_EQ(manifest->name, "Preview copy");
        EXPECT_TRUE(std::holds_alternative<std::vector<std::string>>(table.installed_plugins[1].loaded))
            << "a broken preview folder is listed with its problems";
        std::optional<EffectiveGrant> grant = effective_grant(*app, *manifest);
        ASSERT_TRUE(grant);
        EXPECT_TRUE(grant->permissions.contains(Permission::ClipboardRead));
        EXPECT_TRUE(table.grants.held_back.at("test.mine").contains(Permission::Ipc)) << "a preview never gives ipc";
        for (Permission p : {Permission::ClipboardRead, Permission::LinksOpen, Permission::Commands})
            EXPECT_EQ(grant->withheld.contains(p), std::find(c.held.begin(), c.held.end(), p) != c.held.end())
                << permission_name(p) << " with trust " << c.trust;
        EXPECT_EQ(static_cast<bool>(check_permission(*grant, Permission::LinksOpen)), c.trust);
    }
    // Nothing a preview does reaches the user's grants.toml.
    ASSERT_TRUE(set_plugin_turned_on(*app, "test.mine", false));
    EXPECT_FALSE(plugin_enabled(plugin_table(*app).grants, "test.mine"));
    EXPECT_EQ(grants_file(), grants_before);
}

TEST_F(PluginTableTest, ARefreshForgetsCachedSecretsOnlyOfPluginsWhoseFoldersChanged) {
    auto backend = std::make_shared<MemorySecretStore>();
    app->keychain = KeychainStore::make([backend] { return KeychainBackend{backend, std::nullopt}; });
    write_plugin("a.sync");
    write_plugin("a.syncer");
    refresh_plugins(*app);
    for (const char* key : {"a.sync/token", "a.syncer/token", "a.new/token"}) ASSERT_TRUE(app->keychain->set(key, "cached"));
    for (const char* key : {"a.sync/token", "a.syncer/token", "a.new/token"}) ASSERT_TRUE(backend->write(key, "fresh"));

    // a.sync's folder changes, a.new comes; a.syncer, whose id merely starts the same, stays.
    const auto stamp = std::filesystem::last_write_time(*app->config_home / "plugins" / "a.syncer");
    std::filesystem::last_write_time(*app->config_home / "plugins" / "a.sync", stamp - std::chrono::hours(1));
    write_plugin("a.new");
    refresh_plugins(*app);
    EXPECT_EQ(*app->keychain->get("a.sync/token"), "fresh");
    EXPECT_EQ(*app->keychain->get("a.new/token"), "fresh");
    EXPECT_EQ(*app->keychain->get("a.syncer/token"), "cached");
}

TEST_F(PluginTableTest, TurningAPluginOffForgetsWhatItAddedEvenWhenItsScriptIsNotRunning) {
    write_plugin("test.bar");
    approve("test.bar");
    PluginTable& table = plugin_table(*app);
    ExtraCommand command = extra_command_from_strs("plugin.test.bar.go", "Bar", "Go");
    command.plugin = "test.bar";
    register_command(app->registry, command);
    app->registry.remembered_command_ids.push_back("plugin.test.bar.go");
    app->registry.remembered_command_ids.push_back("toggle_sidebar");
    upsert_status_item(app->status_bar_items, "test.bar", plain_status_item("test.bar/sync", "Synced"));
    upsert_status_item(app->status_bar_items, "test.other", plain_status_item("test.other/sync", "Other"));
    table.formatting_bar_items.plugin_items.push_back({"test.bar", ToolItem{}});
    ASSERT_FALSE(table.running_scripts.contains("test.bar"));

    ASSERT_TRUE(set_plugin_turned_on(*app, "test.bar", false));
    EXPECT_TRUE(std::none_of(app->registry.commands.begin(), app->registry.commands.end(),
                             [](const ExtraCommand& c) { return c.plugin == std::optional<std::string>("test.bar"); }));
    EXPECT_EQ(app->registry.remembered_command_ids, (std::vector<std::string>{"toggle_sidebar"}));
    ASSERT_EQ(app->status_bar_items.plugin_items.size(), 1u);
    EXPECT_EQ(app->status_bar_items.plugin_items[0].first, "test.other");
    EXPECT_TRUE(table.formatting_bar_items.plugin_items.empty());
    EXPECT_FALSE(plugin_enabled(load_grants(grants_toml_path(*app->config_home)), "test.bar"));
}

TEST_F(PluginTableTest, ASettingChangeReachesOnlyATurnedOnPluginWithAValidId) {
    write_plugin("test.bar");
    approve("test.bar");
    write_plugin("test.off");
    approve("test.off");
    set_plugin_enabled(plugin_table(*app).grants, "test.off", false);
    std::vector<std::string> lines;
    plugin_table(*app).log_observer = [&](std::string_view plugin, int, std::string_view text) {
        lines.push_back(std::string(plugin) + ": " + std::string(text));
    };
    auto queued = [&](const std::string& id) {
        std::vector<std::string> keys;
        auto inbox = plugin_table(*app).events.inboxes.find(id);
        if (inbox == plugin_table(*app).events.inboxes.end()) return keys;
        for (const PluginEvent& event : inbox->second.events)
            if (event.own == PluginOwnEvent::SettingChanged) keys.push_back(event.texts.at(0));
        return keys;
    };
    for (const char* id : {"test.bar", "test.off", "Not An Id", "test.gone"})
        settings_page_actions(*app, settings_action::PluginSettingChanged{id, "loud"}, 1.0);
    EXPECT_EQ(queued("test.bar"), (std::vector<std::string>{"loud"}));
    EXPECT_TRUE(queued("test.off").empty());
    EXPECT_TRUE(queued("test.gone").empty());
    EXPECT_EQ(lines, (std::vector<std::string>{"test.bar: Told it its setting loud changed"}));
}

TEST_F(PluginTableTest, AllowingAPluginInAnEncryptedVaultWritesVaultsTomlAndLiftsWhatWasHeldBack) {
    write_plugin("a.reader");
    approve("a.reader");
    const std::filesystem::path vaults = vaults_toml_path(*app->config_home);
    // A plain folder vault has no plugin-vault id: nothing changes.
    settings_page_actions(*app, settings_action::AllowPluginHere{"a.reader", true}, 1.0);
    EXPECT_FALSE(std::filesystem::exists(vaults));

    const std::filesystem::path file = homes.root / "sealed" / "Secret.tvault";
    std::filesystem::create_directories(file.parent_path());
    auto sealed = create_vault_file(file, "pw", KdfParams{64, 1, 1, kKdfArgon2id});
    ASSERT_TRUE(sealed);
    open_vault(*app, file, std::make_shared<SealedFs>(*sealed), 1.0);
    // A running script stood in for by its channels hears its new grant.
    StoodInScript stood_in = stand_in_script(plugin_table(*app), "a.reader");
    Receiver<script::ScriptMessage>& inbox_rx = stood_in.inbox;

    const std::string id = hex_encode(std::span<const std::uint8_t>(sealed_vault_id(**sealed)));
    settings_page_actions(*app, settings_action::AllowPluginHere{"a.reader", true}, 1.0);
    bool granted = false;
    for (auto got = inbox_rx.try_recv(); got.has_value(); got = inbox_rx.try_recv())
        granted = granted || std::holds_alternative<script::msg::Grant>(*got.value);
    EXPECT_TRUE(granted) << "the running script was not handed its grant";
    EXPECT_TRUE(vault_allows_plugin(load_vaults_list(vaults), id, "a.reader"));
    EXPECT_TRUE(vault_allows_plugin(plugin_table(*app).vaults, id, "a.reader"));
    settings_page_actions(*app, settings_action::AllowPluginHere{"a.reader", false}, 1.0);
    EXPECT_FALSE(vault_allows_plugin(load_vaults_list(vaults), id, "a.reader"));
}

TEST_F(PluginTableTest, TheFramesGrantsStageHandsChangedGrantsToRunningScriptsOnce) {
    write_plugin("a.reader");
    approve("a.reader");
    StoodInScript stood_in = stand_in_script(plugin_table(*app), "a.reader");
    const auto grants_sent = [&] {
        int sent = 0;
        for (const script::ScriptMessage& message : stood_in.take_messages())
            sent += std::holds_alternative<script::msg::Grant>(message) ? 1 : 0;
        return sent;
    };
    hand_over_grants(*app);
    (void)grants_sent();
    // Nothing changed since: the stage sends nothing.
    hand_over_grants(*app);
    EXPECT_EQ(grants_sent(), 0);
    // Grants read again from grants.toml (changed while the window ran) reach the script once.
    refresh_plugins(*app);
    hand_over_grants(*app);
    EXPECT_EQ(grants_sent(), 1);
    hand_over_grants(*app);
    EXPECT_EQ(grants_sent(), 0);
}

TEST_F(PluginTableTest, OnlyTurnedOnPluginsWithSettingsHavePagesAndTheOpenWindowFollows) {
    write_plugin("test.bar");
    approve("test.bar");
    write_plugin("test.plain", false);
    approve("test.plain");
    write_plugin("test.waiting");  // installed, never approved
    refresh_plugins(*app);
    auto page_ids = [](const std::vector<std::unique_ptr<SettingsPage>>& pages) {
        std::vector<std::string> ids;
        for (const auto& page : pages) ids.push_back(page->id());
        return ids;
    };
    EXPECT_EQ(page_ids(plugin_settings_pages(*app, 1.0)), (std::vector<std::string>{"plugin:test.bar"}));

    ASSERT_TRUE(open_settings_page(*app, "plugin:test.bar"));
    ASSERT_TRUE(regions_state(*app).settings_window);
    ASSERT_TRUE(set_plugin_turned_on(*app, "test.bar", false));
    run_frame();
    const SettingsPages& window = *regions_state(*app).settings_window;
    for (const auto& page : window.pages) EXPECT_NE(page->id(), "plugin:test.bar");
    EXPECT_EQ(window.plugin_count, 0u);
}

TEST_F(PluginTableTest, FocusingTheWindowWithSettingsOpenReadsGrantsTomlAgain) {
    write_plugin("test.bar");
    approve("test.bar");
    ASSERT_TRUE(open_settings_page(*app, "plugin:test.bar"));
    run_frame();
    ASSERT_TRUE(plugin_enabled(plugin_table(*app).grants, "test.bar"));
    WindowFacts away = focused_facts();
    away.focused = false;
    run_frame(away);
    // Deleted while the window was in the background: the plugin asks again, and loses its page.
    std::filesystem::remove(grants_toml_path(*app->config_home));
    run_frame();
    EXPECT_FALSE(plugin_table(*app).grants.plugins.contains("test.bar"));
    for (const auto& page : regions_state(*app).settings_window->pages) EXPECT_NE(page->id(), "plugin:test.bar");
}

TEST_F(PluginTableTest, ScriptsRunTheirOwnCommandsAndTouchTheNoteInFrontOnlyWithTheEditor) {
    PluginTable& table = plugin_table(*app);
    auto install = [&](const std::string& id, std::initializer_list<Permission> permissions) {
        PluginManifest m = test_plugin_manifest(id, permissions);
        m.name = id;
        InstalledPlugin installed;
        installed.path = homes.root / "plugins" / id;
        installed.loaded = m;
        table.installed_plugins.push_back(std::move(installed));
        grant_plugin(table.grants, m);
    };
    install("a.cmds", {Permission::Commands});
    install("a.editor", {Permission::Commands, Permission::Editor});
    // A snippet command of a.cmds, added before its editor permission was taken away.
    ExtraCommand snippet = extra_command_from_strs("plugin.a.cmds.stamp", "a", "Stamp");
    snippet.plugin = "a.cmds";
    snippet.snippet = "stamped";
    register_command(app->registry, snippet);
    ExtraCommand other = extra_command_from_strs("plugin.a.editor.go", "a", "Go");
    other.plugin = "a.editor";
    register_command(app->registry, other);
    struct Row {
        const char* plugin;
        const char* command;
        const char* refusal;  // empty: it runs
    };
    const Row rows[] = {
        {"a.cmds", "plugin.a.cmds.stamp", "changes the note in front"},
        {"a.cmds", "bold", "changes the note in front"},
        {"a.editor", "bold", ""},
        {"a.cmds", "plugin.a.editor.go", "another plugin's command"},
        {"a.cmds", "plugin.a.nobody.x", "another plugin's command"},
        {"a.cmds", "toggle_sidebar", ""},
        {"a.gone", "toggle_sidebar", "it isn't allowed to run"},
    };
    for (const Row& row : rows) {
        app->pending_commands.clear();
        Result<void> ran = run_command_for_plugin(*app, row.plugin, row.command);
        if (*row.refusal) {
            ASSERT_FALSE(ran) << row.plugin << " " << row.command;
            EXPECT_NE(ran.error().find(row.refusal), std::string::npos) << ran.error();
        } else {
            EXPECT_TRUE(ran) << row.plugin << " " << row.command << ": " << ran.error();
        }
    }
    EXPECT_TRUE(is_editor_command(std::nullopt, &snippet));
    EXPECT_FALSE(is_editor_command(commands::command_by_id("toggle_sidebar"), &other));
}

TEST_F(PluginTableTest, RecentCommandsKeepTheLastEightNewestFirstEachOnce) {
    for (int i = 0; i < 3; ++i) run_command_remembered(*app, "toggle_sidebar", 1.0);
    EXPECT_EQ(app->recent_commands, (std::vector<std::string>{"toggle_sidebar"}));
    const std::vector<std::string> ids{"a.1", "a.2", "a.3", "a.4", "a.5", "a.6", "a.7", "a.8", "a.9"};
    for (const std::string& id : ids) run_command_remembered(*app, id, 1.0);
    EXPECT_EQ(app->recent_commands, (std::vector<std::string>{"a.9", "a.8", "a.7", "a.6", "a.5", "a.4", "a.3", "a.2"}));
}

}  // namespace
}  // namespace tavrik
