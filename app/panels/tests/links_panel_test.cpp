// The links panel's rows for the note in front, its cache and "Link it".
#include "app/panels/links_panel.h"

#include <gtest/gtest.h>

#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/rename_entry.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/process/vault/rescan.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/theme/color_words.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;
using testing_app::read_file;
using testing_app::TempVault;

struct LinksVault : TempVault {
    LinksVault() : TempVault("tavrik-links") {}
    void scan() {
        rescan_vault(app, std::nullopt, std::nullopt, 0);
        app.search.build(*app.fs, app.tree);
        app.corpus_ready = true;
    }
    std::size_t open(const std::string& name) {
        open_document(app, root / name, true, {}, 0);
        for (std::size_t i = 0; i < app.notes.size(); ++i)
            if (app.notes[i].path == root / name) return i;
        ADD_FAILURE() << name << " did not open";
        return 0;
    }
    const LinksPanelCache& cache() const { return app.vault_state.links_panel; }
};

TEST(LinksPanel, NoteNames) {
    LinksVault v;
    struct Case {
        const char* file;
        const char* title;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"A.md", "A", {}},
        {"Plan.md", "PLAN", {"Plan"}},
        {"Plan.md", "Quarterly plan", {"Quarterly plan", "Plan"}},
        {"Plan.md", "  Idea ", {"Plan", "Idea"}},
        {"Café.md", "Tapas", {"Tapas", "Café"}},
        {"x.md", nullptr, {}},
        {".hidden", nullptr, {".hidden"}},
    };
    for (const Case& c : cases) {
        const stdfs::path note = v.note(c.file, c.title ? std::string("---\ntitle: ") + c.title + "\n---\n" : "text\n");
        v.scan();
        EXPECT_EQ(note_names(v.app, note), c.names) << c.file << " / " << (c.title ? c.title : "-");
        stdfs::remove(note);
    }
}

TEST(LinksPanel, RowsOfTheNoteInFront) {
    LinksVault v;
    v.note("Tea.md", "---\ntitle: Tea time\n---\nSee [[Plan]] and [[plan]], ![[missing.png]], [[Nowhere]] and ![[pic.png]].\n");
    v.note("pic.png", "png");
    v.note("Plan.md", "# Plan\n");
    v.note("Linker.md", "[[Tea]] first, then [[Tea]] again.\n");
    v.note("Five.md", "tea tea tea tea tea\n");
    v.note("Zed.md", "Tea time, tea, tea.\n");
    v.note("Abe.md", "tea and tea and tea\n");
    v.note("InLink.md", "only [[Tea|tea]] here, linked\n");
    v.scan();
    const std::size_t front = v.open("Tea.md");
    refresh_links_panel(v.app, front);
    const LinksPanelCache& c = v.cache();

    ASSERT_EQ(c.backlinks.size(), 2u);  // Linker and InLink, path order
    EXPECT_EQ(c.backlinks[0].path.filename(), "InLink.md");
    EXPECT_EQ(c.backlinks[1].path.filename(), "Linker.md");
    EXPECT_EQ(c.backlinks[1].lines.size(), 2u);

    std::vector<std::pair<std::string, std::size_t>> mentions;
    for (const MentionRow& m : c.mentions) mentions.emplace_back(m.path.filename().string(), m.count);
    // Five first; then the two with three by name; "Tea time" counts once; never the note itself
    // and never a mention inside a link.
    EXPECT_EQ(mentions, (std::vector<std::pair<std::string, std::size_t>>{{"Five.md", 5}, {"Abe.md", 3}, {"Zed.md", 3}}));

    ASSERT_EQ(c.outgoing.size(), 4u);  // Plan once however it is written
    EXPECT_EQ(c.outgoing[0].target, "Plan");
    EXPECT_TRUE(c.outgoing[0].resolved);
    EXPECT_FALSE(c.outgoing[0].flag);
    EXPECT_EQ(c.outgoing[1].target, "missing.png");
    EXPECT_FALSE(c.outgoing[1].resolved);
    EXPECT_TRUE(c.outgoing[1].flag);  // "Not found"
    EXPECT_EQ(c.outgoing[2].target, "Nowhere");
    EXPECT_FALSE(c.outgoing[2].flag);  // "Not created": offers Create
    EXPECT_EQ(c.outgoing[3].target, "pic.png");
    EXPECT_TRUE(c.outgoing[3].resolved);
    EXPECT_TRUE(c.outgoing[3].flag);  // not a note

    // Editing the note in front refreshes its own links only.
    v.app.vault_state.links_panel.backlinks.clear();
    v.app.notes[front].editor.doc.insert_text("[[Extra]] ");
    refresh_links_panel(v.app, front);
    EXPECT_EQ(v.cache().outgoing.size(), 5u);
    EXPECT_TRUE(v.cache().backlinks.empty());
}

