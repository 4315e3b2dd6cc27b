#include <gtest/gtest.h>

#include "editor/frame/link_lookup.h"
#include "editor/frame/tests/frame_fixture.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {
namespace {

using test::FrameFixture;

// Where a painted line's text starts, plus an offset.
ImVec2 at_text(FrameFixture& f, std::string_view text, float dx = 0.0f) {
    const auto r = f.harness.painted_rect(text);
    EXPECT_TRUE(r) << text;
    if (!r) return {};
    return ImVec2(r->Min.x + dx, r->GetCenter().y);
}

void press(FrameFixture& f, ImVec2 at, Modifiers mods = {}) {
    f.harness.push(InputEvent::pointer_button({at.x, at.y}, PointerButton::Primary, true, mods));
    f.frame();
}
void release(FrameFixture& f, ImVec2 at) {
    f.harness.push(InputEvent::pointer_button({at.x, at.y}, PointerButton::Primary, false));
    f.frame();
}
void move(FrameFixture& f, ImVec2 at) {
    f.harness.pointer_move(at);
    f.frame();
}

TEST(PointerStage, ClickCountsCycleThroughCaretWordLine) {
    FrameFixture f("one two three\nnext line\n");
    const auto rect = *f.harness.painted_rect("one two three");
    const ImVec2 p(rect.Min.x + rect.GetWidth() * 6.0f / 13.0f, rect.GetCenter().y);  // inside "two"
    move(f, p);
    press(f, p);
    release(f, p);
    const std::size_t caret = f.editor.doc.primary_selection().head.value;
    ASSERT_TRUE(caret > 4 && caret < 7) << f.marks();
    const std::string single = f.marks();
    const std::string expected[] = {
        "one \u00abtwo\u00bb three\nnext line\n",
        "\u00abone two three\n\u00bbnext line\n",
        single,
    };
    for (const std::string& e : expected) {
        f.harness.advance(0.1);
        press(f, p);
        release(f, p);
        EXPECT_EQ(f.marks(), e);
    }
    f.harness.advance(0.1);
    // Later than 0.4 seconds, or farther than 5 points: a single click again.
    press(f, p);
    release(f, p);
    EXPECT_EQ(f.editor.pointer.click_count, 2);
    f.harness.advance(0.5);
    press(f, p);
    release(f, p);
    EXPECT_EQ(f.editor.pointer.click_count, 1);
    press(f, ImVec2(p.x + 6.0f, p.y));
    release(f, ImVec2(p.x + 6.0f, p.y));
    EXPECT_EQ(f.editor.pointer.click_count, 1);
}

TEST(PointerStage, ShiftExtendsAndAltAddsCarets) {
    FrameFixture f("alpha beta gamma\n");
    const ImVec2 a = at_text(f, "alpha beta gamma", 1.0f);
    f.click(a);
    EXPECT_EQ(f.marks(), "\u2038alpha beta gamma\n");
    f.harness.advance(1.0);
    const ImVec2 b = ImVec2(a.x + 200.0f, a.y);  // past the end
    Modifiers shift;
    shift.shift = true;
    f.click(b, shift);
    EXPECT_EQ(f.marks(), "\u00abalpha beta gamma\u00bb\n");
    f.harness.advance(1.0);
    f.click(a);
    f.harness.advance(1.0);
    Modifiers alt;
    alt.alt = true;
    f.click(b, alt);
    EXPECT_EQ(f.editor.doc.selections().size(), 2u);
    EXPECT_EQ(f.marks(), "\u2038alpha beta gamma\u2038\n");
}

TEST(PointerStage, WordDragKeepsTheFirstWordBothWays) {
    FrameFixture f("alpha beta gamma\n");
    const ImVec2 start = at_text(f, "alpha beta gamma", 1.0f);
    const auto rect = *f.harness.painted_rect("alpha beta gamma");
    const ImVec2 beta(start.x + rect.GetWidth() * 0.45f, start.y);
    move(f, beta);
    press(f, beta);
    release(f, beta);
    press(f, beta);  // a double click: "beta"
    EXPECT_EQ(f.marks(), "alpha \u00abbeta\u00bb gamma\n");
    move(f, ImVec2(rect.Max.x - 2.0f, beta.y));
    EXPECT_EQ(f.marks(), "alpha \u00abbeta gamma\u00bb\n");
    move(f, start);
    EXPECT_EQ(f.marks(), "\u00bbalpha beta\u00ab gamma\n");
    release(f, start);
    EXPECT_EQ(f.editor.drag_mode, DragMode::None);
}

TEST(PointerStage, DraggingAboveTheEditorScrollsUpWhileHeld) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\n";
    FrameFixture f(text);
    f.rect = ImRect(0, 100, 800, 500);
    f.editor.scroll_line = LineIdx(100);
    f.frame();
    const ImVec2 p = at_text(f, "line 105", 2.0f);
    move(f, p);
    press(f, p);
    f.harness.pointer_move(ImVec2(p.x, 40.0f));  // 60 points above the rect
    PlatformOutput out = f.frame();
    EXPECT_LT(f.editor.scroll_line.value, 100u);
    EXPECT_TRUE(out.repaint_after && *out.repaint_after == 0.0);
    const auto first = f.editor.scroll_line.value;
    f.harness.pointer_move(ImVec2(p.x, -200.0f));  // farther: faster
    f.frame();
    const auto second = f.editor.scroll_line.value;
    EXPECT_GT(first - second, 100u - first);
    release(f, ImVec2(p.x, -200.0f));
    const auto stopped = f.editor.scroll_line;
    f.frame();
    EXPECT_EQ(f.editor.scroll_line, stopped);
}

