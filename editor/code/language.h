#pragma once
// Which language a code text is in: one of the thirteen built-in grammars, or a keyword
// language a plugin registered (tag Plugin with the registry's number).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

enum class LanguageTag : std::uint32_t {
    Rust = 0,
    Python = 1,
    JavaScript = 2,
    TypeScript = 3,
    Tsx = 4,
    Json = 5,
    Toml = 6,
    Bash = 7,
    C = 8,
    Cpp = 9,
    Go = 10,
    Zig = 11,
    Yaml = 12,
    Plugin = 13,
};

inline constexpr std::uint32_t builtin_language_count = 13;

struct Language {
    LanguageTag tag = LanguageTag::Rust;
    std::uint32_t plugin = 0;  // meaningful for Plugin only

    static constexpr Language builtin(LanguageTag t) { return {t, 0}; }
    static constexpr Language plugin_language(std::uint32_t n) { return {LanguageTag::Plugin, n}; }
    bool is_plugin() const { return tag == LanguageTag::Plugin; }

    friend bool operator==(const Language& a, const Language& b) {
        return a.tag == b.tag && (a.tag != LanguageTag::Plugin || a.plugin == b.plugin);
    }
};

// "Rust", "C", "Plugin(3)".
std::string language_text(Language language);

// The built-in name table; the name must already be lower-case.
std::optional<Language> builtin_language(std::string_view name);

// A fence info string's first word (cut at white space, "," or "{"), ASCII lower-cased; empty
// when nothing is left.
std::string language_word(std::string_view info);

}  // namespace tavrik

template <>
struct std::hash<tavrik::Language> {
    std::size_t operator()(const tavrik::Language& l) const noexcept {
        const std::uint64_t plugin = l.tag == tavrik::LanguageTag::Plugin ? l.plugin : 0;
        return std::hash<std::uint64_t>{}((static_cast<std::uint64_t>(l.tag) << 32) | plugin);
    }
};