TEST(LinksPanel, ALinkRowShowsThreeSnippetsOfTheOpenTextWithTitleColourAndFolder) {
    LinksVault v;
    v.note("Tea.md", "# Tea\n");
    const std::string five = "---\ntitle: Fifth\ncolor: red\n---\n[[Tea]] 1\n[[Tea|t]] 2\n[[Tea]] 3\n[[Tea]] 4\n[[Tea]] 5\n";
    const stdfs::path deep = v.note("Sub/Deep/Five.md", five);
    const stdfs::path top = v.note("Top.md", "[[Tea]] and [Tea](Tea.md) and [[Other]]\n");
    v.scan();

    const LinkRow row = link_row(v.app, deep, five, {"Tea"});
    EXPECT_EQ(row.path, deep);
    EXPECT_EQ(row.title, "Fifth");
    EXPECT_EQ(row.color, color_from_name_or_hex("red"));
    EXPECT_EQ(row.folder, "Sub/Deep");
    ASSERT_EQ(row.snippets.size(), 3u);  // five links, three shown, earliest first
    EXPECT_EQ(row.snippets[0].text, "[[Tea]] 1");
    EXPECT_EQ(row.snippets[1].text, "[[Tea|t]] 2");
    EXPECT_EQ(row.snippets[2].text, "[[Tea]] 3");

    // Only the targets asked for; a note at the top has no folder and is titled by its name.
    const std::string top_text = "[[Tea]] and [Tea](Tea.md) and [[Other]]\n";
    const LinkRow plain = link_row(v.app, top, top_text, {"Tea", "Tea.md"});
    EXPECT_EQ(plain.title, "Top");
    EXPECT_EQ(plain.folder, "");
    EXPECT_FALSE(plain.color);
    EXPECT_EQ(plain.snippets.size(), 2u);
    EXPECT_EQ(link_row(v.app, top, top_text, {"Other"}).snippets.size(), 1u);

    // An open tab's text wins over the text the caller had.
    v.open("Top.md");
    EXPECT_TRUE(link_row(v.app, top, "nothing here\n", {"Other"}).snippets.size() == 1u);
    (void)v.app.notes.back().editor.doc.replace_range(CharIdx(0), CharIdx(0), "x ");
    const LinkRow live = link_row(v.app, top, top_text, {"Tea"});
    ASSERT_EQ(live.snippets.size(), 1u);
    EXPECT_EQ(live.snippets[0].text, "x [[Tea]] and [Tea](Tea.md) and [[Other]]");
}

