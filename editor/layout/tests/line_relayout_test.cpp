// Lines laid out through the kept galleys: a keystroke lays out again only the line it touched,
// and what comes from the cache equals a fresh layout.
#include <gtest/gtest.h>

#include <string>

#include "editor/input/editor_commands.h"
#include "editor/layout/layout_note.h"
#include "editor/layout/note_line_layout.h"
#include "editor/layout/tests/layout_fixture.h"
#include "editor/tests/editor_fixture.h"
#include "ui/kit/text/galley_cache.h"

namespace tavrik::note_layout {
namespace {

using test::LayoutFixture;

std::string sample_note() {
    std::string note;
    for (int i = 0; i < 12; ++i) {
        note += "## Part " + std::to_string(i) + "\n";
        note += "A paragraph with **bold** and a [[Link " + std::to_string(i) + "]] that wraps in a narrow column, "
                "line " + std::to_string(i) + ".\n";
        note += "- item " + std::to_string(i) + " with *emphasis*\n";
    }
    return note;
}

struct Relayout {
    LayoutFixture fx;
    tavrik::test::EditorFixture ed{sample_note()};
    GalleyCache cache;
    std::uint64_t pass = 0;

    Relayout() {
        fx.ctx.available_width = 260.0f;
        fx.ctx.galleys = &cache;
        ed.editor.focused = true;
        screen();  // the atlas gets every glyph the note uses
        fx.build_fonts();
        screen();
    }
    std::uint64_t lines() const { return ed.editor.doc.rope().len_lines(); }
    // Lays out every line in a new pass; returns how many texts were laid out afresh.
    std::uint64_t screen() {
        fx.ctx.galley_pass = ++pass;
        const std::uint64_t before = cache.layouts();
        for (std::uint64_t l = 0; l < lines(); ++l) (void)layout_note(ed.editor, fx.ctx, LineIdx(l));
        return cache.layouts() - before;
    }
    void type_at(std::uint64_t line, std::size_t column, std::string_view text) {
        const CharIdx at(ed.editor.doc.rope().line_to_char(LineIdx(line)).value + column);
        set_editor_selection(ed.editor, at, at);
        replace_selection(ed.editor, text, std::nullopt);
        parse_note(ed.editor, ed.params);
    }
};

TEST(LineRelayout, AKeystrokeLaysOutOnlyItsLine) {
    struct Case {
        const char* what;
        std::uint64_t line;
        std::size_t column;
        const char* typed;
    };
    const Case cases[] = {
        {"a letter in a paragraph", 4, 10, "x"},
        {"a letter in a list item", 8, 7, "y"},
        {"a letter in a heading", 9, 4, "z"},
        {"a space at a paragraph's end", 1, 40, " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Relayout r;
        ASSERT_EQ(r.screen(), 0u) << "an unchanged note lays nothing out again";
        // Moving the caret onto the line shows its markup: that line alone is laid out again.
        const CharIdx at(r.ed.editor.doc.rope().line_to_char(LineIdx(c.line)).value + c.column);
        set_editor_selection(r.ed.editor, at, at);
        (void)r.screen();
        r.type_at(c.line, c.column, c.typed);
        EXPECT_EQ(r.screen(), 1u);
        EXPECT_NE(test::shown_text(layout_note(r.ed.editor, r.fx.ctx, LineIdx(c.line))).find(c.typed),
                  std::string::npos);
    }
}

TEST(LineRelayout, KeptLayoutsEqualFreshOnesAfterEdits) {
    Relayout r;
    // The last edit opens a code fence: every line after it changes and is laid out again.
    const struct {
        std::uint64_t line;
        std::size_t column;
        const char* typed;
    } edits[] = {{4, 0, "**"}, {4, 8, "**"}, {2, 0, "> "}, {10, 0, "```\n"}};
    for (const auto& e : edits) {
        r.type_at(e.line, e.column, e.typed);
        r.screen();
        LayoutContext fresh = r.fx.ctx;
        fresh.galleys = nullptr;
        for (std::uint64_t l = 0; l < r.lines(); ++l) {
            SCOPED_TRACE(l);
            const LineLayout kept = layout_note(r.ed.editor, r.fx.ctx, LineIdx(l));
            const LineLayout redone = layout_note(r.ed.editor, fresh, LineIdx(l));
            ASSERT_EQ(kept.shaped == nullptr, redone.shaped == nullptr);
            if (!kept.shaped) continue;
            EXPECT_EQ(*kept.shaped->job, *redone.shaped->job);
            EXPECT_EQ(kept.shaped->rows.size(), redone.shaped->rows.size());
            EXPECT_EQ(kept.shaped->glyphs.size(), redone.shaped->glyphs.size());
            EXPECT_EQ(kept.source_to_shown, redone.source_to_shown);
        }
    }
}

TEST(LineRelayout, TheEditorsLineLayoutKeepsGalleysAcrossFrames) {
    // Inside a frame the line layout uses the toolkit's cache for the frame's fonts.
    LayoutFixture fx;
    tavrik::test::EditorFixture ed{sample_note()};
    GalleyCache* used = nullptr;
    std::uint64_t laid_second = 0;
    for (int frame = 0; frame < 3; ++frame) {
        fx.harness.frame([&] {
            NoteLineLayout layout(fx.ctx);
            used = layout.context().galleys;
            if (!used) return;
            const std::uint64_t before = used->layouts();
            for (std::uint64_t l = 0; l < ed.editor.doc.rope().len_lines(); ++l)
                (void)layout.lay_out(ed.editor, LineIdx(l));
            laid_second = used->layouts() - before;
        });
        fx.build_fonts();
    }
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(laid_second, 0u);

    // Another font registry than the frame's gets no cache.
    FontRegistry other;
    LayoutContext elsewhere = fx.ctx;
    elsewhere.fonts = &other;
    fx.harness.frame([&] { EXPECT_EQ(NoteLineLayout(elsewhere).context().galleys, nullptr); });
}

}  // namespace
}  // namespace tavrik::note_layout
