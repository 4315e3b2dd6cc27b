#pragma once
// The built-in grammars and the query texts each language is highlighted with.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// The worker's prepared configurations, one per language once asked for; null: preparing failed
// (not retried).
using HighlightConfigTable = std::unordered_map<Language, HighlightConfigPtr>;

// Spans over the whole text in a built-in language, or none (the configuration failed, or
// highlighting failed or ran over its limits). Worker thread only.
std::optional<std::vector<RawSpan>> highlight_with_grammar(TsHighlighter& highlighter,
                                                           HighlightConfigTable& configs,
                                                           Language language, std::string_view text);

// The configuration of a built-in language; an error when its queries do not compile.
Result<HighlightConfigPtr> prepare_builtin_config(Language language);

}  // namespace tavrik
