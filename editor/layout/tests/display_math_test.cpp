#include "editor/layout/display_math.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/layout/tests/layout_fixture.h"

namespace tavrik::note_layout {
namespace {

using test::LayoutFixture;
using test::shown_text;

// A registry that answers with a set answer and keeps what it was asked.
struct FakeDiagrams final : DiagramRenderers {
    PictureState answer;
    std::vector<std::string> renderers, sources;
    std::vector<std::optional<float>> widths;
    PictureState request(const DiagramRequest& r) override {
        renderers.emplace_back(r.renderer);
        sources.emplace_back(r.source);
        widths.push_back(r.width);
        return answer;
    }
};

struct FixedMetrics final : FormulaRenderer {
    FormulaMetrics metrics;
    std::vector<std::string> asked;
    Result<FormulaMetrics> measure(std::string_view formula, bool) override {
        asked.emplace_back(formula);
        return metrics;
    }
};

DrawnBlock block(const char* language, const char* source, std::uint64_t first, std::uint64_t last) {
    return DrawnBlock{std::make_shared<const std::string>(language), std::make_shared<const std::string>(source),
                      LineIdx(first), LineIdx(last)};
}

TEST(DisplayMath, FiguresShrinkToTheColumnAndAreCentred) {
    struct Case {
        const char* what;
        float available, zoom;
        FormulaMetrics m;
        float width, height, left;
    };
    // e = 18.4 × zoom, m = e / 16.
    const Case cases[] = {
        {"a formula of width 0 keeps its margins", 700, 1, {0, 0, 0}, 2.3f, 2.3f, 348.85f},
        {"centred", 700, 1, {10, 1, 0.5f}, 186.3f, 29.9f, 256.85f},
        {"twice the column: half size, flush left", 93.15f, 1, {10, 1, 0.5f}, 93.15f, 14.95f, 0.0f},
        {"zoom scales the size", 700, 2, {10, 1, 0.5f}, 372.6f, 59.8f, 163.7f},
        {"no room at all", 0, 1, {10, 1, 0.5f}, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        LayoutFixture f;
        f.ctx.available_width = c.available;
        f.ctx.zoom = c.zoom;
        const FigureLayout fig = layout_math(f.ctx, "x", c.m, 12.0f);
        EXPECT_NEAR(fig.width, c.width, 0.01) << c.what;
        EXPECT_NEAR(fig.height, c.height, 0.01) << c.what;
        EXPECT_NEAR(fig.left, c.left, 0.01) << c.what;
        EXPECT_FLOAT_EQ(fig.top, 12.0f) << c.what;
        EXPECT_EQ(fig.drawn, 1) << c.what;
        EXPECT_FALSE(fig.message) << c.what;
        EXPECT_FALSE(fig.link) << c.what;
    }
}

TEST(DisplayMath, TheRegistryIsAskedWithTheMacrosInFront) {
    LayoutFixture f;
    FakeDiagrams diagrams;
    const FormulaMetrics m{4, 1, 0};

    // Without a registry: the size is kept, nothing is asked and nothing is shown.
    const FigureLayout none = layout_math(f.ctx, "x^2", m, 8);
    EXPECT_EQ(none.picture.kind, PictureState::Kind::Pending);
    EXPECT_GT(none.width, 0.0f);

    f.ctx.diagrams = &diagrams;
    diagrams.answer = {PictureState::Kind::Ready, 80, 20, ""};
    EXPECT_EQ(layout_math(f.ctx, "x^2", m, 8).picture.kind, PictureState::Kind::Ready);
    f.ctx.math_macros = "\\def\\R{\\mathbb{R}}";
    diagrams.answer = {PictureState::Kind::Failed, 0, 0, "bad"};
    const FigureLayout failed = layout_math(f.ctx, "x^2", m, 8);
    EXPECT_EQ(failed.picture.kind, PictureState::Kind::Pending);  // an error shows nothing yet
    EXPECT_FALSE(failed.message);
    EXPECT_EQ(diagrams.renderers, (std::vector<std::string>{"math", "math"}));
    EXPECT_EQ(diagrams.sources, (std::vector<std::string>{"x^2", "\\def\\R{\\mathbb{R}}\nx^2"}));
    EXPECT_EQ(diagrams.widths[0], std::nullopt);
}

TEST(DisplayMath, FormulaBlocksAreDrawnOnlyWhenTheyMeasure) {
    const std::string note = "$$\nx^2\n$$\n";
    const std::vector<DrawnBlock> blocks = {block("math", "x^2", 0, 2)};

    // This build's stand-in: formulas aren't measured, so the block stays text with its
    // markers, and the preview says why.
    LayoutFixture f;
    FormulasNotBuilt not_built;
    f.ctx.drawn_blocks = &blocks;
    f.ctx.formulas = &not_built;
    EXPECT_EQ(shown_text(f.lay(note, 0)), "$$");
    EXPECT_FALSE(f.lay(note, 2).figure);
    f.ctx.formula_preview = true;
    const LineLayout last = f.lay(note, 2);
    ASSERT_TRUE(last.figure);
    EXPECT_EQ(last.figure->message, "Can't draw this formula: formulas aren't in this build");
    EXPECT_FLOAT_EQ(last.figure->height, 44.0f);
    EXPECT_FLOAT_EQ(last.figure->width, 520.0f);
    EXPECT_FLOAT_EQ(last.figure->top, last.text_height + 8.0f);
    EXPECT_FALSE(f.lay(note, 1).figure);
    f.ctx.formulas = nullptr;
    EXPECT_EQ(shown_text(f.lay(note, 0)), "$$");

    // A renderer that measures: the figure on the first line, nothing on the others.
    FixedMetrics renderer;
    renderer.metrics = {4, 1, 0.25f};
    f.ctx.formulas = &renderer;
    f.ctx.math_macros = "\\def\\a{b}";
    const LineLayout first = f.lay(note, 0);
    ASSERT_TRUE(first.figure);
    EXPECT_FLOAT_EQ(first.figure->top, 8.0f);
    EXPECT_EQ(first.figure->drawn, 1);
    EXPECT_EQ(shown_text(first), "");
    EXPECT_FLOAT_EQ(line_layout_height(first).full, first.top_space + first.figure->height + 16.0f);
    EXPECT_EQ(renderer.asked.back(), "\\def\\a{b}\nx^2");
    for (std::uint64_t l : {1, 2}) {
        const LineLayout other = f.lay(note, l);
        EXPECT_FLOAT_EQ(line_layout_height(other).full, 0.0f) << l;
    }
    // While the block is edited its lines are source and the last one previews the formula.
    const LineLayout editing = f.lay(note, 2, false);
    ASSERT_TRUE(editing.figure);
    EXPECT_FALSE(editing.figure->message);
    EXPECT_FLOAT_EQ(editing.figure->top, editing.text_height + 8.0f);
}

TEST(DisplayMath, DiagramBlocksBySizeOfTheAnswer) {
    const std::string note = "```mermaid\ngraph TD\n```\nafter\n";
    const std::vector<DrawnBlock> blocks = {block("mermaid", "graph TD", 0, 2)};
    using K = PictureState::Kind;
    struct Case {
        const char* what;
        bool registry;
        PictureState answer;
        float width, height;
        std::optional<std::string> message;
        bool carries_block;
    };
    const Case cases[] = {
        {"no registry: still being drawn", false, {}, 700, 120, std::nullopt, false},
        {"still being drawn", true, {K::Pending, 0, 0, ""}, 700, 120, std::nullopt, false},
        {"failed with a text", true, {K::Failed, 0, 0, "Parse error on line 1"}, 700, 44, "Parse error on line 1", true},
        {"failed without a text", true, {K::Failed, 0, 0, ""}, 380, 44, "Couldn't draw this diagram", true},
        {"ready and wide", true, {K::Ready, 1400, 400, ""}, 700, 200, std::nullopt, true},
        {"ready and small", true, {K::Ready, 300, 100, ""}, 300, 100, std::nullopt, true},
    };
    for (const Case& c : cases) {
        LayoutFixture f;
        FakeDiagrams diagrams;
        diagrams.answer = c.answer;
        f.ctx.drawn_blocks = &blocks;
        if (c.registry) f.ctx.diagrams = &diagrams;
        const LineLayout first = f.lay(note, 0);
        ASSERT_TRUE(first.figure) << c.what;
        EXPECT_FLOAT_EQ(first.figure->width, c.width) << c.what;
        EXPECT_FLOAT_EQ(first.figure->height, c.height) << c.what;
        EXPECT_EQ(first.figure->message, c.message) << c.what;
        EXPECT_EQ(first.figure->drawn_block.has_value(), c.carries_block) << c.what;
        EXPECT_FLOAT_EQ(line_layout_height(f.lay(note, 1)).full, 0.0f) << c.what;
        EXPECT_FLOAT_EQ(line_layout_height(f.lay(note, 2)).full, 0.0f) << c.what;
        EXPECT_EQ(shown_text(f.lay(note, 3)), "after") << c.what;
        if (c.registry) {
            ASSERT_EQ(diagrams.widths.size(), 1u) << c.what;
            EXPECT_EQ(diagrams.widths[0], 688.0f) << c.what;  // quantised to 16 points
            EXPECT_EQ(diagrams.renderers[0], "mermaid") << c.what;
        }
    }
    // Being edited, the block shows as code.
    LayoutFixture f;
    f.ctx.drawn_blocks = &blocks;
    EXPECT_FALSE(f.lay(note, 0, false).figure);
}

TEST(DisplayMath, DrawnBlockLookup) {
    const std::vector<DrawnBlock> blocks = {block("math", "a", 2, 4), block("mermaid", "b", 7, 7)};
    struct Case {
        std::uint64_t line;
        int want;  // index, -1 none
    };
    const Case cases[] = {{0, -1}, {2, 0}, {4, 0}, {5, -1}, {7, 1}, {8, -1}};
    for (const Case& c : cases) {
        const DrawnBlock* b = drawn_block_at(blocks, c.line);
        EXPECT_EQ(b ? static_cast<int>(b - blocks.data()) : -1, c.want) << c.line;
    }
    EXPECT_EQ(drawn_block_at({}, 0), nullptr);
}

TEST(DisplayMath, InlineFormulasTakeTheirWidthInTheText) {
    LayoutFixture fx;
    FixedMetrics formulas;
    formulas.metrics = {2.0f, 0.7f, 0.2f};
    FakeDiagrams diagrams;
    diagrams.answer = {PictureState::Kind::Ready, 40, 20, ""};
    fx.ctx.formulas = &formulas;
    fx.ctx.diagrams = &diagrams;
    fx.ctx.math_macros = "\\def\\r{\\rho}";
    const std::string note = "x\nsee $a+b$ here";

    LineLayout l = fx.lay(note, 1);
    EXPECT_EQ(shown_text(l), "see 0 here");
    EXPECT_EQ(formulas.asked, std::vector<std::string>{"\\def\\r{\\rho}\na+b"});
    EXPECT_EQ(diagrams.renderers, std::vector<std::string>{"math-inline"});
    ASSERT_EQ(l.inline_formulas.size(), 1u);
    const InlineFormula& f = l.inline_formulas[0];
    ASSERT_TRUE(f.render);
    const float e = 16.0f * 1.15f, m = e / 16.0f;
    EXPECT_NEAR(f.right - f.left, 2.0f * e + 2.0f * m, 0.01f);
    EXPECT_NEAR(f.bottom - f.top, 0.9f * e + 2.0f * m, 0.01f);
    EXPECT_NEAR(f.left, test::shown_x(l, 4), 0.01f);
    // Its baseline sits on the text's; the text after it starts past its width.
    const GalleyRow& row = l.shaped->rows.at(0);
    const std::size_t s_glyph = l.shaped->glyph_of_char(CharIdx(0)).value();
    EXPECT_NEAR(f.top + m + 0.7f * e, row.rect.Min.y + l.shaped->glyphs[s_glyph].baseline, 3.0f);
    EXPECT_GE(test::shown_x(l, 6), f.right - 0.01f);
    // The formula's source characters all map to its placeholder.
    for (std::uint32_t col = 4; col < 9; ++col) EXPECT_EQ(l.source_to_shown.at(col), 4u) << col;
    EXPECT_EQ(l.shown_to_source.at(4), 4u);
    EXPECT_EQ(l.source_to_shown.at(9), 5u);

    // A picture not ready yet leaves the room but no picture.
    diagrams.answer = {PictureState::Kind::Pending, 0, 0, ""};
    LineLayout pending = fx.lay(note, 1);
    ASSERT_EQ(pending.inline_formulas.size(), 1u);
    EXPECT_FALSE(pending.inline_formulas[0].render);

    // Markers shown, or a formula that doesn't measure: ordinary text.
    EXPECT_TRUE(fx.lay(note, 1, false).inline_formulas.empty());
    FormulasNotBuilt none;
    fx.ctx.formulas = &none;
    LineLayout text = fx.lay(note, 1);
    EXPECT_TRUE(text.inline_formulas.empty());
    EXPECT_EQ(shown_text(text), "see a+b here");
}

}  // namespace
}  // namespace tavrik::note_layout
