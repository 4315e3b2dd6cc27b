// A note of one very long line lays out in bounded memory: only the stretch that holds the
// caret is laid out, "…" standing for each hidden end.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "core/document/edit_text.h"
#include "editor/caret/hidden_tags.h"
#include "editor/layout/layout_blocks.h"
#include "editor/layout/layout_note.h"
#include "editor/layout/tests/layout_fixture.h"
#include "editor/model/note_editor.h"
#include "editor/parse/parse_note.h"
#include "editor/view/char_at_point.h"
#include "fs/disk_file.h"
#include "shared/tests/bounded_child.h"
#include "shared/utf8.h"

namespace tavrik::note_layout {
namespace {

using test::LayoutFixture;
using test::shown_text;

// Words with a two-byte letter and some markup, to about `bytes` bytes and no line break.
std::string long_line(std::size_t bytes) {
    static constexpr std::string_view kWords = "lorem ipsum **dolor** sit amét, consectetur `adipiscing` elit ";
    std::string out;
    out.reserve(bytes + kWords.size());
    while (out.size() < bytes) out += kWords;
    out += "THE END";
    return out;
}

TEST(LongLine, AStretchAroundTheCaretIsLaidOut) {
    LayoutFixture fx;
    const std::string line = long_line(3 * kLaidOutStretchBytes);
    NoteEditor e = new_note_editor(Document(line), 7);
    EditorParams params;
    parse_note(e, params);
    e.focused = true;
    const std::size_t count = utf8_char_count(line);
    struct Case {
        const char* name;
        std::size_t caret;
        bool hidden_before, hidden_after;
    };
    const Case cases[] = {
        {"at the start", 0, false, true},
        {"in the middle", count / 2, true, true},
        {"at the end", count, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool focused : {true, false}) {
            e.focused = focused;
            e.doc.set_primary_selection(Selection::caret(CharIdx(c.caret)));
            const LineLayout l = layout_note(e, fx.ctx, LineIdx(0));
            const std::string shown = shown_text(l);
            EXPECT_LE(shown.size(), kLaidOutStretchBytes + 8);
            EXPECT_EQ(shown.starts_with("\u2026 "), c.hidden_before);
            EXPECT_EQ(shown.ends_with(" \u2026"), c.hidden_after);
            if (!focused && c.caret == count) {
                EXPECT_TRUE(shown.ends_with("THE END")) << shown.substr(shown.size() - 20);
            }
            // The maps still cover the whole line, and the caret's place is on the laid-out text.
            ASSERT_EQ(l.source_to_shown.size(), count + 1);
            ASSERT_FALSE(l.shown_to_source.empty());
            EXPECT_EQ(l.shown_to_source.back(), count);
            EXPECT_LE(l.source_to_shown[c.caret], utf8_char_count(shown));
            EXPECT_TRUE(std::is_sorted(l.source_to_shown.begin(), l.source_to_shown.end()));
            EXPECT_TRUE(std::is_sorted(l.shown_to_source.begin(), l.shown_to_source.end()));
        }
    }
    // A short line is laid out whole.
    EXPECT_EQ(shown_text(fx.lay("short **line**\n", 0)), "short line");
}

// Past the laid-out stretch each hidden end maps as one run to its "…"; the stretch itself maps
// character for character. A caret moved just past either end of the stretch brings its own
// stretch into view, and a click on any shown character lands on that character's column.
TEST(LongLine, CaretsAndClicksEitherSideOfTheStretch) {
    LayoutFixture fx;
    std::string line;
    while (line.size() < 3 * kLaidOutStretchBytes) line += "plain words with amét and ünïcode ";
    auto decoded = [](std::string_view text) {
        std::u32string out;
        for (std::size_t i = 0; i < text.size();) out += next_utf8(text, i);
        return out;
    };
    const std::u32string chars = decoded(line);
    const std::size_t count = chars.size();
    NoteEditor e = new_note_editor(Document(line), 7);
    EditorParams params;
    parse_note(e, params);
    e.focused = true;

    auto lay_at = [&](std::size_t caret) {
        e.doc.set_primary_selection(Selection::caret(CharIdx(caret)));
        return layout_note(e, fx.ctx, LineIdx(0));
    };
    auto shown_chars = [&](const LineLayout& l) { return decoded(shown_text(l)); };
    auto click = [&](const LineLayout& l, std::size_t shown) {
        const ImVec2 at = l.shaped->pos_from_char(CharIdx(shown)).GetCenter();
        return char_at_point(e, {PlacedLine{l, 0, 0.0f}}, 0.0f, at.x + 0.5f, at.y + l.top_space).value;
    };

    const LineLayout middle = lay_at(count / 2);
    const std::u32string shown = shown_chars(middle);
    ASSERT_TRUE(shown.starts_with(U"… ") && shown.ends_with(U" …"));
    const std::size_t first = middle.shown_to_source[2];                 // the stretch's first column
    const std::size_t end = middle.shown_to_source[shown.size() - 1];    // the first column after it
    ASSERT_LT(first, count / 2);
    ASSERT_GT(end, count / 2);
    ASSERT_EQ(end - first, shown.size() - 4);

    // Hidden columns each side map to their ellipsis, the last entry past the shown text.
    struct Mapped {
        std::size_t source, shown;
    };
    for (const Mapped m : {Mapped{0, 0}, Mapped{first - 1, 0}, Mapped{first, 2}, Mapped{end - 1, shown.size() - 3},
                           Mapped{end, shown.size() - 2}, Mapped{count - 1, shown.size() - 2},
                           Mapped{count, shown.size()}})
        EXPECT_EQ(middle.source_to_shown[m.source], m.shown) << "source column " << m.source;
    for (std::size_t c = first; c < end; c += 997) {
        ASSERT_EQ(shown[middle.source_to_shown[c]], chars[c]) << c;
        ASSERT_EQ(middle.shown_to_source[middle.source_to_shown[c]], c) << c;
    }
    EXPECT_EQ(click(middle, 0), first);                // the leading "…" stands for the stretch's start
    EXPECT_EQ(click(middle, 2), first);
    EXPECT_EQ(click(middle, shown.size() - 3), end - 1);
    EXPECT_EQ(click(middle, shown.size() - 1), end);   // the trailing one for the first hidden column

    // A caret just outside the stretch, either side, is shown on its own character.
    for (const std::size_t caret : {first - 1, end, std::size_t{0}, count - 1}) {
        SCOPED_TRACE(caret);
        const LineLayout l = lay_at(caret);
        const std::u32string now = shown_chars(l);
        const std::size_t at = l.source_to_shown[caret];
        ASSERT_LT(at, now.size());
        EXPECT_EQ(now[at], chars[caret]);
        EXPECT_EQ(click(l, at), caret);
        EXPECT_EQ(l.source_to_shown.size(), count + 1);
        EXPECT_EQ(l.source_to_shown.back(), now.size());
    }
}

// The columns of a long line counted down the rope lay it out as counting its text does, for
// a caret anywhere and either look, and after an edit the laid-out stretch shows the edit.
TEST(LongLine, TheRopesColumnsLayItOutAsTheTextsDo) {
    LayoutFixture fx;
    std::string text = "start " + long_line(3 * kLaidOutStretchBytes);
    NoteEditor e = new_note_editor(Document("a first line\n" + text + "\nlast"), 7);
    EditorParams params;
    parse_note(e, params);
    auto same_as_text_layout = [&](std::size_t caret) {
        const std::size_t first = e.doc.rope().line_to_char(LineIdx(1)).value;
        e.doc.set_primary_selection(Selection::caret(CharIdx(first + caret)));
        const LineLayout l = layout_note(e, fx.ctx, LineIdx(1));
        const bool rendered = line_is_rendered(e, LineIdx(1));
        const ByteRanges kept = rendered ? ByteRanges{} : hidden_ranges_of_revealed_line(e, LineIdx(1));
        const LineLayout whole = layout_line_text(fx.ctx, line_text(e.doc.rope(), LineIdx(1)),
                                                  (*e.parsed_lines)[1], 1, rendered, kept, caret);
        EXPECT_EQ(shown_text(l), shown_text(whole));
        EXPECT_EQ(l.source_to_shown, whole.source_to_shown);
        EXPECT_EQ(l.shown_to_source, whole.shown_to_source);
        return shown_text(l);
    };
    const std::size_t count = utf8_char_count(text);
    for (bool focused : {true, false}) {
        SCOPED_TRACE(focused);
        e.focused = focused;
        for (std::size_t caret : {std::size_t{0}, count / 3, count / 2 + 1, count - 1, count}) {
            SCOPED_TRACE(caret);
            same_as_text_layout(caret);
        }
    }
    // Typing near the end: the stretch holding the caret shows the new text.
    e.focused = true;
    const std::size_t first = e.doc.rope().line_to_char(LineIdx(1)).value;
    e.doc.set_primary_selection(Selection::caret(CharIdx(first + count - 3)));
    e.doc.insert_text("éNEW");
    parse_note(e, params);
    text = line_text(e.doc.rope(), LineIdx(1));
    EXPECT_NE(same_as_text_layout(count + 1).find("THE éNEWEND"), std::string::npos);
}

// A 15 MB note of one line (under the size past which notes open read-only) opened and laid
// out with the caret at either end, in a child with a deadline and its peak memory measured.
TEST(LongLine, AFifteenMegabyteLineOpensInBoundedMemory) {
    std::string dir_template = "/tmp/tavrik-long-line-XXXXXX";
    ASSERT_NE(::mkdtemp(dir_template.data()), nullptr);
    const std::filesystem::path dir = dir_template;
    const std::filesystem::path path = dir / "one line.md";
    std::ofstream(path, std::ios::binary) << long_line(15 * 1024 * 1024);

    const testing_child::ChildEnd end = testing_child::run_bounded(
        [&] {
            FsResult<std::string> text = read_disk_file(path);
            if (!text) return 2;
            NoteEditor e = new_note_editor(Document(*text), 7);
            EditorParams params;
            parse_note(e, params);
            LayoutFixture fx;
            const std::size_t count = utf8_char_count(*text);
            for (std::size_t caret : {std::size_t{0}, count}) {
                for (bool focused : {true, false}) {
                    e.focused = focused;
                    e.doc.set_primary_selection(Selection::caret(CharIdx(caret)));
                    const LineLayout l = layout_note(e, fx.ctx, LineIdx(0));
                    if (shown_text(l).size() > kLaidOutStretchBytes + 8) return 3;
                    if (l.source_to_shown.size() != count + 1) return 4;
                }
            }
            return 0;
        },
        std::chrono::minutes(4));
    std::filesystem::remove_all(dir);
    EXPECT_TRUE(end.finished) << "killed at the deadline";
    EXPECT_EQ(end.exit_code, 0);
    // The text, its parse and the line's character maps; the laid-out part is small.
    EXPECT_LT(end.peak_kib, 1200u * 1024) << end.peak_kib / 1024 << " MiB";
}

}  // namespace
}  // namespace tavrik::note_layout