// The backlinks follow what the open tabs show, not what their files held at the last save.
TEST(LinksPanel, AnOpenTabCountsWithItsUnsavedText) {
    LinksVault v;
    v.note("Welcome.md", "# Welcome\n\nSee [[Plan]].\n");
    v.note("Plan.md", "# Plan\n\nTo [[Welcome]]\n");
    v.note("Notes/Other.md", "Link to [Plan](../Plan.md)\n");
    v.scan();
    const std::size_t welcome = v.open("Welcome.md");
    v.open("Plan.md");
    auto backlinks = [&] {
        std::size_t front = 0;
        while (front < v.app.notes.size() && v.app.notes[front].path.filename() != "Roadmap.md") ++front;
        v.app.vault_state.links_panel.backlinks_stale = true;
        refresh_links_panel(v.app, front);
        std::vector<std::string> names;
        for (const BacklinkRow& row : v.cache().backlinks) names.push_back(row.relative);
        return names;
    };

    // The rename rewrites Welcome in its tab; its file keeps the old link until a save.
    FsResult<RewriteCounts> renamed = rename_entry(v.app, v.root / "Plan.md", v.root / "Roadmap.md", 0);
    ASSERT_TRUE(renamed) << renamed.error();
    EXPECT_EQ(renamed->notes, 2u);
    ASSERT_EQ(read_file(v.root / "Welcome.md"), "# Welcome\n\nSee [[Plan]].\n");
    EXPECT_EQ(backlinks(), (std::vector<std::string>{"Notes/Other.md", "Welcome.md"}));

    // A link taken out of the tab's text goes too, once the list is rebuilt; undone, it is back.
    Document& doc = v.app.notes[welcome].editor.doc;
    (void)doc.replace_range(CharIdx(0), doc.rope().len_chars(), "# Welcome\n");
    EXPECT_EQ(backlinks(), (std::vector<std::string>{"Notes/Other.md"}));
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(backlinks(), (std::vector<std::string>{"Notes/Other.md", "Welcome.md"}));

    // Edited while it is the note in front, the tab counts with that text once another is.
    refresh_links_panel(v.app, welcome);
    (void)doc.replace_range(CharIdx(0), doc.rope().len_chars(), "# Welcome\n");
    EXPECT_EQ(backlinks(), (std::vector<std::string>{"Notes/Other.md"}));
}

// An open tab's snippets are cut from the lines its links lie on: the same as its whole text,
// as the file has it, gives.
TEST(LinksPanel, AnOpenTabsSnippetsAreTheOnesItsWholeTextGives) {
    const std::string long_line = std::string(300, 'x') + " [[Hub]] " + std::string(300, 'y');
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"in a line", "# A\n\nbefore [[Hub]] after\n"},
        {"CRLF lines", "one\r\ntwo [[Hub|alias]] three\r\nfour [Hub](Hub.md)\r\n"},
        {"a link over two lines", "a [Hub\nlink](Hub.md) b\n"},
        {"a long line", long_line + "\n"},
        {"an embed at the very end", "text ![[Hub]]"},
        {"letters of several bytes, four links", "\u00e9 \u00fc [[Hub]] \u00f1\n[[Hub]]\n\n[[Hub]]\n[[Hub]]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinksVault v;
        v.note("Hub.md", "# Hub\n");
        v.note("From.md", c.text);
        v.scan();
        v.open("Hub.md");
        auto snippets = [&] {
            const std::size_t hub = v.open("Hub.md");
            v.app.vault_state.links_panel.backlinks_stale = true;
            refresh_links_panel(v.app, hub);
            EXPECT_EQ(v.cache().backlinks.size(), 1u);
            return v.cache().backlinks.empty() ? std::vector<MentionLine>{} : v.cache().backlinks[0].lines;
        };
        const std::vector<MentionLine> closed = snippets();
        EXPECT_FALSE(closed.empty());
        v.open("From.md");
        EXPECT_EQ(snippets(), closed);
    }
}

TEST(LinksPanel, ASingleLetterNoteFindsNoMentionsAndReadingWaitsForTheSearchEntries) {
    LinksVault v;
    v.note("Q.md", "q\n");
    v.note("Other.md", "q Q q\n");
    v.scan();
    refresh_links_panel(v.app, v.open("Q.md"));
    EXPECT_TRUE(v.cache().mentions.empty());
    EXPECT_TRUE(v.cache().names.empty());

    v.app.corpus_ready = false;
    v.app.corpus_wanted = false;
    v.app.vault_state.links_panel = {};
    refresh_links_panel(v.app, 0);
    EXPECT_TRUE(v.cache().reading);
    EXPECT_TRUE(v.app.corpus_wanted);
}

