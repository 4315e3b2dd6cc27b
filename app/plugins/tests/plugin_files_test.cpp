// How a file a plugin keeps is named: inside its files folder, or by its name alone.

#include <gtest/gtest.h>

#include "app/plugins/plugin_files.h"
#include "app/process/record/app.h"

namespace tavrik {
namespace {

TEST(PluginFilesDir, PathsInsideThePluginsFilesFolder) {
    App app;
    app.config_home = "/home/u/.config/tavrik";
    const std::filesystem::path files = "/home/u/.config/tavrik/plugin-data/ann.tools/files";
    struct Case {
        const char* id;
        std::filesystem::path file;
        const char* inside;
    };
    const Case cases[] = {
        {"ann.tools", files / "notes/list.txt", "notes/list.txt"},
        {"ann.tools", files / "top.md", "top.md"},
        {"ann.tools", files / "a/./b/../c.txt", "a/c.txt"},
        // Leaving the folder, another plugin's folder, the folder itself: the name alone.
        {"ann.tools", files / "../store.toml", "store.toml"},
        {"ann.tools", files / "../../other.ids/files/x.txt", "x.txt"},
        {"ann.tools", "/home/u/.config/tavrik/plugin-data/other.id/files/x.txt", "x.txt"},
        {"ann.tools", files, "files"},
        {"ann.tools", "/elsewhere/", ""},
        // An id that is not a plugin id never becomes part of a path.
        {"../ann.tools", files / "x.txt", "x.txt"},
        {"tavrik.core", "/home/u/.config/tavrik/plugin-data/tavrik.core/files/x/y.txt", "y.txt"},
    };
    for (const Case& c : cases) {
        const auto [name, inside] = plugin_files_dir(app, c.id, c.file);
        EXPECT_EQ(name, c.id) << c.file;
        EXPECT_EQ(inside, c.inside) << c.id << " " << c.file;
    }
}

TEST(PluginFilesDir, NoFilesFolderWithoutAConfigurationHome) {
    App app;  // a preview keeps no configuration home
    const auto [name, inside] =
        plugin_files_dir(app, "ann.tools", "/home/u/.config/tavrik/plugin-data/ann.tools/files/a/b.txt");
    EXPECT_EQ(name, "ann.tools");
    EXPECT_EQ(inside, "b.txt");
}

}  // namespace
}  // namespace tavrik
