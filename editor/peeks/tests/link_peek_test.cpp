#include "editor/peeks/link_peek.h"

#include <gtest/gtest.h>

#include "core/text/rope.h"
#include "editor/embeds/embed_cache.h"
#include "editor/model/note_editor.h"
#include "editor/parse/parse_note.h"
#include "ui/kit/basics/kit_text.h"
#include "ui/kit/basics/raised.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/tests/kit_fixture.h"

namespace tavrik {
namespace {

// Cards for the tests: a footnote as a titled text; links get no card.
class TextPeekCards final : public PeekCards {
public:
    explicit TextPeekCards(const Theme& theme) : theme_(theme) {}
    std::optional<PeekCardLayout> footnote_card(std::string_view label, const std::shared_ptr<const EmbedContent>& content) override;
    std::optional<PeekCardLayout> link_card(std::string_view) override { return std::nullopt; }

private:
    const Theme& theme_;
};

std::optional<PeekCardLayout> TextPeekCards::footnote_card(std::string_view label, const std::shared_ptr<const EmbedContent>& content) {
    const std::string source = content ? content->text.to_string() : std::string();
    const std::string* text = content ? &source : nullptr;
    const float inner = peek_card_width - 28.0f;
    const std::string title = "Footnote " + std::string(label);
    GalleyPtr head = layout_plain_text(text ? title : std::string_view{}, theme_.text_muted, 12.5f, inner);
    GalleyPtr body = layout_plain_text(text ? std::string_view(*text) : std::string_view(missing_footnote_text(label)),
                                       theme_.text, 14.0f, inner);
    const float head_h = text ? height_of(head) + 6.0f : 0.0f;
    const ImVec2 size(peek_card_width, 14.0f + head_h + height_of(body) + 14.0f);
    const Theme& theme = theme_;
    PeekCardLayout out;
    out.size = size;
    out.paint = [head, body, head_h, size, &theme, has_title = text != nullptr](ImDrawList* dl, ImVec2 at) {
        const ImRect card(at, ImVec2(at.x + size.x, at.y + size.y));
        card_frame(theme, 0, theme.raised, 9.0f, 0.0f).paint(dl, card);
        if (has_title) draw_text(dl, head, ImVec2(at.x + 14.0f, at.y + 14.0f), theme.text_muted);
        draw_text(dl, body, ImVec2(at.x + 14.0f, at.y + 14.0f + head_h), theme.text);
    };
    return out;
}


NoteEditor parsed(const std::string& text) {
    NoteEditor e = new_note_editor(Document(text), 7);
    EditorParams params;
    parse_note(e, params);
    return e;
}

CharIdx char_of(const NoteEditor& e, std::string_view needle, std::size_t plus = 1) {
    const std::string text = e.doc.rope().to_string();
    const std::size_t at = text.find(needle);
    EXPECT_NE(at, std::string::npos) << needle;
    return e.doc.rope().byte_to_char(ByteIdx(at + plus));
}

TEST(PeekTargets, FootnoteReferencesAndDefinitions) {
    NoteEditor e = parsed("See [[Plans]] and https://example.com here[^n1].\n\n[^n1]: The note.\n");
    auto ref = footnote_ref_at_char(e, char_of(e, "n1]."));
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->label, "n1");
    EXPECT_TRUE(ref->is_reference);
    auto def = footnote_ref_at_char(e, char_of(e, "n1]:"));
    ASSERT_TRUE(def);
    EXPECT_FALSE(def->is_reference);  // the label of a definition is never peeked
}

TEST(PeekTargets, FootnoteLabelsCompareWithoutCase) {
    EXPECT_TRUE(same_footnote_label("Note", "Note"));
    EXPECT_TRUE(same_footnote_label("ÉTÉ", "été"));
    EXPECT_FALSE(same_footnote_label("a", "b"));
}

TEST(PeekTargets, FootnoteTextReadsItsContinuations) {
    struct Case {
        const char* name;
        const char* text;
        std::optional<std::string> expect;
    } cases[] = {
        {"indented then gap then paragraph", "x[^a]\n\n[^a]: First.\n    Second.\n\nOutside.\n",
         "First.\nSecond."},
        {"unindented line right after", "x[^a]\n\n[^a]: First.\nSecond.\n", "First.\nSecond."},
        {"indented after a gap", "x[^a]\n\n[^a]: First.\n\n    More.\n", "First.\n\nMore."},
        {"a heading ends it", "x[^a]\n\n[^a]: First.\n# Head\n", "First."},
        {"a list item ends it", "x[^a]\n\n[^a]: First.\n- item\n", "First."},
        {"the next definition ends it", "x[^a]\n\n[^a]: First.\n[^b]: Other.\n", "First."},
        {"label without case", "x[^a]\n\n[^A]: Upper.\n", "Upper."},
        {"empty definition", "x[^a]\n\n[^a]:   \n", std::nullopt},
        {"no definition", "x[^zz]\n", std::nullopt},
    };
    for (const Case& c : cases) {
        NoteEditor e = parsed(c.text);
        const char* label = std::string_view(c.name) == "no definition" ? "zz" : "a";
        EXPECT_EQ(footnote_text(e.doc.rope(), e.footnote_defs, label), c.expect) << c.name;
    }
    EXPECT_EQ(missing_footnote_text("x"), "There's no [^x]: under the note to say what this is");
}

PeekHover on(PeekKind kind, std::string target, ImVec2 pointer) {
    PeekHover h;
    h.hovering = true;
    h.pointer = pointer;
    h.found_kind = kind;
    h.found_target = std::move(target);
    return h;
}

PeekHover off(ImVec2 pointer) {
    PeekHover h;
    h.hovering = true;
    h.pointer = pointer;
    return h;
}

TEST(PeekTracking, DelaysTypingAndCtrl) {
    LinkPeek p;
    track_peek(p, on(PeekKind::Link, "Plans", {100, 100}), 10.0);
    ASSERT_EQ(p.kind, PeekKind::Link);
    EXPECT_EQ(p.anchor.x, 100.0f);
    // Typed at 9.5: nothing until 10.5, and no repaint is asked for it.
    PeekWait w = peek_wait(p, false, 10.2, 9.5);
    EXPECT_FALSE(w.show);
    EXPECT_FALSE(w.repaint_after);
    w = peek_wait(p, false, 10.5, 9.5);
    EXPECT_FALSE(w.show);
    EXPECT_NEAR(*w.repaint_after, 0.1, 1e-9);
    EXPECT_TRUE(peek_wait(p, false, 10.61, 9.5).show);
    // Ctrl shows at once, even while typing.
    EXPECT_TRUE(peek_wait(p, true, 10.0, 10.0).show);
    // The same link again keeps the start; another link restarts it.
    track_peek(p, on(PeekKind::Link, "Plans", {105, 100}), 10.3);
    EXPECT_EQ(p.started_at, 10.0);
    track_peek(p, on(PeekKind::Link, "Other", {300, 100}), 10.4);
    EXPECT_EQ(p.started_at, 10.4);
    EXPECT_EQ(p.target, "Other");
}

TEST(PeekTracking, GraceAroundTheCardAndClosing) {
    LinkPeek p;
    track_peek(p, on(PeekKind::Footnote, "n1", {100, 100}), 1.0);
    p.card_shown = true;
    p.card_rect = ImRect(76, 120, 536, 220);
    // Crossing the 20-point gap onto the card keeps it.
    EXPECT_FALSE(track_peek(p, off({100, 110}), 2.0));
    EXPECT_FALSE(p.leaving);
    EXPECT_FALSE(track_peek(p, off({300, 200}), 2.1));
    // 30 points below the card: leaving, closed 0.25 s later.
    auto again = track_peek(p, off({300, 250}), 2.2);
    EXPECT_TRUE(p.leaving);
    ASSERT_TRUE(again);
    EXPECT_NEAR(*again, 0.25, 1e-9);
    track_peek(p, off({300, 250}), 2.3);
    EXPECT_TRUE(p.kind);
    track_peek(p, off({300, 250}), 2.45);
    EXPECT_FALSE(p.kind);

    // Over the card's part outside the editor counts as away from it.
    track_peek(p, on(PeekKind::Footnote, "n1", {100, 100}), 3.0);
    p.card_shown = true;
    p.card_rect = ImRect(76, 120, 536, 220);
    PeekHover outside = off({300, 200});
    outside.outside_editor = true;
    track_peek(p, outside, 4.0);
    EXPECT_TRUE(p.leaving);
    // Coming back before the close cancels the leave without restarting the delay.
    track_peek(p, on(PeekKind::Footnote, "n1", {101, 100}), 4.1);
    EXPECT_FALSE(p.leaving);
    EXPECT_EQ(p.started_at, 3.0);
}

class PeekFrames : public KitTest {};

TEST_F(PeekFrames, FootnoteCardShowsAndItsClickMovesTheCaret) {
    NoteEditor e = parsed("x[^a]\n\n[^a]: First.\n");
    TextPeekCards cards(theme);
    LinkPeek p;
    track_peek(p, on(PeekKind::Footnote, "a", {100, 100}), 0.0);
    PeekFrameInput in{7, &theme, false, 0.7, -10.0, &cards};
    std::optional<std::string> asked;
    auto definition_at = [&](std::string_view label) -> std::optional<CharIdx> {
        asked = std::string(label);
        return CharIdx(13);
    };
    PeekFrameResult r;
    auto draw = [&] { r = show_link_peek(p, e.doc.rope(), e.footnote_defs, in, definition_at); };
    frame(draw);
    EXPECT_TRUE(p.card_shown);
    ASSERT_TRUE(p.content);
    EXPECT_EQ(p.content->text.to_string(), "First.");
    EXPECT_EQ(p.card_rect.Min.x, 76.0f);
    EXPECT_EQ(p.card_rect.Min.y, 120.0f);
    EXPECT_EQ(p.card_rect.GetWidth(), 460.0f);
    EXPECT_TRUE(h.painted_rect("First."));
    EXPECT_TRUE(h.painted_rect("Footnote a"));
    click({200, 140}, draw);
    EXPECT_EQ(asked, "a");
    EXPECT_EQ(r.caret_to, CharIdx(13));
    EXPECT_FALSE(p.kind);
}

TEST_F(PeekFrames, LinkCardClickFollowsTheLink) {
    struct OneCard final : PeekCards {
        std::optional<PeekCardLayout> footnote_card(std::string_view, const std::shared_ptr<const EmbedContent>&) override { return {}; }
        std::optional<PeekCardLayout> link_card(std::string_view) override {
            return PeekCardLayout{{200, 100}, [](ImDrawList*, ImVec2) {}};
        }
    } cards;
    NoteEditor e = parsed("[[Plans]]\n");
    LinkPeek p;
    track_peek(p, on(PeekKind::Link, "Plans", {100, 100}), 0.0);
    PeekFrameInput in{7, &theme, true, 0.0, 0.0, &cards};
    PeekFrameResult r;
    auto draw = [&] { r = show_link_peek(p, e.doc.rope(), e.footnote_defs, in, {}); };
    frame(draw);
    click({150, 150}, draw);
    ASSERT_TRUE(r.follow);
    EXPECT_EQ(*r.follow, "Plans");
    // The built-in cards do not preview links: the peek stays open without a card.
    TextPeekCards text_cards(theme);
    track_peek(p, on(PeekKind::Link, "Plans", {100, 100}), 0.0);
    in.cards = &text_cards;
    frame(draw);
    EXPECT_TRUE(p.kind);
    EXPECT_FALSE(p.card_shown);
}

}  // namespace
}  // namespace tavrik
