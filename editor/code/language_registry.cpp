#include "editor/code/language_registry.h"

#include "core/markdown/unicode_text.h"
#include "plugin/manifest_reader/raw_manifest.h"
#include "shared/quote.h"
#include "shared/text_case.h"

namespace tavrik {

Result<void> claim_language_names(LanguageRegistry& registry, std::string_view plugin_id,
                                  const std::vector<std::string>& names, Language language) {
    if (names.empty()) return Error{"a language needs a name"};
    std::vector<std::string> lowered;
    lowered.reserve(names.size());
    for (const auto& name : names) lowered.push_back(mdtext::lower_ascii(name));
    for (const auto& name : lowered) {
        if (builtin_language(name))
            return Error{curly_quoted(name) + " is one of tavrik's own languages"};
        const auto it = registry.names.find(name);
        if (it != registry.names.end() && it->second.owner != plugin_id)
            return Error{curly_quoted(name) + " is " + it->second.owner + "'s"};
    }
    for (auto& name : lowered)
        registry.names[std::move(name)] = LanguageName{std::string(plugin_id), language};
    ++registry.generation;
    return {};
}

Result<void> register_language_alias(LanguageRegistry& registry, std::string_view plugin_id,
                                     const std::vector<std::string>& names, std::string_view like) {
    const auto builtin = builtin_language(mdtext::lower_ascii(like));
    if (!builtin) return Error{"tavrik has no language called " + curly_quoted(like)};
    return claim_language_names(registry, plugin_id, names, *builtin);
}

PluginLanguage make_plugin_language(const LanguageSpec& spec) {
    PluginLanguage p;
    p.names = spec.names;
    p.keywords = spec.keywords;
    p.types = spec.types;
    p.constants = spec.constants;
    p.line_comments = spec.line_comments;
    p.block_comment = spec.block_comment;
    p.strings = spec.strings;
    p.ignore_case = spec.ignore_case;
    p.calls = spec.calls;
    const auto insert = [&](const std::vector<std::string>& words, SyntaxClass cls) {
        for (const auto& w : words) p.keyword_table[p.ignore_case ? lower_text(w) : w] = cls;
    };
    insert(spec.constants, SyntaxClass::Number);
    insert(spec.types, SyntaxClass::Type);
    insert(spec.keywords, SyntaxClass::Keyword);
    return p;
}

Result<Language> register_plugin_language(LanguageRegistry& registry, std::string_view plugin_id,
                                          const LanguageSpec& spec) {
    const std::uint32_t n = ++registry.next_plugin_index;
    const Language language = Language::plugin_language(n);
    if (auto claimed = claim_language_names(registry, plugin_id, spec.names, language); !claimed)
        return std::move(claimed).take_error();
    registry.plugin_languages[n] = std::make_shared<const PluginLanguage>(make_plugin_language(spec));
    return language;
}

void clear_plugin_languages(LanguageRegistry& registry) {
    const bool had_names = !registry.names.empty();
    registry.names.clear();
    registry.plugin_languages.clear();
    if (had_names) ++registry.generation;
}

std::optional<Language> resolve_language(const LanguageRegistry& registry, std::string_view info) {
    const std::string word = language_word(info);
    if (word.empty()) return std::nullopt;
    if (auto builtin = builtin_language(word)) return builtin;
    const auto it = registry.names.find(word);
    if (it == registry.names.end()) return std::nullopt;
    return it->second.language;
}

}  // namespace tavrik