TEST(PointerStage, SecondaryClickKeepsASelectionItHits) {
    FrameFixture f("alpha beta gamma\n");
    const auto rect = *f.harness.painted_rect("alpha beta gamma");
    f.editor.doc.set_selection(Selection{CharIdx(0), CharIdx(5), std::nullopt});
    const ImVec2 inside(rect.Min.x + 3.0f, rect.GetCenter().y);
    move(f, inside);
    f.harness.pointer_press(inside, PointerButton::Secondary);
    f.frame();
    f.harness.pointer_release(inside, PointerButton::Secondary);
    f.frame();
    EXPECT_TRUE(f.response.context_menu.requested);
    EXPECT_FLOAT_EQ(f.response.context_menu.x, inside.x);
    EXPECT_EQ(f.marks(), "\u00abalpha\u00bb beta gamma\n");
    ASSERT_TRUE(f.editor.saved_selections);

    const ImVec2 outside(rect.Max.x + 30.0f, rect.GetCenter().y);
    move(f, outside);
    f.harness.pointer_press(outside, PointerButton::Secondary);
    f.frame();
    f.harness.pointer_release(outside, PointerButton::Secondary);
    f.frame();
    EXPECT_EQ(f.marks(), "alpha beta gamma\u2038\n");
    // The application's menu pick restores what was selected when the menu opened.
    push_editor_command(f.editor, EditorCommand::of(EditorCommand::Kind::RestoreSelections));
    f.frame();
    EXPECT_EQ(f.marks(), "\u00abalpha\u00bb beta gamma\n");
}

TEST(PointerStage, ReadOnlyPressLeavesTheSelectionAndFollowsLinks) {
    FrameFixture f("see [site](https://example.com) here\u2038\n");
    f.params.read_only = true;
    f.frame();
    const auto rect = *f.harness.painted_rect("see site here");
    const ImVec2 on_link(rect.Min.x + rect.GetWidth() * 0.45f, rect.GetCenter().y);
    f.click(on_link);
    EXPECT_EQ(f.marks(), "see [site](https://example.com) here\u2038\n");
    EXPECT_FALSE(f.editor.focused);
    ASSERT_TRUE(f.response.link);  // a read-only note follows on the release
    EXPECT_EQ(f.response.link->kind, FollowLink::Kind::Web);
    EXPECT_EQ(f.response.link->target, "https://example.com");
}

