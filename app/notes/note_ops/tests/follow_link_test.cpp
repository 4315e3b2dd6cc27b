// Following links: addresses, notes and headings, missing items made safely inside the vault,
// programs only after asking.
#include "app/notes/note_ops/follow_link.h"

#include <gtest/gtest.h>

#include "app/notes/documents/go_to_heading.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/note_ops/tests/ops_vault.h"
#include "app/process/record/app.h"
#include "app/process/vault/rescan.h"
#include "app/process/vault/tests/shown_notices.h"
#include "core/excalidraw/drawing_file.h"

namespace tavrik {
namespace {

using testing_app::OpsVault;
using Call = RecordingShell::Call;

OpsVault sample_vault() {
    return OpsVault({{"Ideas.md", "# Ideas\n\nIntro\n\n## My plans\n\nPlan text\n"},
                     {"Projects/Plan.md", "# Plan\n\n## Goals\n"},
                     {"Projects/run.sh", "#!/bin/sh\necho hi\n"},
                     {"Projects/data.csv", "a,b\n"},
                     {"Projects/board.canvas", std::string(kEmptyBoardText)}});
}

std::size_t caret_line(const App& app, std::size_t note) {
    const Document& doc = app.notes[note].editor.doc;
    return doc.rope().char_to_line(doc.primary_selection().head).value;
}

TEST(FollowLink, OutsideAddresses) {
    struct Case {
        std::string text;
        std::vector<Call> calls;
        bool asks;
    };
    const Case cases[] = {
        {"https://example.org/a?b", {{"url", "https://example.org/a?b", false}}, false},
        {"HTTP://example.org", {{"url", "HTTP://example.org", false}}, false},
        {"mailto:someone@example.org", {{"url", "mailto:someone@example.org", false}}, false},
        {"zotero://select/items/1", {}, true},
        {"file:///etc/passwd", {}, true},
        {"plain words", {}, false},
        {"C:\\Windows", {}, false},
        {"x:", {}, false},
    };
    for (const Case& c : cases) {
        OpsVault v = sample_vault();
        follow_link(v.app, LinkTarget::Url(c.text), 0);
        EXPECT_EQ(v.shell->calls(), c.calls) << c.text;
        ASSERT_EQ(v.app.pending_dialog.has_value(), c.asks) << c.text;
        if (c.asks) {
            auto& asked = std::get<dialog_kind::OpenOutside>(*v.app.pending_dialog);
            EXPECT_EQ(asked.text, c.text);
            EXPECT_FALSE(asked.program);
        }
    }
}

TEST(FollowLink, ANoteWithAHeadingOpensAsPreviewAtTheHeading) {
    OpsVault v = sample_vault();
    follow_link(v.app, LinkTarget::Note("ideas#My%20plans|shown text"), 0);
    ASSERT_EQ(v.app.notes.size(), 1u);
    EXPECT_EQ(v.app.notes[0].path, v.root / "Ideas.md");
    EXPECT_TRUE(v.app.notes[0].preview);
    ASSERT_TRUE(v.app.current_note);
    EXPECT_EQ(caret_line(v.app, 0), 4u);
    EXPECT_TRUE(v.app.notes[0].editor.reveal_request);
    EXPECT_TRUE(v.app.notes[0].editor.reveal_at_top);

    // An anchor alone moves within the current note; "-" reads as a space.
    follow_link(v.app, LinkTarget::Note("#ideas"), 0);
    EXPECT_EQ(caret_line(v.app, 0), 0u);
    follow_link(v.app, LinkTarget::Note("#my-plans"), 0);
    EXPECT_EQ(caret_line(v.app, 0), 4u);
    follow_link(v.app, LinkTarget::Note("#Nowhere"), 0);
    EXPECT_EQ(*v.app.status.text, "\u201cIdeas\u201d has no heading \u201cNowhere\u201d");
}

TEST(FollowLink, AnAnchorAloneWithoutACurrentNoteDoesNothing) {
    OpsVault v = sample_vault();
    follow_link(v.app, LinkTarget::Note("#Goals"), 0);
    EXPECT_TRUE(v.app.notes.empty());
    EXPECT_FALSE(v.app.status.text);
}

TEST(FollowLink, ProgramsAskFirstAndOtherFilesGoToTheSystem) {
    OpsVault v = sample_vault();
    follow_link(v.app, LinkTarget::Note("Projects/run.sh"), 0);
    ASSERT_TRUE(v.app.pending_dialog);
    auto& asked = std::get<dialog_kind::OpenOutside>(*v.app.pending_dialog);
    EXPECT_EQ(asked.text, (v.root / "Projects/run.sh").string());
    EXPECT_TRUE(asked.program);
    EXPECT_TRUE(v.shell->calls().empty());

    follow_link(v.app, LinkTarget::Note("data.csv"), 0);
    EXPECT_EQ(v.shell->calls(), (std::vector<Call>{{"file", (v.root / "Projects/data.csv").string(), false}}));
}

// A link to a card of a board opens the board centred on that card, selected alone.
TEST(FollowLink, ACardLinkOpensTheBoardAtTheCard) {
    OpsVault v(std::map<std::string, std::string>{{"Map.canvas", R"({"nodes":[{"id":"a","type":"text","text":"A","x":0,"y":0,"width":100,"height":100},)"
                               R"({"id":"b","type":"text","text":"B","x":1000,"y":500,"width":200,"height":100}]})"}});
    follow_link(v.app, LinkTarget::Note("Map.canvas#^b"), 0);
    ASSERT_EQ(v.app.boards.size(), 1u);
    BoardEditor& board = *v.app.boards[0].editor;
    EXPECT_EQ(board.selection(), (std::vector<std::string>{"b"}));
    EXPECT_EQ(board.view_centre(), (BoardPoint{1100, 550}));
    follow_link(v.app, LinkTarget::Note("Map.canvas#^gone"), 0);
    EXPECT_EQ(v.app.status.text, "There's no card “gone” on “Map”");
    EXPECT_EQ(board.selection(), (std::vector<std::string>{"b"}));
}

TEST(FollowLink, MissingItemsAreMadeInsideTheVault) {
    struct Case {
        std::string link;
        std::string made;  // vault path, empty for nothing
        std::string status;
    };
    const Case cases[] = {
        {"Sub/Deeper/New note#Part|shown", "Sub/Deeper/New note.md", ""},
        {"../Elsewhere", "Elsewhere.md", ""},
        {"../../..//x/../Deep", "x/Deep.md", ""},
        {"Lists.txt", "Lists.txt", ""},
        // The board is made and opens in a tab.
        {"Maps/Flow.canvas", "Maps/Flow.canvas", ""},
        {"photo.PNG", "", "There's no photo.PNG in this vault"},
        {"scan.pdf", "", "There's no scan.pdf in this vault"},
        {"talk.mp3", "", "There's no talk.mp3 in this vault"},
        {"Art/sketch.excalidraw", "Art/sketch.excalidraw", ""},
        {"..", "", ""},
    };
    for (const Case& c : cases) {
        OpsVault v = sample_vault();
        const auto before = std::distance(std::filesystem::recursive_directory_iterator(v.root),
                                          std::filesystem::recursive_directory_iterator());
        follow_link(v.app, LinkTarget::Note(c.link), 0);
        const auto after = std::distance(std::filesystem::recursive_directory_iterator(v.root),
                                         std::filesystem::recursive_directory_iterator());
        EXPECT_EQ(v.app.status.text.value_or(""), c.status) << c.link;
        if (c.made.empty()) {
            EXPECT_EQ(after, before) << c.link;
            continue;
        }
        ASSERT_TRUE(v.has(c.made)) << c.link;
        EXPECT_FALSE(std::filesystem::exists(v.root.parent_path() / "Elsewhere.md"));
        if (c.made.ends_with(".excalidraw")) {
            EXPECT_EQ(v.text(c.made), write_drawing(Drawing{}));
            ASSERT_EQ(v.app.drawings.size(), 1u);
            EXPECT_EQ(v.app.drawings[0].path, v.root / c.made);
        } else if (c.made.ends_with(".canvas")) {
            EXPECT_EQ(v.text(c.made), kEmptyBoardText);
            EXPECT_EQ(v.text(c.made).size(), 28u);
            ASSERT_EQ(v.app.boards.size(), 1u);
            EXPECT_EQ(v.app.boards[0].path, v.root / c.made);
        } else {
            ASSERT_EQ(v.app.notes.size(), 1u) << c.link;
            EXPECT_EQ(v.app.notes[0].path, v.root / c.made);
            EXPECT_FALSE(v.app.notes[0].preview);
        }
    }
}

// A link to a file the vault leaves out makes no empty note beside it: the status line says why.
// The vault tells of such files once, dot-named notes too.
TEST(FollowLink, ALinkToAFileTheVaultHidesMakesNothingAndSaysWhy) {
    OpsVault v({{"Links.md", "[[back\\slash]] [[a:b]] [[.plan]]"},
                {"back\\slash.md", "kept"},
                {"a:b.md", "kept"},
                {".plan.md", "kept"},
                {".git/config.md", "not a note of the vault"}});
    rescan_tail(v.app, v.app.tree.unaddressable, 0);
    std::map<std::string, std::string> told;
    for (const Notice& n : testing_app::shown_notices(v.app)) told[n.heading.value_or("")] = n.text;
    EXPECT_EQ(told["Some files aren't shown"].substr(0, 14), "a:b.md, back\\s") << told["Some files aren't shown"];
    EXPECT_EQ(told["Some notes are hidden"],
              ".plan.md: a name that starts with a dot is hidden, in a vault as on the system. Rename them without "
              "the dot to see them here.");

    struct Case {
        std::string link, status;
    };
    const Case cases[] = {
        {"back\\slash", "“back\\slash.md” isn't shown: a name with a colon or a backslash in it can't be used in a "
                        "vault. Rename it to follow links to it."},
        {"a:b.md", "“a:b.md” isn't shown: a name with a colon or a backslash in it can't be used in a vault. Rename it "
                   "to follow links to it."},
        {".plan#Part", "“.plan.md” is hidden: a name that starts with a dot is hidden, in a vault as on the system. "
                       "Rename it without the dot to follow links to it."},
    };
    for (const Case& c : cases) {
        const auto before = std::distance(std::filesystem::recursive_directory_iterator(v.root),
                                          std::filesystem::recursive_directory_iterator());
        follow_link(v.app, LinkTarget::Note(c.link), 0);
        const auto after = std::distance(std::filesystem::recursive_directory_iterator(v.root),
                                         std::filesystem::recursive_directory_iterator());
        EXPECT_EQ(after, before) << c.link;
        EXPECT_TRUE(v.app.notes.empty()) << c.link;
        EXPECT_EQ(v.app.status.text.value_or(""), c.status) << c.link;
    }
    // A name with a colon that no hidden file holds is still made, cleaned.
    follow_link(v.app, LinkTarget::Note("Meeting: notes"), 0);
    EXPECT_TRUE(v.has("Meeting notes.md"));
}

// A listed entry the vault never reads opens nothing, and the status line says why.
TEST(FollowLink, AnUnreadableEntryOpensNothingAndSaysWhy) {
    OpsVault v(std::map<std::string, std::string>{{"Ideas.md", "x"}});
    const std::filesystem::path outside = v.root.parent_path() / (v.root.filename().string() + "-outside.md");
    write_file(outside, "private");
    std::filesystem::create_symlink(outside, v.root / "Away.md");
    std::filesystem::create_symlink(v.root / "nothing-here", v.root / "broken");
    v.rescan();
    ASSERT_EQ(v.app.tree.unreadable.size(), 2u);
    open_document(v.app, v.root / "Away.md", true, {}, 0);
    EXPECT_TRUE(v.app.notes.empty());
    EXPECT_EQ(v.app.status.text.value_or(""),
              "“Away.md” can't be opened: it's a pipe, a device, or a link that leads out of the vault or to nothing, "
              "so tavrik lists it but never reads it");
    open_vault_file(v.app, v.root / "broken", 0);
    EXPECT_TRUE(v.shell->calls().empty());
    EXPECT_EQ(v.app.status.text.value_or("").substr(0, 28), "“broken” can't be opened");
    std::filesystem::remove(outside);
}

TEST(FollowLink, AMissingNoteWhoseNameIsTakenMeanwhileGetsTheNextName) {
    OpsVault v = sample_vault();
    // The lookup predates the file, so the link counts as missing.
    v.note("Late.md", "already here");
    follow_link(v.app, LinkTarget::Note("Late"), 0);
    EXPECT_EQ(v.text("Late.md"), "already here");
    ASSERT_TRUE(v.has("Late 2.md"));
    ASSERT_EQ(v.app.notes.size(), 1u);
    EXPECT_EQ(v.app.notes[0].path, v.root / "Late 2.md");
}

TEST(FollowLink, NothingWithoutAVault) {
    App app;
    auto shell = std::make_shared<RecordingShell>();
    app.shell = shell;
    follow_link(app, LinkTarget::Note("Anything"), 0);
    follow_link(app, std::nullopt, 0);
    EXPECT_TRUE(app.notes.empty());
    EXPECT_TRUE(shell->calls().empty());
}

TEST(FollowLink, AMissingTargetBecomesCleanedPathParts) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"Projects/Plan", "Projects/Plan"},
        {"Projects//Plan", "Projects/Plan"},
        {"../../etc/passwd", "etc/passwd"},
        {".hidden/x", "hidden/x"},
        {"a: b?/c*d", "a b/cd"},
        {"/", std::nullopt},
        {"..", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [target, path] : cases) EXPECT_EQ(link_target_path(target), path) << target;
}

TEST(VaultLinkParts, ReadsNameAnchorAndShownText) {
    struct Case {
        std::string text, name;
        std::optional<std::string> heading, block;
    };
    const Case cases[] = {
        {" Note ", "Note", {}, {}},
        {"Note#A%20B|alias", "Note", "A B", {}},
        {"Board.canvas#^card1", "Board.canvas", {}, "card1"},
        {"Note#^", "Note", {}, {}},
        {"Note|shown#not anchor", "Note", {}, {}},
        {"#  Top  ", "", "Top", {}},
        {"Note#", "Note", {}, {}},
    };
    for (const Case& c : cases) {
        VaultLinkParts parts = vault_link_parts(c.text);
        EXPECT_EQ(parts.name, c.name) << c.text;
        EXPECT_EQ(parts.heading, c.heading) << c.text;
        EXPECT_EQ(parts.block_id, c.block) << c.text;
    }
}

}  // namespace
}  // namespace tavrik
