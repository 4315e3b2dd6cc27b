// Reading formulas: the subset is accepted, malformed formulas and commands outside it fail
// with a message naming what went wrong, and macros expand with their arguments but can never
// make the engine hang or overflow its stack.

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "shared/tests/outside_tools.h"
#include "ui/views/math/formula.h"
#include "ui/views/math/math_parse.h"
#include "ui/views/math/tests/formula_fixtures.h"
#include "ui/views/math/tests/math_test_helpers.h"

namespace tavrik::math {
namespace {

std::string failure(std::string_view formula) {
    Result<FormulaLayout> r = layout_formula(formula, true, kBlack);
    return r ? std::string("(laid out)") : r.error();
}

std::string repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(TexParse, EveryFixtureOfTheSubsetReads) {
    for (std::string_view f : fixtures::kAccepted) {
        const auto parsed = parse_formula(f);
        EXPECT_TRUE(std::holds_alternative<ParsedFormula>(parsed))
            << f << ": " << std::get<ParseFailure>(parsed).display();
    }
    for (std::string_view f : fixtures::kMalformed)
        EXPECT_TRUE(std::holds_alternative<ParseFailure>(parse_formula(f))) << f;
}

TEST(TexParse, ErrorsSayWhatWentWrong) {
    struct Case {
        std::string_view formula, message;
    };
    const Case cases[] = {
        {"\\oint x", "Unknown command \\oint"},
        {"\\undefinedcommand", "Unknown command \\undefinedcommand"},
        {"\\frac{a}", "Missing argument for \\frac"},
        {"x^", "Missing argument for ^"},
        {"x^}", "Missing argument for ^"},
        {"{a", "Missing } at the end of a group"},
        {"a}", "Unmatched }"},
        {"\\left( x", "Missing \\right for a \\left"},
        {"{\\left( x}", "Missing \\right for a \\left"},
        {"\\left( a & b \\right)", "Missing \\right for a \\left"},
        {"x \\right)", "\\right without a matching \\left"},
        {"x^1^2", "Double superscript"},
        {"x'^2", "Double superscript"},
        {"x_1_2", "Double subscript"},
        {"\\sqrt[3{x}", "Missing ] for an optional argument"},
        {"\\begin{matrix} a", "Missing \\end for a \\begin"},
        {"{\\begin{matrix} a}", "Missing \\end for a \\begin"},
        {"\\end{matrix}", "\\end without a matching \\begin"},
        {"\\begin{pmatrix} a \\end{matrix}", "\\begin{pmatrix} ended by \\end{matrix}"},
        {"\\begin{align} a \\end{align}", "Unknown environment align"},
        {"\\left x \\right)", "X can't be used as a delimiter after \\left"},
        {"a & b", "& can only be used in a matrix"},
        {"a \\\\ b", "\\\\ can only be used in a matrix"},
        {"#1", "#1 outside a \\def"},
        {"x $", "Unexpected character $"},
        {"\\text{a^b}", "Only plain text can be inside \\text"},
        {"\\text{\\alpha}", "\\alpha can't be used inside \\text"},
        {"\\limits", "\\limits must follow an operator"},
        {"\\def\\f#2{x}", "The parameters of \\f must be #1, #2, … in order"},
        {"\\def\\f#1{#2}", "\\f has no parameter #2"},
        {"\\def x", "\\def must be followed by a command name"},
        {"\\def\\f{x", "Missing } in the definition of \\f"},
        {"\\def\\f#1{#1} \\f", "Missing argument for \\f"},
        {"x\\", "A formula can't end with a lone \\"},
    };
    for (const Case& c : cases) EXPECT_EQ(failure(c.formula), c.message) << c.formula;
}

TEST(TexParse, MacrosExpandWithTheirArguments) {
    struct Case {
        std::string_view with_macro, written_out;
    };
    const Case cases[] = {
        {"\\def\\half#1{\\frac{#1}{2}}\n\\half{x+1}", "\\frac{x+1}{2}"},
        {"\\def\\f#1#2#3{#3 + #1} \\f abc", "c + a"},
        {"\\def\\R{\\mathbb{R}} \\R^2", "\\mathbb{R}^2"},
        // A macro may use one defined before it; a redefinition replaces the first.
        {"\\def\\a{x}\\def\\b{\\a\\a}\\def\\a{y} \\b", "yy"},
        {"\\def\\p#1{(#1)} \\p{\\p{x}}", "((x))"},
    };
    for (const Case& c : cases) {
        const Result<FormulaLayout> a = layout_formula(c.with_macro, true, kBlack);
        const Result<FormulaLayout> b = layout_formula(c.written_out, true, kBlack);
        ASSERT_TRUE(a && b) << c.with_macro;
        ASSERT_EQ(a->list.glyphs.size(), b->list.glyphs.size()) << c.with_macro;
        for (std::size_t i = 0; i < a->list.glyphs.size(); ++i) {
            EXPECT_EQ(a->list.glyphs[i].glyph, b->list.glyphs[i].glyph) << c.with_macro;
            EXPECT_DOUBLE_EQ(a->list.glyphs[i].x, b->list.glyphs[i].x) << c.with_macro;
            EXPECT_DOUBLE_EQ(a->list.glyphs[i].y, b->list.glyphs[i].y) << c.with_macro;
        }
        EXPECT_DOUBLE_EQ(a->width, b->width) << c.with_macro;
    }
}

// Formulas come from notes and plugins: none of these may hang, exhaust memory or overflow the
// stack; each ends in a parse error.
TEST(TexParse, RunawayMacrosAndNestingStopWithAnError) {
    struct Case {
        std::string formula, message;
    };
    const Case cases[] = {
        {"\\def\\a{\\a} \\a", "Too many macro expansions"},
        {"\\def\\a{\\a\\a} \\a", "Too many macro expansions"},
        {"\\def\\a{x\\a} \\a", "Too many macro expansions"},
        {"\\def\\a#1{\\a{#1#1}} \\a x", "Too many macro expansions"},
        {"\\def\\a{\\b}\\def\\b{\\a} \\a", "Too many macro expansions"},
        {"\\def\\a{{\\a}} \\a", "The formula is nested too deeply"},
        {"\\def\\a{x^{\\a}} \\a", "The formula is nested too deeply"},
        {repeat("{", 100000) + repeat("}", 100000), "The formula is nested too deeply"},
        {repeat("x^{", 5000) + repeat("}", 5000), "The formula is nested too deeply"},
        {repeat("\\frac", 5000) + "ab", "The formula is nested too deeply"},
        {repeat("\\sqrt", 5000) + "x", "The formula is nested too deeply"},
        {repeat("\\left(", 5000) + repeat("\\right)", 5000), "The formula is nested too deeply"},
    };
    for (const Case& c : cases) EXPECT_EQ(failure(c.formula), c.message) << c.formula.substr(0, 40);
    // Within the limits, nesting and expansion work.
    EXPECT_EQ(failure(repeat("{", 40) + "x" + repeat("}", 40)), "(laid out)");
    EXPECT_EQ(failure("\\def\\a#1{#1#1}\\a{\\a{\\a{\\a{x}}}}"), "(laid out)");
}

TEST(TexParse, LettersTakeTheirAlphabet) {
    const auto font = default_math_font();
    if (!font) TAVRIK_MISSING_TOOL("fonts-texgyre-math is missing");
    struct Case {
        std::string_view formula;
        char32_t first;
    };
    const Case cases[] = {
        {"x", 0x1D465},        {"h", 0x210E},          {"A", 0x1D434},         {"2", '2'},
        {"\\alpha", 0x1D6FC},  {"\\varphi", 0x1D711},  {"\\phi", 0x1D719},     {"\\Gamma", 0x393},
        {"\\mathrm{d}", 'd'},  {"\\mathbf{v}", 0x1D42F}, {"\\mathbf{2}", 0x1D7D0}, {"\\mathbb{R}", 0x211D},
        {"\\mathbb{A}", 0x1D538}, {"\\mathcal{L}", 0x2112}, {"\\mathcal{A}", 0x1D49C}, {"\\mathrm{\\alpha}", 0x3B1},
        {"\\le", 0x2264},      {"-", 0x2212},          {"\\cdots", 0x22EF},    {"\\to", 0x2192},
    };
    for (const Case& c : cases) {
        const Result<FormulaLayout> r = layout_formula(c.formula, false, kBlack);
        ASSERT_TRUE(r && !r->list.glyphs.empty()) << c.formula;
        EXPECT_EQ(r->list.glyphs[0].glyph, (*font)->glyph(c.first)) << c.formula;
        EXPECT_NE(r->list.glyphs[0].glyph, 0u) << c.formula << ": the font has no glyph";
    }
}

}  // namespace
}  // namespace tavrik::math
