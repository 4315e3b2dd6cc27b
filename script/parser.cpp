#include "script/parser.h"

#include <algorithm>

#include "script/parser_state.h"
#include "shared/utf8.h"

namespace tavrik::script {

ParseResult parse_source(std::string_view text, std::uint32_t source, std::size_t* tokens_before) {
    ParseResult r;
    auto refuse = [&](std::size_t at, std::string message) {
        const auto start = static_cast<std::uint32_t>(std::min(at, text.size()));
        r.errors.push_back(Diagnostic{Severity::Error, Span{source, start, start}, std::move(message)});
        return std::move(r);
    };
    if (text.size() > kMaxScriptBytes) return refuse(0, "this script is larger than " + std::string(kMaxScriptSizeText));
    if (std::optional<std::size_t> bad = first_invalid_utf8(text))
        return refuse(*bad, "this script isn't UTF-8 text: the byte here can't be read");
    const std::size_t before = tokens_before ? *tokens_before : 0;
    std::vector<Token> tokens = lex(text, source, 0, static_cast<std::uint32_t>(text.size()),
                                    kMaxScriptTokens - std::min(before, kMaxScriptTokens));
    std::size_t counted = before + tokens.size();
    if (tokens_before) *tokens_before = counted;
    if (counted > kMaxScriptTokens)
        return refuse(0, "this script is too long: its files have more than " + std::to_string(kMaxScriptTokens) +
                             " words and signs together");
    parsing::Parser p(text, source, std::move(tokens), 0);
    r.file = p.file(r.errors);
    return r;
}

}  // namespace tavrik::script

