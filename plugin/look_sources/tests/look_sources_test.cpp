#include "plugin/look_sources/look_sources.h"

#include <gtest/gtest.h>

#include <fstream>

#include "shared/private_temp_dir.h"
#include "spell/spell_service.h"

namespace tavrik {
namespace {

PluginManifest manifest(std::string id, std::vector<std::string> words = {}, std::vector<std::string> dictionaries = {},
                        std::map<std::string, std::string> macros = {}) {
    PluginManifest m;
    m.id = std::move(id);
    m.spelling.words = std::move(words);
    m.spelling.dictionaries = std::move(dictionaries);
    m.math.macros = std::move(macros);
    return m;
}

InstalledPlugin installed(PluginManifest m) { return {"/plugins/" + m.id, std::move(m), {}, {}, {}}; }

InstalledPlugin broken(std::string folder) {
    return {"/plugins/" + folder, std::vector<std::string>{"plugin.toml: id is missing"}, {}, {}, {}};
}

std::vector<std::string> ids(const std::vector<PluginLooks>& looks) {
    std::vector<std::string> out;
    for (const PluginLooks& l : looks) out.push_back(l.manifest.id);
    return out;
}

TEST(LookSources, WhoCountsAndWhatTheyBringInTableOrder) {
    const std::vector<InstalledPlugin> table = {
        installed(manifest("a.words", {"tavrik", "wenmo"})),
        broken("b.broken"),
        installed(manifest("c.off", {"hidden"}, {"off.dic"})),
        installed(manifest("d.dicts", {}, {"dict/cy.dic"})),
        installed(manifest("e.nothing")),
    };
    Grants grants;
    grants.plugins["c.off"].enabled = false;
    grants.plugins["d.dicts"].enabled = true;

    EXPECT_EQ(ids(plugin_look_manifests(table, grants)), (std::vector<std::string>{"a.words", "d.dicts", "e.nothing"}));
    const std::vector<PluginSpellingSource> spelling = plugin_spelling_sources(table, grants);
    ASSERT_EQ(spelling.size(), 2u);
    EXPECT_EQ(spelling[0], (PluginSpellingSource{"a.words", "/plugins/a.words", {"tavrik", "wenmo"}, {}}));
    EXPECT_EQ(spelling[1], (PluginSpellingSource{"d.dicts", "/plugins/d.dicts", {}, {"dict/cy.dic"}}));
    // Unchanged inputs give an equal list, so the spelling service is left alone.
    EXPECT_EQ(plugin_spelling_sources(table, grants), spelling);

    // Switched back on, the plugin takes part again.
    grants.plugins["c.off"].enabled = true;
    EXPECT_EQ(plugin_spelling_sources(table, grants).size(), 3u);
    EXPECT_TRUE(counts_for_looks(table[2], grants));
    EXPECT_FALSE(counts_for_looks(table[1], grants));

    EXPECT_TRUE(plugin_look_manifests({}, grants).empty());
    EXPECT_TRUE(plugin_spelling_sources({}, grants).empty());
    EXPECT_TRUE(plugin_math_macros({}).empty());
}

TEST(LookSources, MathMacrosKeepEveryDefinitionInManifestOrder) {
    const PluginManifest first = manifest("a", {}, {}, {{"R", "\\mathbb{R}"}, {"N", "\\mathbb{N}"}});
    const PluginManifest second = manifest("b", {}, {}, {{"R", "\\mathrm{R}"}});
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(plugin_math_macros({&first, &second}),
              (Pairs{{"N", "\\mathbb{N}"}, {"R", "\\mathbb{R}"}, {"R", "\\mathrm{R}"}}));
}

// A plugins folder on disk with a file and a link outside it.
struct PluginFolders : testing::Test {
    std::filesystem::path root = private_temp_dir("look-sources").value();
    std::filesystem::path plugin = root / "a.dicts";
    void SetUp() override {
        std::filesystem::create_directories(plugin / "dict");
        for (const char* name : {"dict/cy.aff", "dict/cy.dic", "en.aff", "en.dic", "../outside.aff", "../outside.dic"})
            std::ofstream(plugin / name) << "x";
        std::filesystem::create_symlink(root / "outside.aff", plugin / "linked.aff");
        std::ofstream(plugin / "own.aff") << "x";
        std::filesystem::create_symlink(root / "outside.dic", plugin / "own.dic");
    }
    void TearDown() override { std::filesystem::remove_all(root); }
};

TEST_F(PluginFolders, FilesAreFoundOnlyInsideThePluginsFolderLinksFollowed) {
    const std::filesystem::path canonical_plugin = std::filesystem::canonical(plugin);
    struct Case {
        std::string entry, error;  // empty error: found
    };
    for (const Case& c : std::vector<Case>{{"dict/cy.aff", ""},
                                           {"./dict/../en.aff", ""},
                                           {"../outside.aff", "../outside.aff isn't in its folder"},
                                           {"linked.aff", "linked.aff isn't in its folder"},
                                           {root.string() + "/outside.aff", root.string() + "/outside.aff isn't in its folder"},
                                           {".", ". isn't in its folder"},
                                           {"missing.aff", "there's no missing.aff"}}) {
        Result<std::filesystem::path> file = file_in_plugin_folder(plugin, c.entry);
        if (c.error.empty()) {
            ASSERT_TRUE(file) << c.entry << ": " << file.error();
            EXPECT_EQ(file->parent_path().string().rfind(canonical_plugin.string(), 0), 0u) << c.entry;
        } else {
            ASSERT_FALSE(file) << c.entry;
            EXPECT_EQ(file.error(), c.error);
        }
    }
    EXPECT_FALSE(file_in_plugin_folder(root / "no-such-plugin", "en.aff"));
}

TEST_F(PluginFolders, ReloadingSpellingRegistersEachPluginAndDropsTheOnesGone) {
    std::vector<std::vector<std::string>> loaded;
    SpellService speller = new_spell_service(MainSpellerFailed{"none"}, [&](const std::vector<std::string>& aff_paths) {
        loaded.push_back(aff_paths);
        return std::optional<Receiver<DictionaryBatch>>();
    });
    speller.set_plugin_spelling("gone.plugin", {"old"}, {});

    const std::vector<std::string> problems = reload_spelling(
        speller, {{"a.dicts", plugin, {"wenmo"}, {"dict/cy.aff", "../outside.aff", "linked.aff", "own.aff", "en.aff"}},
                  {"b.words", root / "b.words", {"tavrik"}, {}}});
    EXPECT_EQ(speller.plugin_spelling_ids(), (std::vector<std::string>{"a.dicts", "b.words"}));
    const std::string real = std::filesystem::canonical(plugin).string();
    ASSERT_EQ(loaded.size(), 1u);  // words alone start no dictionary loader
    EXPECT_EQ(loaded[0], (std::vector<std::string>{real + "/dict/cy.aff", real + "/en.aff"}));
    // A dictionary outside, through "..", a link to it, or a word list beside it that is a link out.
    EXPECT_EQ(problems, (std::vector<std::string>{"a.dicts: spelling: ../outside.aff isn't in its folder",
                                                  "a.dicts: spelling: linked.aff isn't in its folder",
                                                  "a.dicts: spelling: own.dic isn't in its folder"}));

    EXPECT_TRUE(reload_spelling(speller, {{"b.words", root / "b.words", {"tavrik"}, {}}}).empty());
    EXPECT_EQ(speller.plugin_spelling_ids(), (std::vector<std::string>{"b.words"}));
    reload_spelling(speller, {});
    EXPECT_TRUE(speller.plugin_spelling_ids().empty());
}

}  // namespace
}  // namespace tavrik
