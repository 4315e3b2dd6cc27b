// The outline of the note in front.
#include "app/panels/outline.h"

#include <gtest/gtest.h>

#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "editor/model/note_editor.h"
#include "editor/parse/parse_note.h"
#include "ui/kit/harness/harness.h"

namespace tavrik {
namespace {

void refresh_parse(NoteEditor& editor) {
    EditorParams params;
    parse_note(editor, params);
}

TEST(Outline, HeadingsTheCurrentOneAndGoingThere) {
    testing_app::TempVault v("tavrik-outline");
    v.note("a.md", "intro\n##  Plans \ntext\n# Top\nmore\n### Last");
    open_document(v.app, v.root / "a.md", true, {}, 0);
    OpenNote& note = v.app.notes[0];
    // The editor's parse of the text, as a frame would leave it.
    refresh_parse(note.editor);
    OutlineCache cache;
    const std::vector<OutlineHeading>& entries = outline_of(v.app, cache, 0);
    EXPECT_EQ(entries, (std::vector<OutlineHeading>{{"Plans", 1, 2}, {"Top", 3, 1}, {"Last", 5, 3}}));
    EXPECT_EQ(current_heading(entries, 1), std::nullopt);  // above the first heading
    EXPECT_EQ(current_heading(entries, 2), 0u);           // on its line
    EXPECT_EQ(current_heading(entries, 5), 1u);

    go_to_outline_line(v.app, 0, 5);
    const Selection& caret = note.editor.doc.primary_selection();
    EXPECT_EQ(caret.head, note.editor.doc.line_start(LineIdx(5)));
    EXPECT_EQ(caret.anchor, caret.head);
    go_to_outline_line(v.app, 0, 99);
    EXPECT_EQ(note.editor.doc.primary_selection().head, note.editor.doc.len_chars());
    EXPECT_TRUE(v.app.focus_editor_request);

    v.note("b.md", "no headings\n");
    open_document(v.app, v.root / "b.md", true, {}, 0);
    refresh_parse(v.app.notes[1].editor);
    EXPECT_TRUE(outline_of(v.app, cache, 1).empty());
}

TEST(Outline, ThePanelListsHeadingsAndAClickMovesTheCaret) {
    testing_app::TempVault v("tavrik-outline-draw");
    v.note("a.md", "# Top\ntext\n## Plans\nmore\n");
    v.note("b.md", "nothing here\n");
    open_document(v.app, v.root / "a.md", true, {}, 0);
    open_document(v.app, v.root / "b.md", true, {}, 0);
    refresh_parse(v.app.notes[0].editor);
    refresh_parse(v.app.notes[1].editor);
    Harness h;
    const ImRect panel(480, 40, 780, 580);
    auto body = [&] { outline_side_panel(v.app, panel, 0); };
    h.frame(body);
    const std::optional<ImRect> plans = h.painted_rect("Plans");
    ASSERT_TRUE(plans);
    // The rows keep the panel's 16-point insets.
    EXPECT_GE(plans->Min.x, panel.Min.x + 16.0f);
    EXPECT_LE(plans->Max.x, panel.Max.x - 16.0f);
    EXPECT_TRUE(h.painted_rect("Top"));
    v.app.focus_editor_request = false;
    h.click(plans->GetCenter(), body);
    EXPECT_EQ(v.app.notes[0].editor.doc.primary_selection().head, v.app.notes[0].editor.doc.line_start(LineIdx(2)));
    EXPECT_TRUE(v.app.focus_editor_request);

    h.frame([&] { outline_side_panel(v.app, panel, 1); });
    EXPECT_TRUE(h.painted_rect("No headings yet. Start a line with # and it shows up here."));
}

}  // namespace
}  // namespace tavrik
