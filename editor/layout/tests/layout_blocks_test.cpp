#include "editor/layout/layout_blocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/markdown/line_scanners.h"
#include "editor/layout/line_figures.h"
#include "editor/layout/tests/layout_fixture.h"
#include "editor/layout/text_formats.h"
#include "shared/utf8.h"

namespace tavrik::note_layout {
namespace {

using test::LayoutFixture;
using test::shown_text;
using test::shown_x;

std::vector<std::string> code_points(std::string_view s) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = utf8_sequence_length(static_cast<unsigned char>(s[i]));
        out.emplace_back(s.substr(i, n));
        i += n;
    }
    return out;
}

// Both maps are non-decreasing, end with their sentinel, and agree on every shown character,
// which is the source character it claims to show.
void expect_sound_maps(const LineLayout& l, std::string_view source, const std::string& what) {
    SCOPED_TRACE(what);
    if (l.source_to_shown.empty() && l.shown_to_source.empty()) return;
    auto src = code_points(source);
    auto shown = code_points(shown_text(l));
    ASSERT_EQ(l.source_to_shown.size(), src.size() + 1);
    ASSERT_EQ(l.shown_to_source.size(), shown.size() + 1);
    EXPECT_EQ(l.source_to_shown.back(), shown.size());
    EXPECT_EQ(l.shown_to_source.back(), src.size());
    EXPECT_TRUE(std::is_sorted(l.source_to_shown.begin(), l.source_to_shown.end()));
    EXPECT_TRUE(std::is_sorted(l.shown_to_source.begin(), l.shown_to_source.end()));
    for (std::size_t i = 0; i < shown.size(); ++i) {
        std::uint32_t c = l.shown_to_source[i];
        ASSERT_LT(c, src.size());
        EXPECT_EQ(l.source_to_shown[c], i) << "shown " << i;
        EXPECT_EQ(shown[i], src[c]) << "shown " << i;
    }
}

TEST(LayoutBlocks, RandomMarkedUpLinesKeepSoundCharacterMaps) {
    LayoutFixture fx;
    const char* prefixes[] = {"", "", "# ", "### ", "- ", "- [ ] ", "- [x] ", "1. ", "> ",
                              "> [!note] ", "> [!tip]- ", "> > "};
    const char* pieces[] = {"word", " ", "**bold**", "*it*", "`code`", "[[a|alias]]", "[[b]]",
                            "==hi==", "~~s~~", "#tag", "<u>u</u>", "é", "日本", "**", "[x](y)",
                            "<span style=\"color:red\">r</span>", "$x$", "\\*", "_", "😀"};
    std::mt19937 rng(20);
    for (int n = 0; n < 400; ++n) {
        std::string line = prefixes[rng() % std::size(prefixes)];
        for (int k = rng() % 6; k >= 0; --k) line += pieces[rng() % std::size(pieces)];
        std::string note = "intro\n" + line + "\n";
        std::vector<ParsedLine> parsed = parse_markdown(note, default_parse_options());
        Rope rope(note);
        for (bool render : {true, false}) {
            ByteRanges kept;
            if (!render && line.size() > 2) {
                std::size_t a = rng() % line.size(), b = rng() % line.size();
                while (a > 0 && is_utf8_continuation(line[a])) --a;
                while (b > 0 && is_utf8_continuation(line[b])) --b;
                if (a > b) std::swap(a, b);
                if (a < b) kept.push_back({a, b});
            }
            LineLayout l = layout_blocks(fx.ctx, rope, parsed, 1, render, kept);
            expect_sound_maps(l, line, line + (render ? " (rendered)" : " (source)"));
        }
    }
}

TEST(LayoutBlocks, EmptyLineIsOneEmptyRow) {
    LayoutFixture fx;
    LineLayout e = empty_line_layout(fx.ctx);
    EXPECT_EQ(e.source_to_shown, std::vector<std::uint32_t>{0});
    EXPECT_EQ(e.shown_to_source, std::vector<std::uint32_t>{0});
    EXPECT_EQ(e.marker.kind, MarkerKind::None);
    EXPECT_EQ(e.role, 2);
    EXPECT_EQ(line_layout_height(e).full, 0.0f);

    LineLayout blank = fx.lay("a\n\nb", 1);
    ASSERT_EQ(blank.shaped->rows.size(), 1u);
    EXPECT_EQ(shown_text(blank), "");
    EXPECT_FLOAT_EQ(line_layout_height(blank).full, blank.top_space + blank.row_height);
    EXPECT_NEAR(blank.row_height, 16.0f * 1.65f, 0.01f);
}

