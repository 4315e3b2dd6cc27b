#pragma once
// Token classes and the spans highlighting produces. A line's spans are the widget kit's code
// spans, so the layout draws them through code_line_pieces without converting.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "ui/kit/widgets/code_spans.h"

namespace tavrik {

using SyntaxClass = SyntaxKind;
using HighlightSpan = CodeSpan;
// One span list per line (n line feeds give n + 1 lines); shared, never copied.
using HighlightSpans = CodeSpansPtr;

// A span over a whole text, before it is cut into lines.
struct RawSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    SyntaxClass cls = SyntaxClass::Keyword;
    friend bool operator==(const RawSpan&, const RawSpan&) = default;
};

// Cuts the spans at line feeds; line-feed bytes are never in a span.
HighlightSpans spans_by_line(std::string_view text, const std::vector<RawSpan>& spans);

}  // namespace tavrik