TEST(PointerStage, CtrlClickFollowsALinkInAWritableNote) {
    FrameFixture f("see [[Other note]] here\n");
    const auto rect = *f.harness.painted_rect("see Other note here");
    const ImVec2 on_link(rect.Min.x + rect.GetWidth() * 0.4f, rect.GetCenter().y);
    f.click(on_link, Modifiers::ctrl_only());
    ASSERT_TRUE(f.pressed.link);
    EXPECT_EQ(f.pressed.link->kind, FollowLink::Kind::Vault);
    EXPECT_EQ(f.pressed.link->target, "Other note");
    // The response lives one frame.
    EXPECT_FALSE(f.response.link);
}

TEST(PointerStage, PropertiesRowOpensThePanelOrTheText) {
    FrameFixture f("---\ntitle: Plan\n---\nbody\u2038\n");
    const auto row = f.harness.painted_rect("titlePlan");
    ASSERT_TRUE(row);
    const ImVec2 p(row->Min.x + 2.0f, row->GetCenter().y);
    f.click(p);
    EXPECT_TRUE(f.pressed.open_properties);
    f.harness.advance(1.0);
    move(f, p);
    press(f, p);
    release(f, p);
    press(f, p);
    EXPECT_FALSE(f.response.open_properties);
    EXPECT_EQ(f.marks(), "---\n\u2038title: Plan\n---\nbody\n");
    // With the caret in the front matter the lines show as text and the row is no button.
    f.harness.advance(1.0);
    f.click(p);
    EXPECT_FALSE(f.pressed.open_properties);
}

// The summary stands for the whole block: a press on it with a modifier and a drag up onto it
// put the head at the start of the body, never into the hidden lines.
TEST(PointerStage, PressesAndDragsOnThePropertiesRowStayInTheBody) {
    const std::string fm = "---\ntitle: Plan\n---\n";
    FrameFixture f(fm + "body\u2038\n");
    const auto row = f.harness.painted_rect("titlePlan");
    ASSERT_TRUE(row);
    const ImVec2 on_row(row->Min.x + 2.0f, row->GetCenter().y);
    const ImVec2 end = at_text(f, "body", 60.0f);
    Modifiers shift;
    shift.shift = true;
    f.click(on_row, shift);
    EXPECT_EQ(f.marks(), fm + "\u00bbbody\u00ab\n");

    f.harness.advance(1.0);
    move(f, end);
    press(f, end);
    move(f, on_row);
    move(f, ImVec2(on_row.x, on_row.y - 1.0f));
    EXPECT_EQ(f.marks(), fm + "\u00bbbody\u00ab\n");
    release(f, on_row);
    EXPECT_TRUE(f.harness.painted_rect("titlePlan"));
}

TEST(PointerStage, TaskBoxClickTogglesTheTask) {
    FrameFixture f("- [ ] buy milk\nafter\u2038\n");
    f.frame();
    // The box sits before the text, its middle 18 points left of it.
    const auto text = *f.harness.painted_rect("buy milk");
    f.click(ImVec2(text.Min.x - 18.0f, text.GetCenter().y));
    EXPECT_EQ(f.marks(), "- [x] buy milk\nafter\u2038\n");
}

