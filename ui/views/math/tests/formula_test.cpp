// What the rest of the program gets from the engine: failure texts, the size cache, the two
// renderers and their pictures.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "shared/private_temp_dir.h"
#include "shared/tests/outside_tools.h"
#include "ui/kit/paint/icon_svg.h"
#include "ui/views/math/tests/formula_fixtures.h"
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
    EXPECT_EQ(display->name(), "math");
    EXPECT_EQ(inline_->name(), "math-inline");
    for (const char* fence : {"math", "MATH", "Math"}) EXPECT_TRUE(display->accepts(fence)) << fence;
    for (const char* fence : {"math-inline", "maths", ""}) EXPECT_FALSE(display->accepts(fence)) << fence;
    EXPECT_TRUE(inline_->accepts("math-inline"));
    EXPECT_FALSE(inline_->accepts("Math-inline"));
    EXPECT_FALSE(inline_->accepts("math"));
    EXPECT_FALSE(display->fits_width());
    EXPECT_EQ(display->generation(), 0u);
}

DiagramRequest red_request() {
    DiagramRequest r;
    r.colors.math = Rgb8{255, 0, 0};
    return r;
}

// The fraction's SVG drawn at 4 pixels a unit (64 a em): its rule is a full-width row of ink
// with clear rows above and below it, the numerator's and denominator's ink on either side,
// and every bit of ink inside the laid-out box.
TEST(MathRenderers, FractionSvgHasInkAboveAndBelowItsRuleInsideItsBox) {
    if (!default_math_font()) TAVRIK_MISSING_TOOL("fonts-texgyre-math is missing");
    const Result<std::string> svg = math_renderers()[0]->render("\\frac{a}{b}", red_request());
    ASSERT_TRUE(svg);
    const Result<FormulaLayout> laid = layout_formula("\\frac{a}{b}", true, FormulaColor{});
    ASSERT_TRUE(laid);
    const std::optional<SvgSize> size = svg_declared_size(*svg);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, std::ceil(laid->width * 16 + 2));
    EXPECT_EQ(size->height, std::ceil((laid->height + laid->depth) * 16 + 2));
    const auto w = static_cast<std::uint32_t>(size->width * 4), h = static_cast<std::uint32_t>(size->height * 4);
    const std::optional<RgbaPixels> picture = render_svg(*svg, w, h, 4.0);
    ASSERT_TRUE(picture);
    const RgbaPixels& p = *picture;

    auto alpha = [&](std::uint32_t x, std::uint32_t y) { return p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4 + 3]; };
    auto row_ink = [&](std::uint32_t y) {
        std::uint32_t n = 0;
        for (std::uint32_t x = 0; x < p.width; ++x) n += alpha(x, y) > 128;
        return n;
    };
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
    EXPECT_EQ(row_ink(rule - 4), 0u);
    EXPECT_EQ(row_ink(rule + 5), 0u);
    // Ink only inside the box: the margin of one unit (4 pixels) stays clear, bar antialiasing.
    for (std::uint32_t y = 0; y < p.height; ++y)
        for (std::uint32_t x = 0; x < p.width; ++x)
            if (x < 3 || y < 3 || x + 3 >= p.width || y + 3 >= p.height) {
                EXPECT_EQ(alpha(x, y), 0) << x << "," << y;
            }
    // The ink is the asked colour, premultiplied.
    const std::size_t i = (static_cast<std::size_t>(rule) * p.width + p.width / 2) * 4;
    EXPECT_EQ(p.rgba[i], p.rgba[i + 3]);
    EXPECT_EQ(p.rgba[i + 1], 0);

    const Result<std::string> bad = math_renderers()[0]->render("\\frac{a}", red_request());
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "Missing argument for \\frac");
}

// Every accepted fixture's SVG is well-formed XML that rsvg-convert draws.
TEST(MathRenderers, EveryFixtureSvgPassesXmllintAndRsvgConvert) {
    if (!default_math_font()) TAVRIK_MISSING_TOOL("fonts-texgyre-math is missing");
    const bool have_xmllint = std::system("command -v xmllint >/dev/null 2>&1") == 0;
    const bool have_rsvg = std::system("command -v rsvg-convert >/dev/null 2>&1") == 0;
    if (!have_xmllint || !have_rsvg) TAVRIK_MISSING_TOOL("xmllint and rsvg-convert are needed to read the SVG");
    Result<std::filesystem::path> dir = private_temp_dir("math-svg");
    ASSERT_TRUE(dir.ok());
    int n = 0;
    for (std::string_view formula : fixtures::kAccepted) {
        const Result<std::string> svg = math_renderers()[n % 2]->render(formula, red_request());
        ASSERT_TRUE(svg) << formula;
        const std::filesystem::path file = *dir / ("f" + std::to_string(n++) + ".svg");
        std::ofstream(file, std::ios::binary) << *svg;
        const std::string q = "'" + file.string() + "'";
        EXPECT_EQ(std::system(("xmllint --noout " + q + " 2>/dev/null").c_str()), 0) << formula;
        const std::string png = "'" + (*dir / "drawn.png").string() + "'";
        EXPECT_EQ(std::system(("rsvg-convert -o " + png + " " + q + " 2>/dev/null").c_str()), 0) << formula;
    }
    std::filesystem::remove_all(*dir);
}

// The UI thread measures while the render thread draws: both at once give what each gives alone.
TEST(MathRenderers, MeasuringAndDrawingFromTwoThreadsAgree) {
    if (!default_math_font()) TAVRIK_MISSING_TOOL("fonts-texgyre-math is missing");
    const std::string formula = "\\sum_{i=1}^{n} \\frac{x_i^2}{\\sqrt{i}}";
    const Result<std::string> alone = math_renderers()[0]->render(formula, red_request());
    ASSERT_TRUE(alone);
    std::thread drawer([&] {
        for (int i = 0; i < 20; ++i) {
            const Result<std::string> svg = math_renderers()[0]->render(formula, red_request());
            ASSERT_TRUE(svg);
            EXPECT_EQ(*svg, *alone);
        }
    });
    for (int i = 0; i < 20; ++i) {
        FormulaCache cache;
        EXPECT_TRUE(measure_formula(cache, formula + std::string(i, ' '), true).ok());
    }
    drawer.join();
}

}  // namespace
}  // namespace tavrik::math
