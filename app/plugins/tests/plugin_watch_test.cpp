// Watching a linked plugin's files: when the folder the link points to is deleted, running or
// stopped, the plugin drops out saying its folder is gone.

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
};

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
