#include "app/notes/rewrite/replace_all.h"

#include <gtest/gtest.h>

#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/process/record/app.h"
#include "app/tests/app_test_util.h"
#include "core/history/history_store.h"
#include "core/vault/index_queries.h"
#include "core/vault/vault_index.h"
#include "core/vault/vault_tree.h"
#include "editor/find/find_match.h"

namespace tavrik {
namespace {

using testing_app::make_temp_dir;
using testing_app::read_file;
using testing_app::write_file;

struct Vault : testing_app::TempVault {
    Vault() : TempVault("tavrik-rewrite") {}
    // The tree, index and corpus as a vault scan leaves them.
    void scan() {
        app.tree = read_vault_tree(*app.fs);
        std::vector<const VaultTreeNode*> nodes;
        collect_note_nodes(app.tree.nodes, nodes);
        for (const VaultTreeNode* n : nodes) update_note_entry(app.index, n->path, read_file(n->path));
        app.tags.clear();
        for (TagCount& t : sorted_tags(app.index)) app.tags.push_back(t.name);
        app.search.build(*app.fs, app.tree);
        app.corpus_ready = true;
    }
    ReplaceAllDialog& dialog() { return *app.replace_all; }
    void type(std::string query, std::string with = "", bool match_case = false, bool pattern = false) {
        dialog().query = std::move(query);
        dialog().with_text = std::move(with);
        dialog().match_case = match_case;
        dialog().use_pattern = pattern;
        recompute_matches(app, dialog());
    }
};

TEST(NoteMatches, PreviewLinesShowTheEditsInPlace) {
    VaultIndex index;
    const std::string text = "  alpha cat cat\nnone\ncat at end\nx cat\ncat\n";
    std::vector<TextEdit> edits;
    for (std::size_t at = text.find("cat"); at != std::string::npos; at = text.find("cat", at + 1))
        edits.push_back({at, at + 3, "dog"});
    NoteMatches m = note_matches(index, std::filesystem::path("/v"), "/v/sub/Pets.md", text, edits);
    EXPECT_EQ(m.title, "Pets");
    EXPECT_EQ(m.path_text, "sub/Pets.md");
    EXPECT_EQ(m.count, 5u);
    ASSERT_EQ(m.lines.size(), 3u);
    EXPECT_EQ(m.lines[0].text, "alpha dog dog");
    EXPECT_EQ(m.lines[0].highlights, (std::vector<std::pair<std::size_t, std::size_t>>{{6, 9}, {10, 13}}));
    EXPECT_EQ(m.lines[1].text, "dog at end");
    EXPECT_EQ(m.lines[2].text, "x dog");
    // An edit at a line feed, and one at the very end, still make a line and move on.
    NoteMatches feed = note_matches(index, std::nullopt, "/elsewhere/a.md", "ab\ncd", {{2, 3, " "}, {5, 5, "!"}});
    EXPECT_EQ(feed.path_text, "");
    ASSERT_EQ(feed.lines.size(), 2u);
    EXPECT_EQ(feed.lines[0].text, "ab");
    EXPECT_EQ(feed.lines[1].text, "cd!");
}

TEST(RenameTag, InputChecksAndSummaries) {
    Vault v;
    v.note("a.md", "#plans and #plans/trip and #plansx\n");
    v.note("b.md", "---\ntags: [Plans]\n---\n#other\n");
    v.note("c.md", "nothing\n");
    v.scan();
    ask_rename_tag(v.app, "plans");
    ASSERT_TRUE(v.app.replace_all);
    EXPECT_EQ(v.dialog().tagged_notes.size(), 2u);
    recompute_matches(v.app, v.dialog());
    EXPECT_FALSE(action_enabled(v.dialog()));
    EXPECT_EQ(summary_line(v.app, v.dialog()), "#plans is in 2 notes. Type its new name.");
    EXPECT_EQ(dialog_title(v.dialog()), "Rename #plans");

    struct Case {
        std::string query;
        std::optional<std::string> error;
        std::string summary;
    };
    const Case cases[] = {
        {"  ", "A tag needs a name.", "#plans is in 2 notes. Type its new name."},
        {"two words", "A tag can't have a space, a # or a comma in it.", "#plans is in 2 notes. Type its new name."},
        {"a,b", "A tag can't have a space, a # or a comma in it.", "#plans is in 2 notes. Type its new name."},
        {" ##goals ", std::nullopt, "3 places in 2 notes become #goals."},
        {"Plans", std::nullopt, "3 places in 2 notes become #Plans."},
        {"OTHER", std::nullopt, "3 places in 2 notes become #OTHER. #OTHER is a tag already, so the two become one."},
    };
    for (const Case& c : cases) {
        v.dialog().query = c.query;
        recompute_matches(v.app, v.dialog());
        EXPECT_EQ(v.dialog().error, c.error) << c.query;
        EXPECT_EQ(summary_line(v.app, v.dialog()), c.summary) << c.query;
    }
    v.dialog().query = "goals";
    recompute_matches(v.app, v.dialog());
    EXPECT_EQ(action_label(v.dialog()), "Rename in 2 notes");
    ASSERT_EQ(v.dialog().matches.size(), 2u);
    EXPECT_EQ(v.dialog().matches[0].lines[0].text, "#goals and #goals/trip and #plansx");

    run_rewrite(v.app, v.dialog(), 1.0);
    EXPECT_EQ(read_file(v.root / "a.md"), "#goals and #goals/trip and #plansx\n");
    EXPECT_EQ(read_file(v.root / "b.md"), "---\ntags: [goals]\n---\n#other\n");
    EXPECT_EQ(v.app.status.text, "Renamed #plans to #goals in 2 notes");
    EXPECT_TRUE(std::find(v.app.tags.begin(), v.app.tags.end(), "goals") != v.app.tags.end());
    // Each note that wasn't open keeps its old text as a version.
    HistoryStore store = HistoryStore::open(v.app.fs, v.app.device_id);
    EXPECT_EQ(store.list_versions("a.md").size(), 1u);
}

TEST(RenameTag, FixtureVaultKeepsOldTextsAndSkipsCode) {
    Vault v;
    v.note("a.md", "#project and #project/alpha\n");
    v.note("b.md", "---\ntags: [Project/beta]\n---\nBody\n");
    v.note("c.md", "Text #projectx\n\n```\n#project in code\n```\n");
    v.note("d.md", "mail: ann@example and bob@example\n");
    v.scan();
    ask_rename_tag(v.app, "project");
    ASSERT_EQ(v.dialog().tagged_notes.size(), 2u);
    v.dialog().query = "work";
    recompute_matches(v.app, v.dialog());
    EXPECT_EQ(summary_line(v.app, v.dialog()), "3 places in 2 notes become #work.");
    run_rewrite(v.app, v.dialog(), 0);
    EXPECT_EQ(read_file(v.root / "a.md"), "#work and #work/alpha\n");
    EXPECT_EQ(read_file(v.root / "b.md"), "---\ntags: [work/beta]\n---\nBody\n");
    EXPECT_EQ(read_file(v.root / "c.md"), "Text #projectx\n\n```\n#project in code\n```\n");
    // Each rewritten note's history holds its old text.
    HistoryStore store = HistoryStore::open(v.app.fs, v.app.device_id);
    for (const auto& [name, old] : {std::pair<std::string, std::string>{"a.md", "#project and #project/alpha\n"},
                                    {"b.md", "---\ntags: [Project/beta]\n---\nBody\n"}}) {
        std::vector<VersionEntry> versions = store.list_versions(name);
        ASSERT_EQ(versions.size(), 1u) << name;
        TextCache cache;
        EXPECT_EQ(store.read_version_text(versions[0], cache), old) << name;
    }

    v.scan();
    start_replace_in_notes(v.app);
    v.type("(\\w+)@", "$1 at ", false, true);
    EXPECT_TRUE(action_enabled(v.dialog()));
    EXPECT_EQ(summary_line(v.app, v.dialog()), "2 matches in 1 note.");
    run_rewrite(v.app, v.dialog(), 0);
    EXPECT_EQ(read_file(v.root / "d.md"), "mail: ann at example and bob at example\n");
    v.type("(\\w+@", "$1", false, true);
    EXPECT_FALSE(action_enabled(v.dialog()));
    EXPECT_EQ(action_label(v.dialog()), "Replace");
}

TEST(ReplaceAll, WaitsForTheCorpusAndCountsInTheSingular) {
    Vault v;
    v.note("a.md", "one apple\n");
    v.note("b.md", "two pears\n");
    start_replace_in_notes(v.app);
    EXPECT_TRUE(v.app.corpus_wanted);
    v.type("apple", "plum");
    EXPECT_EQ(summary_line(v.app, v.dialog()), "Reading your notes…");
    EXPECT_FALSE(v.dialog().matched_for);
    v.scan();
    recompute_matches(v.app, v.dialog());  // the first frame after the corpus, no typing
    EXPECT_EQ(summary_line(v.app, v.dialog()), "1 match in 1 note.");
    EXPECT_EQ(action_label(v.dialog()), "Replace in 1 note");
    v.type("");
    EXPECT_EQ(summary_line(v.app, v.dialog()), "Type what to find.");
    v.type("kiwi");
    EXPECT_EQ(summary_line(v.app, v.dialog()), "Found in no note.");
    v.type("(ap", "", false, true);
    ASSERT_TRUE(v.dialog().error);
    EXPECT_TRUE(v.dialog().error->starts_with("That isn't a pattern: ")) << *v.dialog().error;
    EXPECT_EQ(v.dialog().error->find("error:"), std::string::npos);
    EXPECT_FALSE(action_enabled(v.dialog()));
    EXPECT_EQ(summary_line(v.app, v.dialog()), "Found in no note.");
}

TEST(ReplaceAll, RewritesOpenNotesInTheirTabsAndOthersOnDisk) {
    Vault v;
    v.note("a.md", "Cat é cat\n");
    v.note("b.md", "cat food\n");
    v.note("c.md", "the cat is read-only\n");
    v.note("gone/d.md", "cat in a folder that goes\n");
    v.scan();
    open_document(v.app, v.root / "a.md", true, {}, 0);
    open_document(v.app, v.root / "c.md", true, OpenOptions{std::nullopt, true}, 0);
    v.app.notes[0].editor.doc.insert_text("cat ");  // unsaved: the tab's text counts
    start_replace_in_notes(v.app);
    v.type("(c)at", "${1}ow", false, true);
    EXPECT_EQ(match_count(v.dialog()), 6u);
    EXPECT_EQ(note_count(v.dialog()), 4u);

    // d's folder becomes a file after the list was made: its write fails.
    std::filesystem::remove_all(v.root / "gone");
    write_file(v.root / "gone", "in the way");
    run_rewrite(v.app, v.dialog(), 2.0);
    OpenNote& a = v.app.notes[0];
    EXPECT_EQ(a.editor.doc.rope().to_string(), "cow Cow é cow\n");
    EXPECT_EQ(read_file(v.root / "a.md"), "Cat é cat\n");  // the autosave writes it later
    ASSERT_TRUE(a.editor.doc.undo());
    EXPECT_EQ(a.editor.doc.rope().to_string(), "cat Cat é cat\n");
    EXPECT_EQ(read_file(v.root / "b.md"), "cow food\n");
    EXPECT_EQ(read_file(v.root / "c.md"), "the cat is read-only\n");
    EXPECT_EQ(v.app.notes[1].editor.doc.rope().to_string(), "the cat is read-only\n");
    EXPECT_EQ(read_file(v.root / "gone"), "in the way");
    EXPECT_EQ(v.app.status.text, "Replaced in 2 notes; 2 couldn't be written, and are as they were");
    EXPECT_TRUE(v.app.corpus_wanted);
}

TEST(ReplaceAll, NarrowingAPatternsCandidatesFindsWhatEveryNoteWould) {
    Vault v;
    const char* texts[] = {"Cat and cat", "CATS", "dog", "é café", "x", "", "concatenate", "c\nat", "a-b"};
    for (std::size_t i = 0; i < std::size(texts); ++i) v.note("n" + std::to_string(i) + ".md", texts[i]);
    v.scan();
    for (const char* pattern : {"(c)at", "cat|dog", "x*", "[Cc]at\\b", "é+", "(?i)CAT", "ca(t|f)", "a.b", "c\\nat"}) {
        for (bool match_case : {false, true}) {
            Result<Replacer> finder = prepare_replacement(pattern, "", match_case, true);
            ASSERT_TRUE(finder) << pattern;
            std::vector<std::string> every;
            for (const auto& [key, slot] : v.app.search.entries()) {
                if (!replacement_edits(*finder, slot.entry.text).empty()) every.push_back(*slot.key);
            }
            std::vector<std::string> narrowed;
            for (const auto& [path, text] : replace_candidates(v.app, pattern, true)) {
                if (!replacement_edits(*finder, text).empty()) narrowed.push_back(path.string());
            }
            std::sort(every.begin(), every.end());
            EXPECT_EQ(narrowed, every) << pattern << " " << match_case;
        }
    }
}

TEST(ReplaceAll, ListsFortyNotesAtMost) {
    Vault v;
    for (int i = 0; i < 45; ++i) v.note("n" + std::to_string(100 + i) + ".md", "word\n");
    v.scan();
    start_replace_in_notes(v.app);
    v.type("word", "w");
    EXPECT_EQ(note_count(v.dialog()), 45u);
    EXPECT_EQ(summary_line(v.app, v.dialog()), "45 matches in 45 notes.");
}

}  // namespace
}  // namespace tavrik
