// What the rest of the program gets from the engine: failure texts, the size cache, the two
// renderers and their pictures.

#include <gtest/gtest.h>

#include <string>

#include "shared/tests/outside_tools.h"
#include "ui/views/math/formula.h"
#include "ui/views/math/math_renderer.h"

namespace tavrik::math {
namespace {

TEST(Formula, FailureTextsAreShortAndCapitalised) {
    struct Case {
        std::string_view display, shown;
    };
    const Case cases[] = {
        {"Parse error at 3: Unknown command \\foo", "Unknown command \\foo"},
        {"Parse error at 0: double superscript", "Double superscript"},
        {"kind: a: b", "A: b"},
        {"Parse error at 1:    ", "This formula can't be drawn"},
        {"no colon here", "No colon here"},
        {"x: \xc3\x9f sharp", "SS sharp"},
        {"", "This formula can't be drawn"},
    };
    for (const Case& c : cases) EXPECT_EQ(formula_failure_text(c.display), c.shown) << c.display;
}

TEST(Formula, MacroPreambleGoesInFront) {
    EXPECT_EQ(with_math_macros(std::nullopt, "x"), "x");
    EXPECT_EQ(with_math_macros(std::string("\\def\\R{\\mathbb{R}}"), "\\R"), "\\def\\R{\\mathbb{R}}\n\\R");
    EXPECT_EQ(with_math_macros(std::string(), "x"), "\nx");
}

TEST(Formula, SizesAreCachedPerTextAndStyle) {
    if (!default_math_font()) TAVRIK_MISSING_TOOL("fonts-texgyre-math is missing");
    FormulaCache cache;
    const FormulaSize display = measure_formula(cache, "\\sum_{i=1}^n i", true);
    const FormulaSize inline_ = measure_formula(cache, "\\sum_{i=1}^n i", false);
    ASSERT_TRUE(display.ok() && inline_.ok());
    EXPECT_EQ(cache.entries.size(), 2u);
    EXPECT_GT(display.height + display.depth, inline_.height + inline_.depth);
    EXPECT_NE(formula_key("x", true), formula_key("x", false));

    // A failure is cached like a size, and the same entry comes back.
    const FormulaSize bad = measure_formula(cache, "\\nope", true);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(*bad.error, "Unknown command \\nope");
    EXPECT_EQ(measure_formula(cache, "\\nope", true).error, bad.error);
    EXPECT_EQ(cache.entries.size(), 3u);

    // The empty formula is laid out like any other.
    const FormulaSize empty = measure_formula(cache, "", true);
    EXPECT_TRUE(empty.ok());
    EXPECT_EQ(empty.width, 0.0f);

    // A hit answers from the cache even when the entry could no longer be made.
    cache.entries[formula_key("x", true)] = FormulaSize{7.0f, 1.0f, 2.0f, nullptr};
    EXPECT_EQ(measure_formula(cache, "x", true).width, 7.0f);
}

TEST(Formula, FullCacheIsEmptiedBeforeTheNextEntry) {
    FormulaCache cache;
    for (std::size_t i = 0; i < kFormulaCacheEntries; ++i)
        cache.entries[formula_key(std::to_string(i), true)] = FormulaSize{1.0f, 1.0f, 0.0f, nullptr};
    ASSERT_EQ(cache.entries.size(), 4096u);
    EXPECT_EQ(measure_formula(cache, "0", true).width, 1.0f);  // a hit adds nothing
    EXPECT_EQ(cache.entries.size(), 4096u);
    measure_formula(cache, "x+y", true);
    EXPECT_EQ(cache.entries.size(), 1u);
    EXPECT_TRUE(cache.entries.contains(formula_key("x+y", true)));
}

TEST(Formula, LayoutFlagIsSetOnlyWhileLayingOut) {
    EXPECT_FALSE(in_formula_layout());
    (void)layout_formula("\\frac{1}{2}", true, FormulaColor{});
    (void)layout_formula("\\frac{1}", true, FormulaColor{});
    EXPECT_FALSE(in_formula_layout());
}

TEST(MathRenderers, NamesAndLanguages) {
    const auto [display, inline_] = math_renderers();
    EXPECT_EQ(display.name(), "math");
    EXPECT_EQ(inline_.name(), "math-inline");
    EXPECT_TRUE(display.accepts("math"));
    EXPECT_TRUE(display.accepts("MATH"));
    EXPECT_TRUE(display.accepts("Math"));
    EXPECT_FALSE(display.accepts("math-inline"));
    EXPECT_FALSE(display.accepts("maths"));
    EXPECT_TRUE(inline_.accepts("math-inline"));
    EXPECT_FALSE(inline_.accepts("Math-inline"));
    EXPECT_FALSE(inline_.accepts("math"));
    EXPECT_FALSE(display.fits_width());
    EXPECT_FALSE(display.generation());
}

// The fraction's rule is a full-width row of ink with clear rows above and below it, and the
// numerator's and denominator's ink on either side.
TEST(MathRenderers, FractionPictureHasInkAboveAndBelowItsRule) {
    if (!default_math_font()) TAVRIK_MISSING_TOOL("fonts-texgyre-math is missing");
    const MathRenderer display = math_renderers()[0];
    const Result<RgbaPixels> picture = display.render("\\frac{a}{b}", formula_color(255, 0, 0), 4.0);
    ASSERT_TRUE(picture);
    const RgbaPixels& p = *picture;
    const Result<FormulaLayout> laid = layout_formula("\\frac{a}{b}", true, FormulaColor{});
    ASSERT_TRUE(laid);
    // 64 pixels per em and a 4-pixel margin.
    EXPECT_EQ(p.width, static_cast<std::uint32_t>(std::ceil(laid->width * 64 + 8)));
    EXPECT_EQ(p.height, static_cast<std::uint32_t>(std::ceil((laid->height + laid->depth) * 64 + 8)));

    auto alpha = [&](std::uint32_t x, std::uint32_t y) { return p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4 + 3]; };
    auto row_ink = [&](std::uint32_t y) {
        std::uint32_t n = 0;
        for (std::uint32_t x = 0; x < p.width; ++x) n += alpha(x, y) > 128;
        return n;
    };
    // The rule: the widest row of ink.
    std::uint32_t rule = 0;
    for (std::uint32_t y = 0; y < p.height; ++y)
        if (row_ink(y) > row_ink(rule)) rule = y;
    ASSERT_EQ(laid->list.rules.size(), 1u);
    EXPECT_GE(row_ink(rule), laid->list.rules[0].width * 64 - 2);
    std::uint32_t above = 0, below = 0;
    for (std::uint32_t y = 0; y + 2 < rule; ++y) above += row_ink(y);
    for (std::uint32_t y = rule + 3; y < p.height; ++y) below += row_ink(y);
    EXPECT_GT(above, 20u);
    EXPECT_GT(below, 20u);
    // A clear band between the numerator and the rule.
    EXPECT_EQ(row_ink(rule - 4), 0u);
    EXPECT_EQ(row_ink(rule + 5), 0u);
    // The margin is clear, and the ink is the asked colour, premultiplied.
    for (std::uint32_t x = 0; x < p.width; ++x) EXPECT_EQ(alpha(x, 0), 0);
    const std::size_t i = (static_cast<std::size_t>(rule) * p.width + p.width / 2) * 4;
    EXPECT_EQ(p.rgba[i], p.rgba[i + 3]);
    EXPECT_EQ(p.rgba[i + 1], 0);

    // A failure gives the failure text instead of a picture.
    const Result<RgbaPixels> bad = display.render("\\frac{a}", FormulaColor{}, 1.0);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "Missing argument for \\frac");
}

TEST(MathRenderers, HugeFormulasAreDrawnSmaller) {
    if (!default_math_font()) TAVRIK_MISSING_TOOL("fonts-texgyre-math is missing");
    std::string wide;
    for (int i = 0; i < 400; ++i) wide += "\\frac{a}{b}+";
    wide += "x";
    const Result<RgbaPixels> p = math_renderers()[1].render(wide, FormulaColor{}, 40.0);
    ASSERT_TRUE(p);
    EXPECT_LE(static_cast<std::uint64_t>(p->width) * p->height, kMaxRasterPixels);
    EXPECT_EQ(p->rgba.size(), static_cast<std::size_t>(p->width) * p->height * 4);
}

}  // namespace
}  // namespace tavrik::math
