#include "editor/code/language.h"

#include <array>
#include <utility>

#include "core/markdown/unicode_text.h"
#include "shared/utf8.h"

namespace tavrik {

namespace {

constexpr std::array<const char*, builtin_language_count> language_names = {
    "Rust", "Python", "JavaScript", "TypeScript", "Tsx", "Json", "Toml",
    "Bash", "C",      "Cpp",        "Go",         "Zig", "Yaml",
};

struct NameEntry {
    std::string_view name;
    LanguageTag tag;
};

constexpr NameEntry name_table[] = {
    {"rs", LanguageTag::Rust},         {"rust", LanguageTag::Rust},
    {"py", LanguageTag::Python},       {"python", LanguageTag::Python},
    {"python3", LanguageTag::Python},  {"js", LanguageTag::JavaScript},
    {"jsx", LanguageTag::JavaScript},  {"mjs", LanguageTag::JavaScript},
    {"cjs", LanguageTag::JavaScript},  {"javascript", LanguageTag::JavaScript},
    {"ts", LanguageTag::TypeScript},   {"mts", LanguageTag::TypeScript},
    {"cts", LanguageTag::TypeScript},  {"typescript", LanguageTag::TypeScript},
    {"tsx", LanguageTag::Tsx},         {"json", LanguageTag::Json},
    {"jsonc", LanguageTag::Json},      {"toml", LanguageTag::Toml},
    {"sh", LanguageTag::Bash},         {"zsh", LanguageTag::Bash},
    {"bash", LanguageTag::Bash},       {"shell", LanguageTag::Bash},
    {"c", LanguageTag::C},             {"h", LanguageTag::C},
    {"cc", LanguageTag::Cpp},          {"hh", LanguageTag::Cpp},
    {"cpp", LanguageTag::Cpp},         {"c++", LanguageTag::Cpp},
    {"cxx", LanguageTag::Cpp},         {"hpp", LanguageTag::Cpp},
    {"hxx", LanguageTag::Cpp},         {"go", LanguageTag::Go},
    {"golang", LanguageTag::Go},       {"zig", LanguageTag::Zig},
    {"yml", LanguageTag::Yaml},        {"yaml", LanguageTag::Yaml},
};

}  // namespace

std::string language_text(Language language) {
    if (language.is_plugin()) return "Plugin(" + std::to_string(language.plugin) + ")";
    const auto index = static_cast<std::uint32_t>(language.tag);
    return index < language_names.size() ? language_names[index] : "Plugin";
}

std::optional<Language> builtin_language(std::string_view name) {
    for (const auto& entry : name_table)
        if (entry.name == name) return Language::builtin(entry.tag);
    return std::nullopt;
}

std::string language_word(std::string_view info) {
    const std::string_view trimmed = mdtext::trim_white(info);
    std::size_t end = 0;
    for (std::size_t i = 0; i < trimmed.size();) {
        const char32_t c = next_utf8(trimmed, i);
        if (mdtext::is_white_space(c) || c == U',' || c == U'{') break;
        end = i;
    }
    return mdtext::lower_ascii(trimmed.substr(0, end));
}

}  // namespace tavrik
