#pragma once
// Formulas shared by the engine's tests and the cross-check against KaTeX: ones the engine
// must accept (and KaTeX too) and malformed ones both must refuse.

#include <string_view>

namespace tavrik::math::fixtures {

inline constexpr std::string_view kAccepted[] = {
    "",
    "{}",
    "x^2",
    "x_1",
    "x_i^2",
    "x''",
    "\\frac{a}{b}",
    "\\frac{1}{1+\\frac{1}{x}}",
    "\\sqrt{x}",
    "\\sqrt[3]{x+1}",
    "\\left( \\frac{a}{b} \\right)",
    "\\left. x \\right|",
    "\\left\\{ x \\right\\}",
    "\\langle x, y \\rangle",
    "\\sum_{i=1}^{n} i^2",
    "\\sum\\limits_{i} x_i",
    "\\prod_{k} a_k",
    "\\int_0^1 f(x)\\,dx",
    "\\lim_{x \\to 0} \\frac{\\sin x}{x}",
    "\\alpha + \\beta = \\Gamma - \\omega",
    "a \\le b \\ne c \\Rightarrow d \\to e \\in A \\subseteq B",
    "a \\times b \\pm c \\cdot d",
    "\\mathbb{R} \\mathrm{d} \\mathbf{v} \\mathcal{L}",
    "\\text{if } x > 0",
    "\\operatorname{rank} A",
    "\\hat{x} \\bar{y} \\vec{v} \\tilde{n}",
    "a\\,b\\;c\\!d\\quad e",
    "1, 2, \\ldots, n",
    "a_1 + \\cdots + a_n",
    "\\begin{matrix} a & b \\\\ c & d \\end{matrix}",
    "\\begin{pmatrix} 1 & 0 \\\\ 0 & 1 \\end{pmatrix}",
    "f(x) = \\begin{cases} 1 & x > 0 \\\\ 0 & \\text{otherwise} \\end{cases}",
    "\\def\\R{\\mathbb{R}} x \\in \\R",
    "\\def\\half#1{\\frac{#1}{2}}\n\\half{x}",
    "\\def\\f#1#2#3{#3 + #1} \\f abc",
    "x % a comment\n + 1",
};

inline constexpr std::string_view kMalformed[] = {
    "\\frac{a}",
    "x^",
    "{a",
    "a}",
    "\\left( x",
    "x \\right)",
    "x^1^2",
    "x_1_2",
    "\\sqrt[3{x}",
    "\\begin{matrix} a",
    "\\begin{pmatrix} a \\end{matrix}",
    "\\begin{foo} a \\end{foo}",
    "\\undefinedcommand",
    "\\left x \\right)",
    "a & b",
    "#1",
    "\\def\\a{\\a} \\a",
    "\\def\\a{\\a\\a} \\a",
};

}  // namespace tavrik::math::fixtures
