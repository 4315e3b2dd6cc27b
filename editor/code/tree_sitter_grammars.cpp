#include "editor/code/tree_sitter_grammars.h"

#include <string_view>

#include "editor/code/query_reorder.h"

extern "C" {
const TSLanguage* tree_sitter_rust(void);
const TSLanguage* tree_sitter_python(void);
const TSLanguage* tree_sitter_javascript(void);
const TSLanguage* tree_sitter_typescript(void);
const TSLanguage* tree_sitter_tsx(void);
const TSLanguage* tree_sitter_json(void);
const TSLanguage* tree_sitter_toml(void);
const TSLanguage* tree_sitter_bash(void);
const TSLanguage* tree_sitter_c(void);
const TSLanguage* tree_sitter_cpp(void);
const TSLanguage* tree_sitter_go(void);
const TSLanguage* tree_sitter_zig(void);
const TSLanguage* tree_sitter_yaml(void);
}

namespace tavrik::grammar_queries {
extern const std::string_view rust_highlights;
extern const std::string_view rust_injections;
extern const std::string_view python_highlights;
extern const std::string_view javascript_highlights;
extern const std::string_view javascript_jsx_highlights;
extern const std::string_view javascript_locals;
extern const std::string_view typescript_highlights;
extern const std::string_view typescript_locals;
extern const std::string_view json_highlights;
extern const std::string_view toml_highlights;
extern const std::string_view bash_highlights;
extern const std::string_view c_highlights;
extern const std::string_view cpp_highlights;
extern const std::string_view go_highlights;
extern const std::string_view zig_highlights;
extern const std::string_view yaml_highlights;
}  // namespace tavrik::grammar_queries

namespace tavrik {

namespace {

std::string joined(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (const auto part : parts) {
        if (!out.empty()) out.push_back('\n');
        out.append(part);
    }
    return out;
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

const TSLanguage* builtin_grammar(Language language) {
    switch (language.tag) {
        case LanguageTag::Rust: return tree_sitter_rust();
        case LanguageTag::Python: return tree_sitter_python();
        case LanguageTag::JavaScript: return tree_sitter_javascript();
        case LanguageTag::TypeScript: return tree_sitter_typescript();
        case LanguageTag::Tsx: return tree_sitter_tsx();
        case LanguageTag::Json: return tree_sitter_json();
        case LanguageTag::Toml: return tree_sitter_toml();
        case LanguageTag::Bash: return tree_sitter_bash();
        case LanguageTag::C: return tree_sitter_c();
        case LanguageTag::Cpp: return tree_sitter_cpp();
        case LanguageTag::Go: return tree_sitter_go();
        case LanguageTag::Zig: return tree_sitter_zig();
        case LanguageTag::Yaml: return tree_sitter_yaml();
        case LanguageTag::Plugin: return nullptr;
    }
    return nullptr;
}

std::optional<GrammarQueries> builtin_queries(Language language) {
    namespace q = grammar_queries;
    GrammarQueries out;
    switch (language.tag) {
        case LanguageTag::Rust:
            out.highlights = std::string(q::rust_highlights);
            out.injections = std::string(q::rust_injections);
            break;
        case LanguageTag::Python: out.highlights = std::string(q::python_highlights); break;
        case LanguageTag::JavaScript:
            out.highlights = joined({q::javascript_jsx_highlights, q::javascript_highlights});
            out.locals = std::string(q::javascript_locals);
            break;
        case LanguageTag::TypeScript:
            out.highlights = joined({q::typescript_highlights, q::javascript_highlights});
            out.locals = std::string(q::typescript_locals);
            break;
        case LanguageTag::Tsx:
            out.highlights = joined({q::typescript_highlights, q::javascript_jsx_highlights,
                                     q::javascript_highlights});
            out.locals = std::string(q::typescript_locals);
            break;
        case LanguageTag::Json: out.highlights = std::string(q::json_highlights); break;
        case LanguageTag::Toml: out.highlights = std::string(q::toml_highlights); break;
        case LanguageTag::Bash: out.highlights = std::string(q::bash_highlights); break;
        case LanguageTag::C: out.highlights = std::string(q::c_highlights); break;
        case LanguageTag::Cpp: out.highlights = joined({q::cpp_highlights, q::c_highlights}); break;
        case LanguageTag::Go: out.highlights = std::string(q::go_highlights); break;
        case LanguageTag::Zig:
            out.highlights = replace_all(std::string(q::zig_highlights), "#lua-match?", "#match?");
            out.reordered = false;
            break;
        case LanguageTag::Yaml:
            out.highlights = std::string(q::yaml_highlights);
            out.reordered = false;
            break;
        case LanguageTag::Plugin: return std::nullopt;
    }
    if (out.reordered) out.highlights = reorder_query(out.highlights);
    return out;
}

Result<HighlightConfigPtr> prepare_builtin_config(Language language) {
    const TSLanguage* grammar = builtin_grammar(language);
    auto queries = builtin_queries(language);
    if (!grammar || !queries) return Error{"no grammar for " + language_text(language)};
    return make_highlight_config(grammar, queries->highlights, queries->injections, queries->locals);
}

std::optional<std::vector<RawSpan>> highlight_with_grammar(TsHighlighter& highlighter,
                                                           HighlightConfigTable& configs,
                                                           Language language, std::string_view text) {
    auto it = configs.find(language);
    if (it == configs.end()) {
        HighlightConfigPtr config;
        if (auto made = prepare_builtin_config(language)) config = std::move(made.value());
        it = configs.emplace(language, std::move(config)).first;
    }
    if (!it->second) return std::nullopt;
    auto events = highlighter.events(*it->second, text);
    if (!events) return std::nullopt;
    return events_to_spans(*events);
}

}  // namespace tavrik
