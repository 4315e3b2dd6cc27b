// How a file a plugin keeps is named: inside its files folder, or by its name alone.

#include <gtest/gtest.h>

#include <memory>

#include "app/plugins/plugin_files.h"
#include "app/plugins/plugin_table.h"
#include "app/process/record/app.h"
#include "app/tests/plugin_manifest_fixture.h"

namespace tavrik {
namespace {

TEST(OwnFileLabel, PathsInsideThePluginsFilesFolder) {
    App app;
    app.config_home = "/home/u/.config/tavrik";
    const std::filesystem::path files = "/home/u/.config/tavrik/plugin-data/ann.tools/files";
    struct Case {
        const char* id;
        std::filesystem::path file;
        const char* shown;
    };
    const Case cases[] = {
        {"ann.tools", files / "notes/daily/today.md", "notes/daily/today.md"},
        {"ann.tools", files / "top.md", "top.md"},
        {"ann.tools", files / "a\\b.txt", "a/b.txt"},
        // The rest is shown as it stands, nothing resolved.
        {"ann.tools", files / "a/./b/../c.txt", "a/./b/../c.txt"},
        // Another plugin's folder, elsewhere, the folder itself: the last component when plain.
        {"ann.tools", "/home/u/.config/tavrik/plugin-data/other.id/files/x.txt", "x.txt"},
        {"ann.tools", "/home/u/notes/x.md", "x.md"},
        {"ann.tools", files, "files"},
        {"ann.tools", "/elsewhere/", ""},
        {"ann.tools", "/elsewhere/..", ""},
        {"ann.tools", "/", ""},
        // An id that is not a plugin id never becomes part of a path.
        {"../ann.tools", files / "x.txt", "x.txt"},
        {"tavrik.core", "/home/u/.config/tavrik/plugin-data/tavrik.core/files/x/y.txt", "y.txt"},
    };
    for (const Case& c : cases) {
        const auto [label, shown] = own_file_label(app, c.id, c.file);
        EXPECT_EQ(label, c.id) << "no plugin is installed";
        EXPECT_EQ(shown, c.shown) << c.id << " " << c.file;
    }
}

TEST(OwnFileLabel, TheLabelIsTheInstalledPluginsName) {
    App app;
    app.config_home = "/home/u/.config/tavrik";
    app.plugins = std::make_shared<PluginTable>();
    app.plugins->installed_plugins.push_back(
        InstalledPlugin{.path = "/p/ann.tools", .loaded = test_plugin_manifest("ann.tools", {})});
    const std::filesystem::path file = "/home/u/.config/tavrik/plugin-data/ann.tools/files/a/b/c.md";
    EXPECT_EQ(own_file_label(app, "ann.tools", file), std::make_pair(std::string("Plugin ann.tools"), std::string("a/b/c.md")));
    EXPECT_EQ(own_file_label(app, "bob.tools", file).first, "bob.tools") << "not installed: the text itself";
}

TEST(OwnFileLabel, APreviewUsesItsOwnDataFolderAndNoneMeansNoFilesFolder) {
    App app;
    app.config_home = "/home/u/.config/tavrik";
    const std::filesystem::path file = "/home/u/.config/tavrik/plugin-data/ann.tools/files/a/b.txt";
    EXPECT_EQ(own_file_label(app, "ann.tools", file).second, "a/b.txt");
    app.preview_mode = true;
    EXPECT_EQ(own_file_label(app, "ann.tools", file).second, "b.txt") << "a preview without its own folder";
    app.preview_data_dir = "/tmp/preview";
    EXPECT_EQ(own_file_label(app, "ann.tools", "/tmp/preview/plugin-data/ann.tools/files/a/b.txt").second, "a/b.txt");
}

}  // namespace
}  // namespace tavrik
