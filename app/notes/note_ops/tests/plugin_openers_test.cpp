// Plugins' openers of vault files and the links of board cards.
#include "app/notes/note_ops/plugin_openers.h"

#include <gtest/gtest.h>

#include "app/notes/documents/document_files.h"
#include "app/notes/note_ops/follow_link.h"
#include "app/notes/note_ops/tests/ops_vault.h"
#include "app/plugins/plugin_table.h"
#include "app/process/record/app.h"
#include "app/process/record/note_targets.h"

namespace tavrik {
namespace {

using testing_app::OpsVault;

OpsVault opener_vault() {
    return OpsVault({{"Ideas.md", "# Ideas\n"},
                     {"Projects/data.csv", "a,b\n"},
                     {"Projects/tool.py", "print(1)\n"},
                     {"Projects/song.mp3", "not really"},
                     {"Projects/Makefile", "all:\n"},
                     {"Map.canvas", std::string(kEmptyBoardText)}});
}

void add_opener_plugin(App& app, const std::string& id, std::vector<OpensSpec> opens, bool enabled = true) {
    PluginManifest manifest;
    manifest.id = id;
    manifest.name = "Plugin " + id;
    manifest.opens = std::move(opens);
    PluginTable& table = plugin_table(app);
    table.installed_plugins.push_back(InstalledPlugin{.path = "/plugins/" + id, .loaded = manifest});
    if (!enabled) table.grants.plugins[id].enabled = false;
}

std::vector<std::string> labels(const std::vector<PluginOpener>& openers) {
    std::vector<std::string> out;
    for (const PluginOpener& o : openers) out.push_back(o.plugin + ":" + o.label);
    return out;
}

TEST(PluginOpeners, ComeFromTheEntriesThatTakeTheFileInPluginAndManifestOrder) {
    OpsVault v = opener_vault();
    EXPECT_TRUE(plugin_openers(v.app, v.root / "Projects/data.csv").empty()) << "no plugin installed";
    add_opener_plugin(v.app, "a.code", {OpensSpec{{"code"}, {}, "code", std::string("As code"), true},
                                        OpensSpec{{"*"}, {}, "code", std::nullopt, false}});
    add_opener_plugin(v.app, "b.sound", {OpensSpec{{}, {"MP3"}, "player", std::nullopt, false}});
    add_opener_plugin(v.app, "c.off", {OpensSpec{{"*"}, {}, "code", std::nullopt, false}}, false);
    struct Case {
        std::string file;
        std::vector<std::string> openers;
    };
    for (const Case& c : std::vector<Case>{
             {"Projects/tool.py", {"a.code:As code", "a.code:Plugin a.code"}},
             {"Projects/data.csv", {"a.code:Plugin a.code"}},
             {"Projects/Makefile", {"a.code:As code", "a.code:Plugin a.code"}},  // a code file by its name
             {"Projects/song.mp3", {"b.sound:Plugin b.sound"}},  // sounds only through extensions
         }) {
        EXPECT_EQ(labels(plugin_openers(v.app, v.root / c.file)), c.openers) << c.file;
    }
    EXPECT_EQ(file_kind_of(v.root / "Projects/Makefile"), "makefile");
    EXPECT_EQ(file_kind_of(v.root / "Projects/tool.PY"), "py");
    EXPECT_EQ(file_kind_of(v.root / "README"), "readme");

    // The open-with setting picks among them; "app" keeps the file with tavrik.
    EXPECT_EQ(document_kind_of(v.app, v.root / "Projects/tool.py")->label, "As code");
    v.app.settings.open_with["code"] = "app";
    EXPECT_FALSE(document_kind_of(v.app, v.root / "Projects/tool.py"));
}

TEST(PluginOpeners, AFollowedLinkOpensTheFileAsCodeReadOnlyWhenTheOpenerSays) {
    OpsVault v = opener_vault();
    add_opener_plugin(v.app, "a.code", {OpensSpec{{"data"}, {}, "code", std::nullopt, true}});
    follow_link(v.app, LinkTarget::Note("Projects/data.csv"), 0);
    ASSERT_TRUE(v.app.current_note);
    const OpenNote& note = v.app.notes[*v.app.current_note];
    EXPECT_EQ(note.path, v.root / "Projects/data.csv");
    EXPECT_TRUE(note.read_only);
    EXPECT_TRUE(v.shell->calls().empty()) << "the desktop is not asked";
    // A view other than code is left to its caller.
    open_code_file(v.app, v.root / "Projects/tool.py", PluginOpener{"a.code", "x", "player", false}, 0);
    EXPECT_EQ(v.app.notes.size(), 1u);
}

TEST(CardLinks, OpenTheirFileOrFollowTheirAddress) {
    OpsVault v = opener_vault();
    open_card_link(v.app, CardLink{std::nullopt, std::string("Ideas.md")}, 0);
    ASSERT_TRUE(v.app.current_note);
    EXPECT_EQ(v.app.notes[*v.app.current_note].path, v.root / "Ideas.md");
    open_card_link(v.app, CardLink{std::nullopt, std::string("Map.canvas")}, 0);
    EXPECT_EQ(v.app.boards.size(), 1u);
    EXPECT_EQ(active_tab_index(v.app), std::optional<std::size_t>(0)) << "the board is in front";
    open_card_link(v.app, CardLink{std::string("https://example.org"), std::nullopt}, 0);
    EXPECT_EQ(v.shell->calls(), (std::vector<RecordingShell::Call>{{"url", "https://example.org", false}}));
    open_card_link(v.app, CardLink{std::string("zotero://item"), std::nullopt}, 0);
    EXPECT_TRUE(v.app.pending_dialog) << "another scheme is asked about, as from a note";
    v.app.pending_dialog.reset();

    open_card_link(v.app, CardLink{std::nullopt, std::string("Projects/Gone.md")}, 0);
    EXPECT_EQ(v.app.status.text, "“Gone” isn't in this vault any more");
    open_card_link(v.app, CardLink{std::nullopt, std::string("../outside.md")}, 0);
    EXPECT_EQ(v.app.status.text, "“../outside.md” isn't in this vault") << "a path out of the vault opens nothing";
    open_card_link(v.app, CardLink{std::nullopt, std::string("Ideas.md")}, 0);
    EXPECT_EQ(active_tab_index(v.app), std::nullopt) << "a note in front is no board";
}

}  // namespace
}  // namespace tavrik