TEST(LinksPanel, LinkItKeepsTheWordsAndRefusesAMovedMention) {
    LinksVault v;
    v.note("Tea.md", "# Tea\n");
    v.note("Shut.md", "I like tea a lot.\n");
    v.note("Exact.md", "I like Tea a lot.\n");
    v.scan();
    const std::size_t front = v.open("Tea.md");
    refresh_links_panel(v.app, front);
    link_mention(v.app, front, v.root / "Shut.md", {7, 10}, 0);
    EXPECT_EQ(read_file(v.root / "Shut.md"), "I like [[Tea|tea]] a lot.\n");
    link_mention(v.app, front, v.root / "Exact.md", {7, 10}, 0);
    EXPECT_EQ(read_file(v.root / "Exact.md"), "I like [[Tea]] a lot.\n");
    EXPECT_TRUE(v.cache().mentions_stale);

    // An open mentioning note is changed in its tab, as one undo step.
    v.note("Open.md", "tea\n");
    const std::size_t open = v.open("Open.md");
    link_mention(v.app, front, v.root / "Open.md", {0, 3}, 0);
    EXPECT_EQ(v.app.notes[open].editor.doc.rope().to_string(), "[[Tea|tea]]\n");
    EXPECT_EQ(read_file(v.root / "Open.md"), "tea\n");

    // The words moved: nothing is written.
    v.note("Moved.md", "Now, tea.\n");
    v.app.vault_state.links_panel.mentions_stale = false;
    link_mention(v.app, front, v.root / "Moved.md", {7, 10}, 0);
    EXPECT_EQ(read_file(v.root / "Moved.md"), "Now, tea.\n");
    EXPECT_EQ(v.app.status.text, "That mention has moved since; the list is looked at again");
    EXPECT_TRUE(v.cache().mentions_stale);
}

TEST(LinksPanel, ThePanelDrawsItsSectionsAndOpensAClickedBacklink) {
    LinksVault v;
    v.note("Plan.md", "Goals\n");
    v.note("Log.md", "first line\nsee [[Plan]] here\n");
    v.note("Lonely.md", "no links at all\n");
    v.scan();
    const std::size_t plan = v.open("Plan.md");
    Harness h({.screen_size = {400, 700}});
    const ImRect panel(0, 0, 400, 700);
    auto body = [&] { show_links_panel(v.app, panel, plan, 0); };
    h.frame(body);
    EXPECT_TRUE(h.painted_rect("LINKED MENTIONS  \u00b7  1"));
    EXPECT_TRUE(h.painted_rect("OUTGOING LINKS  \u00b7  0"));
    EXPECT_TRUE(h.painted_rect("This note doesn't link anywhere yet."));
    EXPECT_TRUE(h.painted_rect("Log"));
    // The mention's line under the note; a click on it opens the note at the link.
    const std::optional<ImRect> line = h.painted_rect("see [[Plan]] here");
    ASSERT_TRUE(line);
    h.click(line->GetCenter(), body);
    ASSERT_TRUE(v.app.current_note);
    const OpenNote& opened = v.app.notes[*v.app.current_note];
    EXPECT_EQ(opened.path, v.root / "Log.md");
    EXPECT_EQ(opened.editor.doc.primary_selection().head, opened.editor.doc.rope().byte_to_char(ByteIdx(17)));

    const std::size_t lonely = v.open("Lonely.md");
    h.frame([&] { show_links_panel(v.app, panel, lonely, 0); });
    EXPECT_TRUE(h.painted_rect("No notes link here yet. Link to this note with [[its name]] and it shows up here."));
}

}  // namespace
}  // namespace tavrik
