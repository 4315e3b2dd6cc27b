#pragma once
// The built-in grammars and the query texts each language is highlighted with.

#include <optional>
#include <string>

#include "editor/code/language.h"
#include "editor/code/ts_highlight.h"

struct TSLanguage;

namespace tavrik {

struct GrammarQueries {
    std::string highlights;  // after the language's rewriting and reordering
    std::string injections;
    std::string locals;
    bool reordered = true;
};

// The grammar of a built-in language; null for Plugin.
const TSLanguage* builtin_grammar(Language language);

// The query texts of a built-in language, as they are handed to the highlighter.
std::optional<GrammarQueries> builtin_queries(Language language);

// The configuration of a built-in language; an error when its queries do not compile.
Result<TsHighlightConfigPtr> prepare_builtin_config(Language language);

}  // namespace tavrik
