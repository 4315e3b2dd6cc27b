#pragma once
// Languages that plugins bring: names for built-in grammars and keyword languages, the names
// a code block may use for them, and the generation that tells code-block lists to rebuild.
// UI thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "editor/code/language.h"
#include "editor/code/syntax_class.h"
#include "shared/result.h"

namespace tavrik {

struct LanguageSpec;

struct LanguageName {
    std::string owner;  // plugin id
    Language language;
};

// A registered keyword language, immutable once made; requests carry it to the worker.
struct PluginLanguage {
    std::vector<std::string> names;
    std::vector<std::string> keywords;
    std::vector<std::string> types;
    std::vector<std::string> constants;
    std::vector<std::string> line_comments;
    std::optional<std::pair<std::string, std::string>> block_comment;
    std::vector<std::string> strings;
    bool ignore_case = false;
    bool calls = false;
    std::unordered_map<std::string, SyntaxClass> keyword_table;
};

struct LanguageRegistry {
    std::map<std::string, LanguageName, std::less<>> names;  // lower-cased name
    std::map<std::uint32_t, std::shared_ptr<const PluginLanguage>> plugin_languages;
    std::uint32_t next_plugin_index = 0;
    std::uint64_t generation = 0;
};

Result<void> claim_language_names(LanguageRegistry& registry, std::string_view plugin_id,
                                  const std::vector<std::string>& names, Language language);
Result<void> register_language_alias(LanguageRegistry& registry, std::string_view plugin_id,
                                     const std::vector<std::string>& names, std::string_view like);
Result<Language> register_plugin_language(LanguageRegistry& registry, std::string_view plugin_id,
                                          const LanguageSpec& spec);
void clear_plugin_languages(LanguageRegistry& registry);

// The keyword table of a spec: constants, then types, then keywords, later lists winning.
PluginLanguage make_plugin_language(const LanguageSpec& spec);

// Info string or language name to a language: built-in names first, then the registry's.
std::optional<Language> resolve_language(const LanguageRegistry& registry, std::string_view info);

// Spans over the whole text, as (start byte, end byte, class), for a keyword language.
std::vector<RawSpan> tokenize_keywords(const PluginLanguage& language, std::string_view text);

}  // namespace tavrik
