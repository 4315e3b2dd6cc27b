#include "app/launch/preview/demo_syntax.h"

namespace tavrik {
namespace {

constexpr std::string_view kToday = "{{today}}";

}  // namespace

SyntaxStyle TodaySyntax::style() const {
    SyntaxStyle style;
    style.color = "accent";
    style.underline = true;
    return style;
}

void TodaySyntax::find_spans(std::string_view text, std::vector<SyntaxSpan>& spans) const {
    for (std::size_t at = text.find(kToday); at != std::string_view::npos; at = text.find(kToday, at + kToday.size())) {
        spans.push_back(SyntaxSpan{at, at + kToday.size(), at + 2, at + 7});
    }
}

LanguageSpec ledger_language() {
    LanguageSpec spec;
    spec.names = {"ledger"};
    spec.keywords = {"account", "commodity"};
    spec.types = {"USD", "EUR"};
    spec.line_comments = {";"};
    spec.strings = {"\""};
    spec.block_comment = std::make_pair(std::string("/*"), std::string("*/"));
    spec.calls = true;
    return spec;
}

}  // namespace tavrik
