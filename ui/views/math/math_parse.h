#pragma once
// A formula read into a tree of math atoms. The subset: \def, \frac, ^ and _ (\limits and
// \nolimits on operators), \sqrt[n]{}, \left ... \right, \sum \prod \int, \lim and the usual
// function names, \operatorname, Greek, relations, binary operators and arrows, \mathbb
// \mathrm \mathbf \mathcal, \text, \hat \bar \vec \tilde, \, \; \! \quad, \cdots \ldots, and the
// matrix, pmatrix and cases environments. Anything else is an error naming what it met.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shared/result.h"
#include "ui/views/math/math_symbols.h"
#include "ui/views/math/tex_tokens.h"

namespace tavrik::math {

struct MathNode;
using MathList = std::vector<MathNode>;

enum class NodeKind : std::uint8_t {
    Glyph,     // one character: `ch`
    Group,     // a braced list: `body`
    Fraction,  // `body` over `lower`
    Root,      // `body` under a radical, `lower` its index (may be empty)
    Delimited, // `left`, `body`, `right` (0: no delimiter)
    Accent,    // `ch` over `body`
    Text,      // `text` in upright text
    Space,     // `space` ems
    Word,      // an operator name in upright letters: `text`
    Matrix,    // `rows`, with `left`/`right` delimiters and `cases` alignment
};

enum class Limits : std::uint8_t { Auto, Above, Beside };

struct MathNode {
    NodeKind kind = NodeKind::Glyph;
    AtomClass cls = AtomClass::Ord;
    char32_t ch = 0;
    bool big = false;            // a big operator glyph
    bool limits_default = false; // its scripts go above and below in display style
    Limits limits = Limits::Auto;
    std::string text;
    double space = 0.0;
    char32_t left = 0, right = 0;
    bool cases = false;
    MathList body, lower;
    std::vector<std::vector<MathList>> rows;
    bool has_sup = false, has_sub = false;
    MathList sup, sub;
};

// The formula's atoms, or where and why it can't be read. The error's display text is
// "Parse error at N: message" (N a byte offset).
struct ParseFailure {
    TexError error;
    std::string display() const;
};

struct ParsedFormula {
    MathList list;
};

// Reads the formula text (macro definitions included).
std::variant<ParsedFormula, ParseFailure> parse_formula(std::string_view text);

}  // namespace tavrik::math