TEST(PointerStage, AddRowBarInsertsARowBelow) {
    FrameFixture f("| a | b |\n| --- | --- |\n| 1 | 2 |\n");
    f.click(at_text(f, "1 2 ", 1.0f));
    ASSERT_TRUE(f.editor.focused);
    f.frame();
    // The add-row bar lies under the table's last row.
    const auto cell = *f.harness.painted_rect("1 2 ");
    bool inserted = false;
    for (float dy = 4.0f; dy < 40.0f && !inserted; dy += 2.0f) {
        f.harness.advance(1.0);
        f.click(ImVec2(cell.Min.x, cell.Max.y + dy));
        inserted = f.text().find("|   |   |") != std::string::npos || f.editor.doc.rope().len_lines() > 4;
    }
    EXPECT_TRUE(inserted) << f.text();
}

TEST(TableTidyTrigger, RepaintAtOnePointOhFiveAndTidyAfterASecond) {
    FrameFixture f("| a | b |\n| --- | --- |\n| 1 | 2 |\n");
    f.click(at_text(f, "1 2 ", 1.0f));
    // The first key writes the table tidy; the next ones edit the row in place and leave the
    // table to tidy.
    for (const char* key : {"3", "4"}) {
        f.harness.type(key);
        f.frame();
    }
    f.harness.type("5");
    PlatformOutput typed = f.frame();
    ASSERT_TRUE(f.editor.pending_table) << f.text();
    // Typing does not end the table edit: a repaint 1.05 s later lets the idle rule fire.
    PlatformOutput out = f.frame();
    ASSERT_TRUE(out.repaint_after);
    EXPECT_NEAR(*out.repaint_after, 1.05, 1e-9);
    f.harness.advance(0.5);
    f.frame();
    EXPECT_TRUE(f.editor.pending_table);
    f.harness.advance(0.6);
    f.frame();
    EXPECT_FALSE(f.editor.pending_table);
    (void)typed;
}

TEST(CaretBlink, VisibleForTheFirst055OfEverySecondThenSteady) {
    FrameFixture f("text\n");
    f.params.caret_blink = true;
    f.click(at_text(f, "text", 1.0f));
    const double moved = f.editor.last_caret_move;
    struct Phase {
        double t;
        double repaint;
    };
    for (const Phase& p : {Phase{0.2, 0.37}, Phase{0.7, 0.32}, Phase{1.1, 0.47}, Phase{4.9, 0.12}}) {
        f.harness.set_time(moved + p.t);
        PlatformOutput out = f.frame();
        ASSERT_TRUE(out.repaint_after) << p.t;
        EXPECT_NEAR(*out.repaint_after, p.repaint, 1e-6) << p.t;
    }
    f.harness.set_time(moved + 6.0);
    PlatformOutput still = f.frame();
    EXPECT_FALSE(still.repaint_after);
}

TEST(RevealStage, CaretIsBroughtInWithAMargin) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + "\n";
    FrameFixture f(text);
    auto reveal = [&](std::size_t line) {
        f.editor.doc.set_selection(Selection::caret(f.editor.doc.rope().line_to_char(LineIdx(line))));
        f.editor.reveal_request = true;
        f.frame();
        EXPECT_FALSE(f.editor.reveal_request);
        const auto r = f.harness.painted_rect("line " + std::to_string(line));
        EXPECT_TRUE(r) << line;
        return r.value_or(ImRect());
    };
    // Near the bottom of the view: its bottom moves up to a margin (90 points) above the bottom.
    const ImRect near = reveal(20);
    EXPECT_NEAR(near.Max.y, f.rect.Max.y - 90.0f, 1.0f);
    // Farther than a view below: a margin below the top.
    EXPECT_NEAR(reveal(150).Min.y, f.rect.Min.y + 90.0f, 1.0f);
    // Above the top: a margin below the top as well.
    EXPECT_NEAR(reveal(100).Min.y, f.rect.Min.y + 90.0f, 1.0f);
    // In view already: nothing moves.
    const LineIdx top = f.editor.scroll_line;
    reveal(105);
    EXPECT_EQ(f.editor.scroll_line, top);
}

