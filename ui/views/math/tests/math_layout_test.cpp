// Formula layouts checked against the font's own numbers, read independently of the engine
// with fontTools (tests/data/math_font_facts.py): script shifts, fraction rules and gaps, the
// radical's gap and rule, big operators and stretched delimiters.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "shared/tests/outside_tools.h"
#include "ui/views/math/formula.h"
#include "ui/views/math/tests/math_test_helpers.h"

namespace tavrik::math {
namespace {

constexpr double kTolerance = 1e-9;

struct Ink {
    double advance = 0, left = 0, bottom = 0, right = 0, top = 0;  // ems
};

// The facts fontTools reads: MATH constants in ems and glyph inks by glyph id.
struct FontFacts {
    std::map<std::string, double> constants;
    std::map<GlyphId, Ink> inks;
    double c(const std::string& name) const { return constants.at(name); }
};

class MathLayout : public ::testing::Test {
protected:
    void SetUp() override {
        auto loaded = default_math_font();
        if (!loaded) TAVRIK_MISSING_TOOL("fonts-texgyre-math is missing");
        font = *loaded;
        if (command_output("/usr/bin/python3 -c 'import fontTools' 2>&1 && echo ok").find("ok") == std::string::npos)
            TAVRIK_MISSING_TOOL("python3-fonttools is missing");
    }

    // Lays the formula out and reads the font facts of every glyph it drew.
    FormulaLayout lay(std::string_view formula, bool display) {
        Result<FormulaLayout> r = layout_formula(formula, display, kBlack);
        EXPECT_TRUE(r) << formula << ": " << (r ? "" : r.error());
        if (!r) return {};
        std::string command = "/usr/bin/python3 " + std::string(TAVRIK_SOURCE_DIR) +
                              "/ui/views/math/tests/data/math_font_facts.py '" + font->bytes().path + "'";
        for (const PlacedGlyph& g : r->list.glyphs) command += " '#" + std::to_string(g.glyph) + "'";
        std::istringstream in(command_output(command));
        std::string kind;
        double upem = 1000;
        while (in >> kind) {
            if (kind == "upem") {
                in >> upem;
            } else if (kind == "const") {
                std::string name;
                double v;
                in >> name >> v;
                facts.constants[name] = name.find("Percent") != std::string::npos ? v / 100 : v / upem;
            } else if (kind == "gid") {
                GlyphId id;
                Ink ink;
                in >> id >> ink.advance >> ink.left >> ink.bottom >> ink.right >> ink.top;
                ink = {ink.advance / upem, ink.left / upem, ink.bottom / upem, ink.right / upem, ink.top / upem};
                facts.inks[id] = ink;
            }
        }
        EXPECT_FALSE(facts.constants.empty()) << "fontTools read nothing";
        return std::move(r).value();
    }

    // The ink of a placed glyph, y up from the formula's baseline.
    Ink placed_ink(const PlacedGlyph& g) const {
        const Ink i = facts.inks.at(g.glyph);
        return {i.advance * g.scale, g.x + i.left * g.scale, -g.y + i.bottom * g.scale, g.x + i.right * g.scale,
                -g.y + i.top * g.scale};
    }

    const PlacedGlyph& glyph_of(const FormulaLayout& f, char32_t c, int nth = 0) const {
        const GlyphId id = font->glyph(c);
        for (const PlacedGlyph& g : f.list.glyphs)
            if (g.glyph == id && nth-- == 0) return g;
        ADD_FAILURE() << "no glyph for U+" << std::hex << static_cast<unsigned>(c);
        return f.list.glyphs.at(0);
    }

