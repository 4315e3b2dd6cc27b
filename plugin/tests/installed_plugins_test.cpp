#include "plugin/installed_plugins.h"

#include <gtest/gtest.h>

#include "plugin/package/tests/package_test_util.h"

using namespace tavrik;
using namespace tavrik::testing_package;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> problems_of(const PluginOrProblems& r) {
    if (auto* p = std::get_if<std::vector<std::string>>(&r)) return *p;
    return {};
}

const std::string kWithFiles = R"(id = "me.plugin"
name = "Me"
version = "1.0.0"
author = "Ada"
license = "MIT"
main = "main.rn"

[[icons]]
name = "star"
file = "icons/star.svg"

[[icons]]
name = "plain"

[spelling]
dictionaries = ["dict/en.AFF", "dict/fr.aff", "dict/de.Aff"]
)";

}  // namespace

TEST(InstalledPlugins, ReadingAFolder) {
    Folder home;
    fs::path folder = home.root / "Me.plugin";
    home.write("Me.plugin/plugin.toml", kWithFiles);
    home.write("Me.plugin/dict/en.AFF", "");
    home.write("Me.plugin/dict/fr.aff", "");
    home.write("Me.plugin/dict/fr.dic", "");
    home.write("Me.plugin/dict/de.Aff", "");
    fs::create_directories(folder / "main.rn");  // a folder where a file is expected

    // The folder-name problem first (case-sensitive), then every missing file in order.
    EXPECT_EQ(problems_of(load_plugin_folder(folder)),
              (std::vector<std::string>{
                  "its folder is called \u201cMe.plugin\u201d, but has to be called after its id, \u201cme.plugin\u201d",
                  "\u201cmain.rn\u201d isn't in its folder",
                  "icon \u201cstar\u201d: \u201cicons/star.svg\u201d isn't in its folder",
                  "[spelling]: \u201cdict/en.DIC\u201d isn't in its folder",
                  "[spelling]: \u201cdict/de.dic\u201d isn't in its folder"}));
    // Without the folder-name rule.
    EXPECT_EQ(problems_of(check_plugin_folder(folder)).size(), 4u);

    home.write("Me.plugin/plugin.toml", "\xff\xfe");
    EXPECT_EQ(problems_of(check_plugin_folder(folder)),
              (std::vector<std::string>{"there's no plugin.toml in its folder"}));
    EXPECT_EQ(problems_of(check_plugin_folder(home.root / "missing")),
              (std::vector<std::string>{"there's no plugin.toml in its folder"}));
}

TEST(InstalledPlugins, ListingLeavesOutFilesAndHiddenFoldersAndSortsByBytes) {
    Folder home;
    const std::string manifest_b = R"(id = "a.b"
name = "B"
version = "1.0.0"
author = "Ada"
license = "MIT"

[spelling]
words = ["tavrik"]
)";
    home.write("plugins/grants.toml", "");
    home.write("plugins/vaults.toml", "");
    home.write("plugins/.a.b.installing/plugin.toml", manifest_b);
    home.write("plugins/.a.b.old/plugin.toml", manifest_b);
    home.write("plugins/z.z/plugin.toml", "broken");
    home.write("plugins/a.b/plugin.toml", manifest_b);
    home.write("plugins/a.b/README.MD", "# B");
    home.write("source/plugin.toml", manifest_b);
    fs::create_directory_symlink(home.root / "source", home.root / "plugins" / "Linked");
    fs::create_directory_symlink(home.root / "gone", home.root / "plugins" / "dangling");

    auto list = list_plugin_folders(home.root);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].path.filename(), "Linked");  // upper case sorts first
    EXPECT_EQ(list[0].link_target, home.root / "source");
    EXPECT_EQ(list[1].path.filename(), "a.b");
    ASSERT_TRUE(std::holds_alternative<PluginManifest>(list[1].loaded)) << problems_of(list[1].loaded).front();
    EXPECT_EQ(list[1].readme, fs::canonical(home.root / "plugins/a.b/README.MD"));
    EXPECT_FALSE(list[1].installed_signer);
    EXPECT_EQ(list[2].path.filename(), "z.z");
    EXPECT_FALSE(problems_of(list[2].loaded).empty());

    EXPECT_TRUE(list_plugin_folders(home.root / "nowhere").empty());
}

TEST(InstalledPlugins, AReadmeOutsideTheFolderIsNone) {
    Folder home;
    home.write("outside.md", "secret");
    home.write("p/notes.md", "");
    fs::create_symlink(home.root / "outside.md", home.root / "p" / "readme.md");
    EXPECT_FALSE(find_readme(home.root / "p", nullptr));

    PluginManifest m;
    m.readme = "docs/missing.md";
    home.write("p/README.md", "");
    EXPECT_FALSE(find_readme(home.root / "p", &m));  // a named readme is never searched for
    m.readme = "notes.md";
    EXPECT_EQ(find_readme(home.root / "p", &m), fs::canonical(home.root / "p/notes.md"));
}

TEST(InstalledPlugins, EveryFolderHandedOverGetsARecordInItsOrder) {
    Folder home;
    home.write("plugins/me.plugin/plugin.toml", kWithFiles);  // loads, but names files that aren't there
    home.write("plugins/a.b/plugin.toml", "id = \"a.b\"\nname = \"B\"\nversion = \"1.0.0\"\nauthor = \"Ada\"\n"
                                          "license = \"MIT\"\n\n[spelling]\nwords = [\"tavrik\"]\n");
    const std::vector<fs::path> folders = {home.root / "plugins/me.plugin", home.root / "plugins/a.b",
                                           home.root / "plugins/gone"};
    const std::vector<InstalledPlugin> list = make_installed_plugins(folders);
    ASSERT_EQ(list.size(), 3u);
    for (std::size_t i = 0; i < folders.size(); ++i) EXPECT_EQ(list[i].path, folders[i]);
    EXPECT_FALSE(std::holds_alternative<PluginManifest>(list[0].loaded));
    EXPECT_EQ(problems_of(list[0].loaded).front(), "\u201cmain.rn\u201d isn't in its folder");
    ASSERT_TRUE(std::holds_alternative<PluginManifest>(list[1].loaded)) << problems_of(list[1].loaded).front();
    EXPECT_EQ(std::get<PluginManifest>(list[1].loaded).id, "a.b");
    EXPECT_FALSE(std::holds_alternative<PluginManifest>(list[2].loaded));
    EXPECT_TRUE(make_installed_plugins({}).empty());
}