TEST(CursorStage, ShapesOverTextLinksAndReadOnlyNotes) {
    FrameFixture f("see [site](https://example.com) here\nplain\n");
    const auto rect = *f.harness.painted_rect("see site here");
    const ImVec2 on_link(rect.Min.x + rect.GetWidth() * 0.45f, rect.GetCenter().y);
    f.harness.pointer_move(on_link);
    EXPECT_EQ(f.frame().cursor, CursorIcon::Text);
    // With Ctrl held the link is a pointing hand.
    f.harness.push(InputEvent::key_event(Key::ControlLeft, true, Modifiers::ctrl_only()));
    EXPECT_EQ(f.frame().cursor, CursorIcon::PointingHand);
    f.harness.push(InputEvent::key_event(Key::ControlLeft, false));
    f.frame();
    f.params.read_only = true;
    EXPECT_EQ(f.frame().cursor, CursorIcon::PointingHand);
    const auto plain = *f.harness.painted_rect("plain");
    f.harness.pointer_move(ImVec2(plain.Min.x + 4.0f, plain.GetCenter().y));
    EXPECT_EQ(f.frame().cursor, CursorIcon::Default);
    // A board card leaves the cursor to its board.
    f.params.read_only = false;
    f.params.compact = true;
    EXPECT_EQ(f.frame().cursor, CursorIcon::Default);
}

TEST(PointerStage, PdfPageBarTurnsPagesOpensAndReveals) {
    FrameFixture f("doc\n");
    note_layout::PlacedLine line;
    line.line = 0;
    note_layout::PdfPageLayout page;
    page.shown = 1;
    page.page_count = 3;
    page.has_picture = 1;
    page.width = 400.0f;
    page.height = 336.0f;
    page.picture_height = 300.0f;
    page.header = 1;
    page.path = "papers/a.pdf";
    line.layout.pdf_page = page;
    const float mid = 318.0f;
    auto press = [&](PointerPoint p) {
        EditorFrame frame{f.editor, f.params, f.rect, editor_ids(f.editor.widget_id)};
        frame.rows = {line};
        bool taken = false;
        f.harness.frame([&] {
            taken = click_text_item(frame, p);
            std::uint32_t* shown = gui().memory().get<std::uint32_t>(pdf_page_id(frame, page.path));
            line.layout.pdf_page->page_index = shown ? *shown : 0;
        });
        f.response = std::move(frame.response);
        return taken;
    };
    EXPECT_TRUE(press({44, mid}));  // next page
    EXPECT_EQ(line.layout.pdf_page->page_index, 1u);
    EXPECT_TRUE(press({18, mid}));  // previous page
    EXPECT_FALSE(press({18, mid}));  // the first page has no previous-page button
    EXPECT_EQ(line.layout.pdf_page->page_index, 0u);
    EXPECT_TRUE(press({200, 100}));  // the page picture
    ASSERT_TRUE(f.response.file_to_open);
    EXPECT_EQ(*f.response.file_to_open, (FileToOpen{"papers/a.pdf", 0}));
    EXPECT_TRUE(press({400 - 40, mid}));  // Open
    ASSERT_TRUE(f.response.picture);
    EXPECT_EQ(f.response.picture->path, "papers/a.pdf");
    EXPECT_FALSE(press({150, mid}));  // between the buttons
}

TEST(PointerStage, LeavingALineDropsTheEmptyStylePairTheCaretSatIn) {
    // Only the pair the caret was inside goes; an empty pair elsewhere on the line stays.
    const std::string span = "<span style=\"color:red\">";
    FrameFixture f("x" + span + "</span> <font color=blue></font>y\nsecond line\n");
    const ImVec2 second = at_text(f, "second line", 20.0f);
    f.click(second);
    f.editor.doc.set_selection(Selection::caret(CharIdx(1 + span.size())));
    f.frame();
    f.harness.advance(1.0);
    f.click(second);
    EXPECT_EQ(f.text(), "x <font color=blue></font>y\nsecond line\n");
}

}  // namespace
}  // namespace tavrik