    std::shared_ptr<const MathFont> font;
    FontFacts facts;
};

TEST_F(MathLayout, ScriptsSitAtTheFontsShifts) {
    // x^2: the superscript's baseline rises by SuperscriptShiftUp, unless its ink would then
    // come below SuperscriptBottomMin.
    {
        const FormulaLayout f = lay("x^2", false);
        const PlacedGlyph& two = glyph_of(f, '2');
        const double s = facts.c("ScriptPercentScaleDown");
        EXPECT_DOUBLE_EQ(two.scale, s);
        const double depth = std::max(-facts.inks.at(two.glyph).bottom * s, 0.0);
        EXPECT_NEAR(-two.y, std::max(facts.c("SuperscriptShiftUp"), facts.c("SuperscriptBottomMin") + depth), kTolerance);
    }
    // Under a radical the style is cramped: the lower shift.
    {
        const FormulaLayout f = lay("\\sqrt{x^2}", false);
        EXPECT_NEAR(-glyph_of(f, '2').y, facts.c("SuperscriptShiftUpCramped"), kTolerance);
    }
    // x_1: the subscript drops by SubscriptShiftDown, or more so its top stays below SubscriptTopMax.
    {
        const FormulaLayout f = lay("x_1", false);
        const PlacedGlyph& one = glyph_of(f, '1');
        const double top = facts.inks.at(one.glyph).top * one.scale;
        EXPECT_NEAR(one.y, std::max(facts.c("SubscriptShiftDown"), top - facts.c("SubscriptTopMax")), kTolerance);
    }
    // Both: at least SubSuperscriptGapMin between the superscript's bottom and the subscript's top.
    {
        const FormulaLayout f = lay("x_{j}^{2}", false);
        const Ink sup = placed_ink(glyph_of(f, '2')), sub = placed_ink(glyph_of(f, 0x1D457));
        const double sup_bottom = -glyph_of(f, '2').y;  // the baseline, for a digit on it
        EXPECT_GE(sup_bottom - sub.top, facts.c("SubSuperscriptGapMin") - kTolerance);
        EXPECT_GT(sup.bottom, sub.top);
    }
}

TEST_F(MathLayout, FractionRuleAndGapsFollowTheFont) {
    for (const bool display : {true, false}) {
        SCOPED_TRACE(display ? "display" : "text");
        const FormulaLayout f = lay("\\frac{a}{b}", display);
        ASSERT_EQ(f.list.rules.size(), 1u);
        const PlacedRule& rule = f.list.rules[0];
        const double t = facts.c("FractionRuleThickness");
        EXPECT_NEAR(rule.height, t, kTolerance);
        // The rule is centred on the math axis.
        EXPECT_NEAR(-(rule.y + rule.height / 2), facts.c("AxisHeight"), kTolerance);

        const PlacedGlyph& a = glyph_of(f, 0x1D44E);
        const PlacedGlyph& b = glyph_of(f, 0x1D44F);
        const Ink num = placed_ink(a), den = placed_ink(b);
        const double scale = display ? 1.0 : facts.c("ScriptPercentScaleDown");
        EXPECT_DOUBLE_EQ(a.scale, scale);
        const double num_shift = display ? facts.c("FractionNumeratorDisplayStyleShiftUp") : facts.c("FractionNumeratorShiftUp");
        const double num_gap = display ? facts.c("FractionNumDisplayStyleGapMin") : facts.c("FractionNumeratorGapMin");
        const double den_shift = display ? facts.c("FractionDenominatorDisplayStyleShiftDown") : facts.c("FractionDenominatorShiftDown");
        const double den_gap = display ? facts.c("FractionDenomDisplayStyleGapMin") : facts.c("FractionDenominatorGapMin");
        const double rule_top = -rule.y, rule_bottom = -(rule.y + rule.height);
        // Each shift is the font's, or more when the gap to the rule would be too small.
        const double num_depth = std::max(-facts.inks.at(a.glyph).bottom * scale, 0.0);
        const double den_height = std::max(facts.inks.at(b.glyph).top * scale, 0.0);
        EXPECT_NEAR(-a.y, std::max(num_shift, rule_top + num_gap + num_depth), kTolerance);
        EXPECT_NEAR(b.y, std::max(den_shift, den_height + den_gap - rule_bottom), kTolerance);
        EXPECT_GE(num.bottom - rule_top, num_gap - kTolerance);
        EXPECT_GE(rule_bottom - den.top, den_gap - kTolerance);
        // The box holds both.
        EXPECT_GE(f.height, num.top - kTolerance);
        EXPECT_GE(f.depth, -den.bottom - kTolerance);
    }
}

TEST_F(MathLayout, RadicalKeepsItsGapAndRule) {
    for (const bool display : {true, false}) {
        SCOPED_TRACE(display ? "display" : "text");
        for (std::string_view formula : {"\\sqrt{x}", "\\sqrt{\\frac{a}{b}}", "\\sqrt[3]{x}"}) {
            SCOPED_TRACE(formula);
            const FormulaLayout f = lay(formula, display);
            ASSERT_FALSE(f.list.rules.empty());
            const PlacedRule& rule = f.list.rules.back();
            EXPECT_NEAR(rule.height, facts.c("RadicalRuleThickness"), kTolerance);
            const PlacedGlyph& sign = f.list.glyphs[formula.find('[') != std::string_view::npos ? 1 : 0];
            const Ink radical = placed_ink(sign);
            // The sign's top meets the rule's top; the rule starts where the sign ends.
            EXPECT_NEAR(radical.top, -rule.y, 2e-3);
            EXPECT_NEAR(rule.x, sign.x + facts.inks.at(sign.glyph).advance, kTolerance);
            // Everything under the rule keeps the gap below it.
            const double gap = display ? facts.c("RadicalDisplayStyleVerticalGap") : facts.c("RadicalVerticalGap");
            for (std::size_t i = 0; i < f.list.glyphs.size(); ++i) {
                const PlacedGlyph& g = f.list.glyphs[i];
                if (g.x < rule.x) continue;  // the sign and an index
                EXPECT_GE(-(rule.y + rule.height) - placed_ink(g).top, gap - kTolerance);
            }
            // The sign reaches down to the body's depth.
            EXPECT_LE(radical.bottom, 0.0);
            EXPECT_GE(f.height, -rule.y + facts.c("RadicalExtraAscender") - kTolerance);
        }
    }
}

TEST_F(MathLayout, BigOperatorsAndLimits) {
    const FormulaLayout display = lay("\\sum_{i}^{n}", true);
    const PlacedGlyph& sum = display.list.glyphs.at(0);
    const Ink op = placed_ink(sum);
    // In display style the operator is a size variant at least DisplayOperatorMinHeight tall,
    // centred on the axis.
    EXPECT_NE(sum.glyph, font->glyph(0x2211));
    EXPECT_GE(facts.inks.at(sum.glyph).top - facts.inks.at(sum.glyph).bottom,
              facts.c("DisplayOperatorMinHeight") * 0.95);
    EXPECT_NEAR((op.top + op.bottom) / 2, facts.c("AxisHeight"), 0.02);
    // Limits above and below with at least the font's gaps.
    const PlacedGlyph& n = glyph_of(display, 0x1D45B);
    const PlacedGlyph& i = glyph_of(display, 0x1D456);
    EXPECT_GE(placed_ink(n).bottom - op.top, facts.c("UpperLimitGapMin") - kTolerance);
    EXPECT_GE(-n.y - op.top, facts.c("UpperLimitBaselineRiseMin") - kTolerance);
    EXPECT_GE(op.bottom - placed_ink(i).top, facts.c("LowerLimitGapMin") - kTolerance);
    EXPECT_GE(i.y + op.bottom, facts.c("LowerLimitBaselineDropMin") - kTolerance);
    // In text style: the plain glyph with its scripts beside it.
    const FormulaLayout text = lay("\\sum_{i}^{n}", false);
    EXPECT_EQ(text.list.glyphs.at(0).glyph, font->glyph(0x2211));
    EXPECT_GT(glyph_of(text, 0x1D45B).x, placed_ink(text.list.glyphs[0]).right - 0.05);
    EXPECT_GT(display.height + display.depth, text.height + text.depth);
}

TEST_F(MathLayout, DelimitersStretchAroundTheirContent) {
    const FormulaLayout small = lay("\\left( x \\right)", true);
    const FormulaLayout tall = lay("\\left( \\frac{\\frac{a}{b}}{\\frac{a}{b}} \\right)", true);
    const Ink small_paren = placed_ink(small.list.glyphs.front());
    const Ink paren = placed_ink(tall.list.glyphs.front());
    const Ink closing = placed_ink(tall.list.glyphs.back());
    EXPECT_GT(paren.top - paren.bottom, 2 * (small_paren.top - small_paren.bottom));
    // Centred on the axis, and covering (nearly all of) the content.
    EXPECT_NEAR((paren.top + paren.bottom) / 2, facts.c("AxisHeight"), 0.05);
    double content_top = -1e9, content_bottom = 1e9;
    for (std::size_t k = 1; k + 1 < tall.list.glyphs.size(); ++k) {
        content_top = std::max(content_top, placed_ink(tall.list.glyphs[k]).top);
        content_bottom = std::min(content_bottom, placed_ink(tall.list.glyphs[k]).bottom);
    }
    EXPECT_GE(paren.top - paren.bottom, 0.9 * (content_top - content_bottom));
    EXPECT_NEAR(paren.top, closing.top, 1e-6);
    EXPECT_GT(closing.left, paren.right);
}

TEST_F(MathLayout, AccentsSitOnTheirBase) {
    // Accents are drawn for bases as high as AccentBaseHeight and rise with taller ones.
    const FormulaLayout low = lay("\\hat{x}", false);
    const FormulaLayout high = lay("\\hat{b}", false);
    const PlacedGlyph& low_hat = low.list.glyphs.at(1);
    const PlacedGlyph& high_hat = high.list.glyphs.at(1);
    EXPECT_NEAR(low_hat.y, 0.0, kTolerance);
    const double b_top = facts.inks.at(high.list.glyphs[0].glyph).top;
    EXPECT_NEAR(-high_hat.y, b_top - facts.c("AccentBaseHeight"), kTolerance);
    EXPECT_GT(placed_ink(high_hat).bottom, b_top - 0.05);
}

TEST_F(MathLayout, MatrixRowsAndColumnsLineUp) {
    const FormulaLayout f = lay("\\begin{pmatrix} 1 & 22 \\\\ 333 & 4 \\end{pmatrix}", true);
    const PlacedGlyph& one = glyph_of(f, '1');
    const PlacedGlyph& four = glyph_of(f, '4');
    const PlacedGlyph& two = glyph_of(f, '2');
    const PlacedGlyph& three = glyph_of(f, '3');
    EXPECT_DOUBLE_EQ(one.y, two.y);
    EXPECT_DOUBLE_EQ(three.y, four.y);
    EXPECT_GT(three.y, one.y);
    // Columns are centred: "1" sits in the middle of the wider "333" above it.
    const double digit = facts.inks.at(one.glyph).advance;
    EXPECT_NEAR(one.x, three.x + digit, 1e-6);
    // The parentheses enclose every row, centred on the axis.
    const Ink open = placed_ink(f.list.glyphs.front());
    EXPECT_GT(open.top, placed_ink(one).top);
    EXPECT_LT(open.bottom, placed_ink(three).bottom);
}

}  // namespace
}  // namespace tavrik::math
