// The notes under a folder as a script sees them, the texts whole-vault operations start from,
// and the two questions a script asks about them.
#include "app/commands/item_lists/note_lists.h"

#include <gtest/gtest.h>

#include "app/notes/documents/note_tabs.h"
#include "app/commands/item_lists/host_asks.h"
#include "core/vault/hidden_paths.h"
#include "app/notes/note_ops/tests/ops_vault.h"
#include "app/notes/rewrite/replace_all.h"
#include "app/tests/app_test_util.h"

namespace tavrik {
namespace {

using testing_app::OpsVault;
using Files = std::map<std::string, std::string>;
using Texts = std::vector<std::string>;

TEST(NoteLists, VaultRelativeOrWhole) {
    EXPECT_EQ(vault_relative_or_whole("/v/a/b.md", "/v"), "a/b.md");
    EXPECT_EQ(vault_relative_or_whole("/v2/a.md", "/v"), "/v2/a.md");
    EXPECT_EQ(vault_relative_or_whole("/elsewhere/x.md", "/v"), "/elsewhere/x.md");
    EXPECT_EQ(vault_relative_or_whole(std::string("/o/\xff.md"), "/v"), "/o/\xef\xbf\xbd.md");
}

TEST(NoteLists, NotesUnderAFolderComponentByComponent) {
    const std::vector<std::filesystem::path> notes = {"/v/a.md", "/v/Projects/p.md", "/v/Projects/Deep/d.md",
                                                      "/v/Projects2/q.md", "/v/Other/o.md"};
    struct Case { const char* folder; Texts want; };
    for (const Case& c : {
             Case{"", {"a.md", "Projects/p.md", "Projects/Deep/d.md", "Projects2/q.md", "Other/o.md"}},
             Case{"Projects", {"Projects/p.md", "Projects/Deep/d.md"}},
             Case{"Projects/", {"Projects/p.md", "Projects/Deep/d.md"}},
             Case{"Projects/Deep", {"Projects/Deep/d.md"}},
             Case{"Nowhere", {}},
         }) {
        Result<Texts> got = notes_under_folder("/v", notes, c.folder);
        ASSERT_TRUE(got.ok()) << c.folder;
        EXPECT_EQ(*got, c.want) << c.folder;
    }
    for (const char* bad : {"..", "Projects/../..", "Projects//Deep", "a/./b"}) {
        Result<Texts> got = notes_under_folder("/v", notes, bad);
        ASSERT_FALSE(got.ok()) << bad;
        EXPECT_EQ(got.error(), "\u201c" + std::string(bad) + "\u201d isn't a folder in the vault");
    }
}

TEST(NoteLists, GatheredTextsTakeOpenTabsAndScriptQuestionsAreAnswered) {
    OpsVault v(Files{{"Plan.md", "alpha beta\n"}, {"Notes/Other.md", "gamma\n"}, {"Notes/Deep/More.md", "ALPHA\n"}});
    v.app.search.build(*v.app.fs, v.app.tree);
    // The note changes on disk after the search entries were made; its open tab shows the change.
    testing_app::write_file(v.root / "Notes/Other.md", "gamma alpha\n");
    open_document(v.app, v.root / "Notes/Other.md", true, OpenOptions{}, 0.0);
    ASSERT_EQ(v.app.notes.size(), 1u);
    // The notes replace in all notes goes through.
    std::map<std::filesystem::path, std::string> got;
    for (auto& [path, text] : replace_candidates(v.app, "Alpha", false)) got[path] = text;
    ASSERT_TRUE(got.contains(v.root / "Notes/Other.md"));
    EXPECT_EQ(got.at(v.root / "Notes/Other.md"), "gamma alpha\n");
    EXPECT_EQ(got.at(v.root / "Plan.md"), "alpha beta\n");
    EXPECT_EQ(got.at(v.root / "Notes/Deep/More.md"), "ALPHA\n");

    using namespace script;
    AskAnswer listed = handle_ask(v.app, "p", AppAsk(ask::ListNotes{"Notes"}));
    ASSERT_TRUE(std::holds_alternative<answer::Data>(listed));
    const ValueList* texts = std::get<answer::Data>(listed).value.as_list();
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(*texts, (ValueList{"Notes/Deep/More.md", "Notes/Other.md"}));
    AskAnswer refused = handle_ask(v.app, "p", AppAsk(ask::ListNotes{"../x"}));
    ASSERT_TRUE(std::holds_alternative<answer::Failed>(refused));
    EXPECT_EQ(std::get<answer::Failed>(refused).reason, "\u201c../x\u201d isn't a folder in the vault");
    // No plugin puts anything into places in this build: an empty list.
    AskAnswer places = handle_ask(v.app, "p", AppAsk(ask::PlaceEntries{"lanes"}));
    ASSERT_TRUE(std::holds_alternative<answer::Data>(places));
    EXPECT_EQ(std::get<answer::Data>(places).value, PlainData(ValueList{}));
    EXPECT_TRUE(std::holds_alternative<answer::Failed>(handle_ask(v.app, "p", AppAsk(ask::IsSealed{}))));

    App closed;
    ASSERT_FALSE(notes_under_folder(closed, "").ok());
}

TEST(HostAsks, TextsAndPropertyTypesAnswerAsPlainData) {
    EXPECT_EQ(texts_answer({"b", "a", "b"}), PlainData(ValueList{"b", "a", "b"}));
    EXPECT_EQ(texts_answer({}), PlainData(ValueList{}));

    const FrontMatter front = parse_properties(
        "---\nStatus: done\ntags: [a]\ncount: 3\nwhen: 2024-01-05\nicon: star\nfree: words\n---\nBody\n");
    const std::vector<PropertySpec> specs = {{"status", "list", {}}, {"count", "text", {}}};
    const PlainData types = property_types_answer(front.properties, specs);
    const ValueMap expected = {{"Status", Value("list")}, {"tags", Value("tags")},  {"count", Value("text")},
                               {"when", Value("date")},   {"icon", Value("icon")},  {"free", Value("text")}};
    EXPECT_EQ(types, PlainData(expected));
    EXPECT_EQ(property_types_answer({}, specs), PlainData(ValueMap{}));
}

TEST(NoteLists, ScriptsAskWhichNotesHaveAPropertyAndWhatIsHidden) {
    OpsVault v(Files{{"a.md", "---\nstatus: done\n---\nA\n"},
                     {"Work/b.md", "---\nStatus: [open, done]\n---\n"},
                     {"c.md", "---\nstatus: open\n---\n"},
                     {"d.md", "plain\n"}});
    using namespace script;
    const auto data = [&](const App& app, AppAsk q) {
        AskAnswer a = handle_ask(app, "p", q);
        EXPECT_TRUE(std::holds_alternative<answer::Data>(a));
        return std::holds_alternative<answer::Data>(a) ? std::get<answer::Data>(a).value : PlainData();
    };
    // Vault paths in path order, the key compared ignoring case.
    EXPECT_EQ(data(v.app, ask::NotesWithProperty{"STATUS", std::nullopt}),
              PlainData(ValueList{"Work/b.md", "a.md", "c.md"}));
    EXPECT_EQ(data(v.app, ask::NotesWithProperty{"status", PlainData(std::string("done"))}),
              PlainData(ValueList{"Work/b.md", "a.md"}));
    EXPECT_EQ(data(v.app, ask::NotesWithProperty{"rating", std::nullopt}), PlainData(ValueList{}));

    // A path in a hidden folder is hidden too; blanks and slashes around it don't count.
    ASSERT_TRUE(mark_hidden(v.app.vault_state.hidden_paths, v.root, v.root / "Work", true));
    struct Case { const char* path; bool hidden; };
    for (const Case& c : {Case{"Work", true}, Case{" /Work/b.md/ ", true}, Case{"Work/none.md", true},
                          Case{"a.md", false}, Case{"Workshop/x.md", false}, Case{"../x", false}, Case{"", false}}) {
        EXPECT_EQ(data(v.app, ask::IsHidden{c.path}), PlainData(c.hidden)) << c.path;
    }
    App closed;
    AskAnswer none = handle_ask(closed, "p", AppAsk(ask::IsHidden{"a.md"}));
    ASSERT_TRUE(std::holds_alternative<answer::Failed>(none));
    EXPECT_EQ(std::get<answer::Failed>(none).reason, "there's no vault open");
}

}  // namespace
}  // namespace tavrik