TEST(LayoutBlocks, HeadingSizesTopSpacesAndHints) {
    LayoutFixture fx;
    struct Case {
        const char* note;
        std::uint64_t line;
        float top;
        float min_row;
        const char* hint;  // nullptr: none
    } cases[] = {
        {"# \nx", 0, 30.0f, 30.0f * 1.35f, "Heading 1"},      // first line: the context's space
        {"x\n# ", 1, 14.0f, 30.0f * 1.35f, "Heading 1"},
        {"x\n## Two", 1, 14.0f, 24.0f * 1.35f, nullptr},
        {"x\n### Three", 1, 8.0f, 20.0f * 1.35f, nullptr},
        {"x\n#### Four", 1, 8.0f, 17.0f * 1.35f, nullptr},
        {"x\n###### ", 1, 8.0f, 17.0f * 1.35f, "Heading 6"},
        {"x\nplain", 1, 0.0f, 16.0f * 1.65f, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        LineLayout l = fx.lay(c.note, c.line);
        EXPECT_EQ(l.top_space, c.top);
        EXPECT_GE(l.row_height + 0.01f, c.min_row);
        EXPECT_GE(l.text_height + 0.01f, c.min_row);
        if (c.hint) {
            ASSERT_TRUE(l.hint);
            EXPECT_EQ(l.hint->job->text, c.hint);  // an empty text: no blank before the word
            EXPECT_EQ(l.hint->job->sections[0].format.color, fx.theme.text_faint);
        } else {
            EXPECT_FALSE(l.hint);
        }
    }
    // Zoom scales sizes, never the top space.
    fx.ctx.zoom = 2.0f;
    LineLayout z = fx.lay("x\n#### Four", 1);
    EXPECT_EQ(z.top_space, 8.0f);
    EXPECT_NEAR(z.shaped->job->sections.back().format.size, 34.0f, 0.01f);
}

TEST(LayoutBlocks, HiddenMarkersAndAliases) {
    LayoutFixture fx;
    struct Case {
        const char* line;
        bool render;
        const char* shown;
    } cases[] = {
        {"see [[target|the alias]] now", true, "see the alias now"},
        {"see [[target|the alias]] now", false, "see [[target|the alias]] now"},
        {"**bold** and *it*", true, "bold and it"},
        {"**bold** and *it*", false, "**bold** and *it*"},
        {"**", true, "**"},         // only markup: shown as source
        {"1. one", true, "1. one"}, // a number stays text
        {"1. one", false, "1. one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        LineLayout l = fx.lay(std::string("x\n") + c.line, 1, c.render);
        EXPECT_EQ(shown_text(l), c.shown);
        EXPECT_EQ(l.marker.kind, MarkerKind::None);
    }
    // A shown character after hidden markup maps back to its own column; a hidden source
    // character maps to where the markup was.
    LineLayout b = fx.lay("x\n**bold**", 1);
    EXPECT_EQ(b.shown_to_source[0], 2u);
    EXPECT_EQ(b.source_to_shown[0], 0u);
    EXPECT_EQ(b.source_to_shown[7], 4u);
}

// The format of the section that shows `piece` of the laid-out text.
const TextFormat* format_of(const LineLayout& l, std::string_view piece) {
    const std::string& text = l.shaped->job->text;
    const std::size_t at = text.find(piece);
    if (at == std::string::npos) return nullptr;
    for (const LayoutSection& s : l.shaped->job->sections)
        if (s.byte_start <= at && at < s.byte_end) return &s.format;
    return nullptr;
}

TEST(LayoutBlocks, StyleSpansColourTheirTextAndShowReplacements) {
    LayoutFixture fx;
    const std::string coloured = "a <span style=\"color:#ff0000\">red</span> b";
    for (bool render : {true, false}) {
        SCOPED_TRACE(render);
        LineLayout l = fx.lay("x\n" + coloured, 1, render);
        EXPECT_EQ(shown_text(l), render ? "a red b" : coloured);
        const TextFormat* red = format_of(l, "red");
        ASSERT_TRUE(red);
        EXPECT_EQ(red->color, Color32::rgb(255, 0, 0));
        expect_sound_maps(l, coloured, "colour span");
    }

    // An entity shows its character while markers are hidden; its source characters all map
    // to that character.
    LineLayout e = fx.lay("x\nfish &amp; chips", 1);
    EXPECT_EQ(shown_text(e), "fish & chips");
    ASSERT_EQ(e.source_to_shown.size(), 17u);
    ASSERT_EQ(e.shown_to_source.size(), 13u);
    EXPECT_EQ(e.shown_to_source[5], 5u);
    EXPECT_EQ(e.shown_to_source[6], 10u);
    for (std::size_t col = 5; col < 10; ++col) EXPECT_EQ(e.source_to_shown[col], 5u) << col;
    EXPECT_EQ(e.source_to_shown[10], 6u);
    EXPECT_EQ(e.source_to_shown.back(), 12u);
    EXPECT_EQ(shown_text(fx.lay("x\nfish &amp; chips", 1, false)), "fish &amp; chips");
}

TEST(LayoutBlocks, CodeStyleSpansGiveTheirSectionsABox) {
    LayoutFixture fx;
    const std::string text = "run code here";
    ParsedLine p;
    p.runs = {{0, 4, 0}, {4, 8, MARK}, {8, 13, 0}};
    SyntaxStyle st;
    st.mono = true;
    st.background = "#102030";
    InlineMark span;
    span.style = std::make_shared<const SyntaxStyle>(st);
    span.start = span.inner_start = 4;
    span.end = span.inner_end = 8;
    p.inline_marks = {span};
    LineLayout l = layout_line_text(fx.ctx, text, p, 1, true, {});
    ASSERT_EQ(l.section_colours.size(), 1u);
    const LayoutSection& boxed = l.shaped->job->sections.at(l.section_colours[0].first);
    EXPECT_EQ(l.shaped->job->text.substr(boxed.byte_start, boxed.byte_end - boxed.byte_start), "code");
    EXPECT_EQ(l.section_colours[0].second, Color32::rgb(0x10, 0x20, 0x30));
    EXPECT_EQ(boxed.format.family, std::string(family_monospace));

    // A colour word gives the text a tint but no box.
    st.background = "red";
    p.inline_marks[0].style = std::make_shared<const SyntaxStyle>(st);
    EXPECT_TRUE(layout_line_text(fx.ctx, text, p, 1, true, {}).section_colours.empty());
}

TEST(LayoutBlocks, ListBulletsAndTaskBoxes) {
    LayoutFixture fx;
    LineLayout bullet = fx.lay("x\n- word", 1);
    EXPECT_EQ(shown_text(bullet), "word");
    ASSERT_EQ(bullet.marker.kind, MarkerKind::Bullet);
    // The bullet's room is indentation: the text and marker stand as far in from the line's start.
    EXPECT_NEAR(bullet.indent + shown_x(bullet, 0), 18.0f, 0.01f);
    EXPECT_NEAR(bullet.indent + bullet.marker.x, 6.0f, 0.01f);
    const GalleyRow& row = bullet.shaped->rows.front();
    EXPECT_NEAR(bullet.marker.y, row.rect.Min.y + bullet.row_height * 0.5f, 0.01f);

    for (auto [note, checked] : {std::pair{"x\n- [ ] open", 0}, std::pair{"x\n- [x] done", 1}}) {
        SCOPED_TRACE(note);
        LineLayout task = fx.lay(note, 1);
        ASSERT_EQ(task.marker.kind, MarkerKind::TaskBox);
        EXPECT_EQ(task.marker.checked, checked);
        EXPECT_FLOAT_EQ(task.marker.right - task.marker.left, 15.0f);
        EXPECT_FLOAT_EQ(task.marker.bottom - task.marker.top, 15.0f);
        EXPECT_NEAR(task.indent + shown_x(task, 0), 26.0f, 0.01f);
        EXPECT_NEAR(task.indent + task.marker.left, 0.5f, 0.01f);
    }
    // With markers shown the item is its source and has no marker.
    LineLayout source = fx.lay("x\n- word", 1, false);
    EXPECT_EQ(shown_text(source), "- word");
    EXPECT_EQ(source.marker.kind, MarkerKind::None);
}

TEST(LayoutBlocks, CalloutTitles) {
    LayoutFixture fx;
    LineLayout t = fx.lay("x\n> [!tip]- Watch out\n> body", 1);
    EXPECT_EQ(shown_text(t), "Watch out");
    ASSERT_EQ(t.marker.kind, MarkerKind::Callout);
    EXPECT_EQ(t.marker.callout_type, 4);  // note, abstract, info, todo, tip
    EXPECT_EQ(t.marker.foldable, 1);
    EXPECT_EQ(t.marker.untitled, 0);
    EXPECT_NEAR(shown_x(t, 0), 26.0f, 0.01f);
    EXPECT_NEAR(t.marker.x, 9.0f, 0.01f);
    EXPECT_NEAR(t.marker.chevron_x, 700.0f - 12.0f, 0.01f);
    const TextFormat& f = t.shaped->job->sections.front().format;
    EXPECT_EQ(f.color, fx.theme.callout_tip);
    EXPECT_EQ(f.family, text_format_for(fx.ctx, LineKind::Quote, 0, STRONG).family);

    LineLayout untitled = fx.lay("x\n> [!note]\n> body", 1);
    ASSERT_EQ(untitled.marker.kind, MarkerKind::Callout);
    EXPECT_EQ(untitled.marker.untitled, 1);
    EXPECT_EQ(untitled.marker.foldable, 0);

    LineLayout shown = fx.lay("x\n> [!tip]- Watch out\n> body", 1, false);
    EXPECT_EQ(shown.marker.kind, MarkerKind::FoldToggle);
    EXPECT_EQ(fx.lay("x\n> [!tip] Fixed\n> body", 1, false).marker.kind, MarkerKind::None);

    // Depth indentation: a nested quote starts 20 points in and wraps 20 points earlier.
    LineLayout nested = fx.lay("x\n> > deep", 1);
    EXPECT_NEAR(nested.indent, 20.0f, 0.01f);
}

TEST(LayoutBlocks, CentredAndRightAlignedLines) {
    LayoutFixture fx;
    ParsedLine p;
    p.runs = {{0, 5, 0}};
    for (std::uint8_t align : {2, 3}) {
        p.align = align;
        LineLayout l = layout_line_text(fx.ctx, "hello", p, 1, true, {});
        float free = 700.0f - l.shaped->rect.GetWidth();
        EXPECT_FLOAT_EQ(l.indent, std::round(align == 3 ? free : free * 0.5f));
    }
}

TEST(LayoutBlocks, HeightCountsEveryPart) {
    LineLayout l;
    l.text_height = 20.0f;
    l.figure = FigureLayout{};
    l.figure->height = 200.0f;
    EXPECT_FLOAT_EQ(line_layout_height(l).full, 236.0f);
    auto cols = std::make_shared<ColumnsLayout>();
    cols->height = 50.0f;
    l.columns = cols;
    LineHeights h = line_layout_height(l);
    EXPECT_FLOAT_EQ(h.full, 302.0f);
    EXPECT_FLOAT_EQ(h.without_columns, 236.0f);
}

TEST(LayoutBlocks, HitColumnsPicksNearestColumnAndLine) {
    ColumnsLayout cols;
    auto column = [](float left, float right, std::vector<float> heights) {
        ColumnLayout c{left, 0.0f, right, 100.0f, {}};
        float y = 0.0f;
        for (std::size_t i = 0; i < heights.size(); ++i) {
            PlacedLine p;
            p.line = c.lines.size() + static_cast<std::size_t>(left);
            p.layout.text_height = heights[i];
            p.y = y;
            y += heights[i];
            c.lines.push_back(p);
        }
        return c;
    };
    cols.columns = {column(0, 100, {20, 20}), column(120, 220, {}), column(140, 240, {20})};
    // Exactly between the first and third (second is empty): the earlier one wins.
    auto tie = hit_columns(cols, 120.0f, 5.0f);
    ASSERT_TRUE(tie);
    EXPECT_EQ(tie->line->line, 0u);
    auto below = hit_columns(cols, 50.0f, 90.0f);
    ASSERT_TRUE(below);
    EXPECT_EQ(below->line->line, 1u);
    EXPECT_FLOAT_EQ(below->y_origin, 20.0f);
    auto right = hit_columns(cols, 200.0f, 5.0f);
    ASSERT_TRUE(right);
    EXPECT_EQ(right->line->line, 140u);
    EXPECT_FLOAT_EQ(right->x_origin, 140.0f);

    ColumnsLayout empty;
    empty.columns = {column(0, 100, {})};
    EXPECT_FALSE(hit_columns(empty, 10.0f, 10.0f));
}

TEST(LayoutBlocks, PictureLinesAskThePictureSource) {
    LayoutFixture fx;
    struct Missing final : PictureSource {
        PictureState picture(std::string_view, std::optional<float>) override {
            return {PictureState::Kind::Failed, 0.0f, 0.0f, "Image not found"};
        }
        PictureState video_thumbnail(std::string_view) override { return {}; }
    } missing;
    fx.ctx.pictures = &missing;
    LineLayout pic = fx.lay("x\n![[photo.png]]", 1);
    ASSERT_TRUE(pic.figure);
    EXPECT_EQ(pic.figure->message, "Image not found");
    EXPECT_FLOAT_EQ(pic.figure->height, 44.0f);
    EXPECT_FLOAT_EQ(pic.figure->width, 380.0f);
    EXPECT_FLOAT_EQ(pic.figure->top, 8.0f);
    EXPECT_EQ(shown_text(pic), "");
    EXPECT_FLOAT_EQ(pic.text_height, 0.0f);
    EXPECT_FLOAT_EQ(line_layout_height(pic).full, 60.0f);

    // Markers shown: the source stays readable above the figure.
    LineLayout source = fx.lay("x\n![[photo.png]]", 1, false);
    EXPECT_EQ(shown_text(source), "![[photo.png]]");
    ASSERT_TRUE(source.figure);
    EXPECT_FLOAT_EQ(source.figure->top, source.text_height + 8.0f);

    // Without a picture source the line is text.
    fx.ctx.pictures = nullptr;
    EXPECT_FALSE(fx.lay("x\n![[photo.png]]", 1).figure);
}

}  // namespace
}  // namespace tavrik::note_layout
namespace tavrik::note_layout {
namespace {

// Each level of a nested list is drawn one step further in with its own bullet, whether it was
// nested with a tab, two spaces or four, and its written indentation is not drawn as well.
TEST(LayoutBlocks, NestedListsDrawnByDepth) {
    test::LayoutFixture fx;
    struct Case {
        const char* name;
        const char* note;
        std::vector<int> levels;  // per line: 0 the outer list, 1 one step in, ...
    };
    const Case cases[] = {
        {"tab", "- a\n\t- b\n- c", {0, 1, 0}},
        {"two spaces", "- a\n  - b\n    - c", {0, 1, 2}},
        {"four spaces", "- a\n    - b\n        - c", {0, 1, 2}},
        {"task inside an item", "- a\n  - [ ] b", {0, 1}},
        {"bullet under a numbered item", "1. a\n   - b", {0, 1}},
        {"numbers in numbers", "1. a\n   1) b\n      1. c", {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<float> outer;
        for (std::size_t l = 0; l < c.levels.size(); ++l) {
            const LineLayout laid = fx.lay(c.note, l);
            // Where the marker's room starts: a bullet is drawn 6 points into it, a box at 0.5;
            // a number stays text, at the start of the line's first row.
            const std::string shown = test::shown_text(laid);
            float left = 0.0f;
            if (laid.marker.kind == MarkerKind::Bullet) left = laid.indent + laid.marker.x - 6.0f;
            else if (laid.marker.kind == MarkerKind::TaskBox) left = laid.indent + laid.marker.left - 0.5f;
            else if (laid.marker.kind == MarkerKind::None && !shown.empty() && shown[0] >= '0' && shown[0] <= '9')
                left = laid.indent + test::shown_x(laid, 0);
            else {
                ADD_FAILURE() << "line " << l << " has neither a marker nor its number";
                continue;
            }
            EXPECT_EQ(test::shown_text(laid).find_first_of("\t"), std::string::npos) << "line " << l;
            EXPECT_FALSE(test::shown_text(laid).starts_with(" ")) << "line " << l;
            if (!outer) outer = left - 24.0f * static_cast<float>(c.levels[l]);
            EXPECT_FLOAT_EQ(left, *outer + 24.0f * static_cast<float>(c.levels[l])) << "line " << l;
        }
    }
}

}  // namespace
}  // namespace tavrik::note_layout
namespace tavrik::note_layout {
namespace {

// Every line of a list item stands under its item's text, rendered or as source: wrapped and
// lazy lines, later paragraphs and fenced code, at each depth, for bullets, numbers and task
// boxes, nested with tabs or blanks. Each line's kind and depth come from the parse the layout draws from, its x
// from the layout.
TEST(LayoutBlocks, ItemLinesStandUnderTheirItemsText) {
    test::LayoutFixture fx;
    struct Line {
        LineKind kind;
        int depth;
        int under;  // the item line whose text this line's starts under; -1 none
    };
    using K = LineKind;
    struct Case {
        const char* name;
        const char* note;
        std::vector<Line> lines;
    };
    const Case cases[] = {
        {"two-space nesting, fence and paragraphs",
         "- a\n  - b\n    ```\n    code\n    ```\n    more b\n  lazy b\n\n  back in a\n- c",
         {{K::ListItem, 1, 0}, {K::ListItem, 2, 1}, {K::Fence, 2, 1}, {K::Code, 2, 1}, {K::Fence, 2, 1},
          {K::Plain, 2, 1}, {K::Plain, 2, 1}, {K::Plain, 1, -1}, {K::Plain, 1, 0}, {K::ListItem, 1, 9}}},
        {"four-space nesting, tildes",
         "- a\n    - b\n      ~~~\n      x\n      ~~~\n      after",
         {{K::ListItem, 1, 0}, {K::ListItem, 2, 1}, {K::Fence, 2, 1}, {K::Code, 2, 1}, {K::Fence, 2, 1},
          {K::Plain, 2, 1}}},
        {"tab nesting",
         "- a\n\t- b\n\t  ```\n\t  x\n\t  ```\n\t  after",
         {{K::ListItem, 1, 0}, {K::ListItem, 2, 1}, {K::Fence, 2, 1}, {K::Code, 2, 1}, {K::Fence, 2, 1},
          {K::Plain, 2, 1}}},
        {"numbered, wrapped line and second paragraph",
         "1. one\n   wrapped\n\n   second\n   ```\n   code\n   ```\n2. two",
         {{K::ListItem, 1, 0}, {K::Plain, 1, 0}, {K::Plain, 1, -1}, {K::Plain, 1, 0}, {K::Fence, 1, 0},
          {K::Code, 1, 0}, {K::Fence, 1, 0}, {K::ListItem, 1, 7}}},
        {"lazy lines", "- a\nlazy\n  - b\nlazy too",
         {{K::ListItem, 1, 0}, {K::Plain, 1, 0}, {K::ListItem, 2, 2}, {K::Plain, 2, 2}}},
        {"task items", "- [ ] task\n  more\n  - [x] done\n    ```\n    code\n    ```",
         {{K::ListItem, 1, 0}, {K::Plain, 1, 0}, {K::ListItem, 2, 2}, {K::Fence, 2, 2}, {K::Code, 2, 2},
          {K::Fence, 2, 2}}},
        {"bullet under a number", "1. a\n   - b\n     ```\n     x\n     ```",
         {{K::ListItem, 1, 0}, {K::ListItem, 2, 1}, {K::Fence, 2, 1}, {K::Code, 2, 1}, {K::Fence, 2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ParsedLine> parsed = parse_markdown(c.note, default_parse_options());
        ASSERT_GE(parsed.size(), c.lines.size());
        // Where a laid line's text starts: an item's behind its marker; a rendered fence shows
        // only its label, at its indent.
        auto text_x = [&](const LineLayout& l, std::size_t line) {
            if (l.kind == static_cast<std::uint8_t>(LineKind::Fence)) return l.indent;
            std::size_t shown = 0;
            if (l.kind == static_cast<std::uint8_t>(LineKind::ListItem)) {
                std::string_view text = c.note;
                for (std::size_t k = 0; k < line; ++k) text.remove_prefix(text.find('\n') + 1);
                text = text.substr(0, text.find('\n'));
                shown = l.source_to_shown.at(parse_list_prefix(text).value().content_start);
            }
            return l.indent + test::shown_x(l, shown);
        };
        // Where an item's marker's room starts: a bullet is drawn 6 points into it, a box at 0.5,
        // a number at the start.
        auto room_start = [](const LineLayout& l) {
            if (l.marker.kind == MarkerKind::Bullet) return l.indent + l.marker.x - 6.0f;
            if (l.marker.kind == MarkerKind::TaskBox) return l.indent + l.marker.left - 0.5f;
            return l.indent;
        };
        std::vector<float> xs;
        for (std::size_t l = 0; l < c.lines.size(); ++l) {
            SCOPED_TRACE("line " + std::to_string(l));
            const LineLayout laid = fx.lay(c.note, l);
            xs.push_back(text_x(laid, l));
            EXPECT_EQ(parsed[l].kind, c.lines[l].kind);
            EXPECT_EQ(parsed[l].list_depth, c.lines[l].depth);
            const int under = c.lines[l].under;
            if (under < 0) continue;
            ASSERT_LE(under, static_cast<int>(l));
            EXPECT_NEAR(xs.back(), xs[static_cast<std::size_t>(under)], 0.5f);
            // Its source, shown while the caret is on it, keeps its place: an item's marker where
            // its room starts, any other line's text under its item's.
            const LineLayout source = fx.lay(c.note, l, false);
            if (under == static_cast<int>(l)) EXPECT_FLOAT_EQ(source.indent, room_start(laid));
            else EXPECT_NEAR(source.indent + test::shown_x(source, 0), xs[static_cast<std::size_t>(under)], 0.5f);
            if (under != static_cast<int>(l) && laid.kind != static_cast<std::uint8_t>(LineKind::Fence)) {
                // The written indentation is not drawn on top of the item's.
                EXPECT_FALSE(test::shown_text(laid).starts_with(" ")) << test::shown_text(laid);
                EXPECT_EQ(test::shown_text(laid).find('\t'), std::string::npos);
            }
        }
        // Each level stands further in than the one holding it.
        for (std::size_t l = 1; l < c.lines.size(); ++l) {
            if (c.lines[l].kind != K::ListItem || c.lines[l].depth != 2) continue;
            EXPECT_GT(xs[l], xs[0]) << l;
        }
    }
}

// A quote that CommonMark reads inside a list item, as typed (Return in an item, then "> "), or
// on a later line of the item: its bullet stays where its depth puts it, and the quote stands a
// quote's step (20) past the item's text, at every depth, its text where its bars' room ends.
TEST(LayoutBlocks, AQuoteInAnItemStandsUnderTheItemsText) {
    test::LayoutFixture fx;
    const struct {
        const char* name;
        const char* note;
        int depth;    // of the item holding the quote
        bool own;     // the quote is the item's own text ("- > q"), else a later line's
    } cases[] = {
        {"depth 1, typed", "- a\n- > quoted", 1, true},
        {"depth 2, typed", "- a\n\t- > quoted", 2, true},
        {"depth 3, typed", "- a\n\t- b\n\t\t- > quoted", 3, true},
        {"depth 1, a later line", "- a\n  > quoted", 1, false},
        {"depth 2, a later line", "- a\n\t- b\n\t  > quoted", 2, false},
        {"depth 3, a later line", "- a\n  - b\n    - c\n      > quoted", 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ParsedLine> parsed = parse_markdown(c.note, default_parse_options());
        const std::uint64_t line = parsed.size() - 1;
        ASSERT_EQ(parsed[line].quote.depth, 1);
        EXPECT_EQ(parsed[line].kind, c.own ? LineKind::ListItem : LineKind::Quote);
        const float item_text = 24.0f * static_cast<float>(c.depth - 1) + 18.0f;
        const LineLayout laid = fx.lay(c.note, line);
        EXPECT_EQ(test::shown_text(laid), "quoted");
        EXPECT_NEAR(laid.quote_left, item_text + 20.0f, 0.01f);
        EXPECT_NEAR(laid.indent + test::shown_x(laid, 0), laid.quote_left, 0.01f);
        if (c.own) {
            // The item's bullet where its depth's bullets stand (6 points into its room).
            ASSERT_EQ(laid.marker.kind, MarkerKind::Bullet);
            EXPECT_NEAR(laid.indent + laid.marker.x, 24.0f * static_cast<float>(c.depth - 1) + 6.0f, 0.01f);
        }
        // Its source, shown while the caret is on it, is a quote like any other.
        EXPECT_EQ(fx.lay(c.note, line, false).quote_left, 0.0f);
    }
    // A quote nested in the item's quote stands a quote's step further in.
    const LineLayout nested = fx.lay("- a\n- > > deeper", 1);
    EXPECT_NEAR(nested.quote_left, 38.0f, 0.01f);
    EXPECT_NEAR(nested.indent + test::shown_x(nested, 0), 58.0f, 0.01f);
    // Outside items nothing moves.
    EXPECT_EQ(fx.lay("x\n> plain", 1).quote_left, 0.0f);
}

// Code in an item keeps the indentation it has beyond the item's, and its source, shown while
// the caret is in it, stands where the rendered block does.
TEST(LayoutBlocks, CodeInAnItemKeepsItsOwnIndentation) {
    test::LayoutFixture fx;
    const char* note = "- a\n  ```\n    deeper\n  flat\n  ```";
    const LineLayout deeper = fx.lay(note, 2), flat = fx.lay(note, 3);
    EXPECT_EQ(test::shown_text(deeper), "  deeper");
    EXPECT_EQ(test::shown_text(flat), "flat");
    EXPECT_GT(flat.indent, 0.0f);
    EXPECT_FLOAT_EQ(deeper.indent, flat.indent);
    for (std::uint64_t l : {1u, 3u, 4u}) EXPECT_FLOAT_EQ(fx.lay(note, l, false).indent, flat.indent) << l;
    // A source column maps to the shown one: the hidden item indentation to the line's start.
    EXPECT_EQ(deeper.source_to_shown.at(0), 0u);
    EXPECT_EQ(deeper.source_to_shown.at(4), 2u);
}

}  // namespace
}  // namespace tavrik::note_layout
namespace tavrik::note_layout {
namespace {

// The rows a bulleted or task item's own line wraps into stand under its text, not under its
// marker, and inside the column.
TEST(LayoutBlocks, WrappedItemRowsStandUnderTheText) {
    test::LayoutFixture fx;
    fx.ctx.available_width = 200.0f;
    const std::string words = "several words that wrap onto more rows than one in a narrow column";
    for (const std::string& note : {"- " + words, "- [ ] " + words, "- a\n  - " + words}) {
        SCOPED_TRACE(note);
        const std::uint64_t line = note.starts_with("- a\n") ? 1 : 0;
        const LineLayout laid = fx.lay(note, line);
        const Galley& g = *laid.shaped;
        ASSERT_GE(g.rows.size(), 2u);
        const std::string_view text = std::string_view(note).substr(note.rfind('\n') == std::string::npos ? 0 : note.rfind('\n') + 1);
        const std::size_t content = parse_list_prefix(text).value().content_start;
        const float text_x = test::shown_x(laid, laid.source_to_shown.at(content));
        for (std::size_t r = 1; r < g.rows.size(); ++r) EXPECT_NEAR(g.rows[r].rect.Min.x, text_x, 0.5f) << "row " << r;
        EXPECT_LE(laid.indent + g.rect.Max.x, fx.ctx.available_width + 0.5f);
    }
}

}  // namespace
}  // namespace tavrik::note_layout
namespace tavrik::note_layout {
namespace {

// A numbered item keeps its number as text and gets no marker: the number starts the line's
// first row, where its source, shown while the caret is on it, puts it too. The lines under the
// item stand under the text after the number, however wide it is, and the rows the item's own
// line wraps into start under the number.
TEST(LayoutBlocks, NumbersStayInTheirText) {
    struct Case {
        const char* item;
        const char* under;  // a line of the item below it
    };
    // A number past 1 only starts a list after a blank line.
    const Case cases[] = {{"1. one", "   more"},    {"9. nine", "   more"},  {"10. ten", "    more"},
                          {"1) paren", "   more"},  {"100) more", "     more"}, {"1. **bold** after", "   more"}};
    const std::string words = " several words that wrap onto more rows than one in a narrow column";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        test::LayoutFixture fx;
        const std::string note = std::string("x\n\n") + c.item + "\n" + c.under;
        const ListPrefix prefix = parse_list_prefix(c.item).value();
        const LineLayout laid = fx.lay(note, 2);
        EXPECT_EQ(laid.marker.kind, MarkerKind::None);
        EXPECT_TRUE(test::shown_text(laid).starts_with(prefix.marker)) << test::shown_text(laid);
        EXPECT_NEAR(test::shown_x(laid, 0), 0.0f, 0.01f);
        const float text_x = laid.indent + test::shown_x(laid, laid.source_to_shown.at(prefix.content_start));
        EXPECT_GT(text_x, laid.indent);
        const LineLayout below = fx.lay(note, 3);
        EXPECT_EQ(test::shown_text(below), "more");
        EXPECT_NEAR(below.indent + test::shown_x(below, 0), text_x, 0.5f);
        const LineLayout source = fx.lay(note, 2, false);
        EXPECT_EQ(source.marker.kind, MarkerKind::None);
        EXPECT_FLOAT_EQ(source.indent, laid.indent);
        EXPECT_NEAR(source.indent + test::shown_x(source, prefix.content_start), text_x, 0.5f);

        fx.ctx.available_width = 200.0f;
        const LineLayout wrapped = fx.lay(std::string("x\n\n") + c.item + words, 2);
        const Galley& g = *wrapped.shaped;
        ASSERT_GE(g.rows.size(), 2u);
        for (std::size_t r = 1; r < g.rows.size(); ++r)
            EXPECT_NEAR(g.rows[r].rect.Min.x, g.rows.front().rect.Min.x, 0.5f) << "row " << r;
        // Every row's words end inside the column (a row's closing blank may stand past it).
        const std::string& shown = g.job->text;
        for (const GalleyRow& row : g.rows) {
            const std::size_t end = row.char_end.value;
            const float right =
                end > 0 && shown[end - 1] == ' ' ? g.pos_from_char(CharIdx(end - 1)).Min.x : row.rect.Max.x;
            EXPECT_LE(wrapped.indent + right, fx.ctx.available_width + 0.5f);
        }
    }
}

}  // namespace
}  // namespace tavrik::note_layout
