// Watching a linked plugin's files: when the folder the link points to is deleted, running or
// stopped, the plugin drops out saying its folder is gone; when its script is deleted, it stays
// stopped saying the script is missing.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "app/plugins/plugin_lifecycle.h"
#include "app/plugins/plugin_table.h"
#include "app/process/status/status_line.h"
#include "app/tests/app_fixture.h"
#include "plugin/plugin_folders.h"

namespace tavrik {
namespace {

constexpr const char* kId = "test.linked";

struct PluginWatch : AppFixture {
    std::filesystem::path source = homes.root / "source" / "linked";

    // The plugin folder lies outside the configuration; the plugins folder links to it.
    void link(const std::string& script) {
        testing_app::write_file(source / "plugin.toml",
                                std::string("id = \"") + kId +
                                    "\"\nname = \"Linked\"\nversion = \"0.1.0\"\nauthor = \"Tests\"\n"
                                    "license = \"MIT\"\ndescription = \"A linked plugin.\"\nmain = \"main.rn\"\n");
        testing_app::write_file(source / "main.rn", script);
        // Written a while ago, so that no look puts them off as a save still being written.
        written_ago(source / "plugin.toml", std::chrono::hours(2));
        written_ago(source / "main.rn", std::chrono::hours(1));
        const std::filesystem::path config = homes.config_home();
        std::filesystem::create_directories(config / "plugins");
        std::filesystem::create_symlink(source, config / "plugins" / kId);
        testing_app::write_file(grants_toml_path(config), std::string("[plugins.\"") + kId +
                                                              "\"]\nversion = \"0.1.0\"\nenabled = true\npermissions = []\n");
        build();
        settle();
        ASSERT_EQ(plugin_table(*app).installed_plugins.size(), 1u);
        ASSERT_TRUE(plugin_table(*app).installed_plugins[0].link_target);
    }
    static void written_ago(const std::filesystem::path& file, std::chrono::minutes ago) {
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - ago);
    }
    bool frames_until(const std::function<bool()>& done) {
        for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             std::chrono::steady_clock::now() < deadline;) {
            if (done()) return true;
            run_frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    // Looks at the files once, deletes the linked folder, and looks again: the status it leaves.
    std::string status_after_deleting() {
        PluginTable& table = plugin_table(*app);
        const double start = table.last_plugin_poll + 10.0;
        pump_scripts(*app, start);
        std::filesystem::remove_all(source);
        pump_scripts(*app, start + 2.0);
        std::optional<std::string_view> shown = shown_status(app->status, start + 2.0);
        // Nothing starts it again at a later look.
        pump_scripts(*app, start + 4.0);
        EXPECT_FALSE(table.running_scripts.contains(kId));
        EXPECT_TRUE(table.installed_plugins.empty());
        return shown ? std::string(*shown) : std::string();
    }

    // Looks at the files once, deletes the script and looks again: what the plugin logged then.
    std::vector<std::string> logged_after_deleting_script() {
        PluginTable& table = plugin_table(*app);
        std::vector<std::string> logged;
        table.log_observer = [&](std::string_view plugin, int, std::string_view text) {
            if (plugin == kId) logged.emplace_back(text);
        };
        look = table.last_plugin_poll + 10.0;
        pump_scripts(*app, look);
        logged.clear();
        std::filesystem::remove(source / "main.rn");
        look += 2.0;
        pump_scripts(*app, look);
        table.log_observer = nullptr;
        EXPECT_FALSE(table.running_scripts.contains(kId));
        std::optional<std::string_view> shown = shown_status(app->status, look);
        EXPECT_EQ(shown.value_or(""), "Linked stopped: “main.rn” isn't in its folder");
        return logged;
    }
    double look = 0.0;
};

// A plugin whose script was deleted doesn't load: it stays stopped, saying why, until the
// script is back.
TEST_F(PluginWatch, ARunningPluginsScriptDeletedStopsTillItIsBack) {
    link("pub fn load() { }\n");
    ASSERT_TRUE(frames_until([&] { return plugin_table(*app).running_scripts.contains(kId); }));
    EXPECT_EQ(logged_after_deleting_script(), std::vector<std::string>{"Stopped: “main.rn” isn't in its folder"});

    testing_app::write_file(source / "main.rn", "pub fn load() { }\n");
    written_ago(source / "main.rn", std::chrono::minutes(30));
    pump_scripts(*app, look + 2.0);
    EXPECT_TRUE(plugin_table(*app).running_scripts.contains(kId));
}

TEST_F(PluginWatch, AStoppedPluginsScriptDeletedIsNotStartedAgain) {
    link("pub fn load( { }\n");
    ASSERT_TRUE(frames_until([&] { return plugin_table(*app).stopped_plugins.contains(kId); }));
    EXPECT_EQ(logged_after_deleting_script(), std::vector<std::string>{"Stopped: “main.rn” isn't in its folder"});
}

TEST_F(PluginWatch, ARunningPluginsFolderDeletedIsGone) {
    link("pub fn load() { }\n");
    ASSERT_TRUE(frames_until([&] { return plugin_table(*app).running_scripts.contains(kId); }));
    EXPECT_EQ(status_after_deleting(), "Linked stopped: the folder it's linked from is gone");
}

TEST_F(PluginWatch, AStoppedPluginsFolderDeletedIsGoneNotChanged) {
    link("pub fn load( { }\n");
    ASSERT_TRUE(frames_until([&] { return plugin_table(*app).stopped_plugins.contains(kId); }));
    EXPECT_EQ(status_after_deleting(), "Linked stopped: the folder it's linked from is gone");
}

}  // namespace
}  // namespace tavrik
