#include <gtest/gtest.h>

#include "editor/code/highlight_key.h"
#include "editor/code/language_registry.h"
#include "plugin/manifest_reader/raw_manifest.h"

namespace tavrik {
namespace {

TEST(Languages, ResolveTable) {
    LanguageRegistry registry;
    struct Case {
        const char* info;
        std::optional<LanguageTag> want;
    };
    const Case cases[] = {
        {"JSX", LanguageTag::JavaScript}, {"tsx", LanguageTag::Tsx},
        {"TSX", LanguageTag::Tsx},        {"h", LanguageTag::C},
        {"hpp", LanguageTag::Cpp},        {"c++", LanguageTag::Cpp},
        {"jsonc", LanguageTag::Json},     {"python3", LanguageTag::Python},
        {"yml", LanguageTag::Yaml},       {" rust,no_run", LanguageTag::Rust},
        {"rust{linenos}", LanguageTag::Rust}, {"Rust {linenos}", LanguageTag::Rust},
        {"py,ignore", LanguageTag::Python},   {"golang", LanguageTag::Go},
        {"r ust", std::nullopt},          {"c#", std::nullopt},
        {"", std::nullopt},               {"   ", std::nullopt},
        {"rust\u00a0x", LanguageTag::Rust},  // no-break space ends the word
        {"{rust}", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = resolve_language(registry, c.info);
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.info;
        if (got) {
            EXPECT_EQ(got->tag, *c.want) << c.info;
        }
    }
}

TEST(Languages, TextFormAndEquality) {
    EXPECT_EQ(language_text(Language::builtin(LanguageTag::Rust)), "Rust");
    EXPECT_EQ(language_text(Language::builtin(LanguageTag::C)), "C");
    EXPECT_EQ(language_text(Language::plugin_language(3)), "Plugin(3)");
    EXPECT_NE(Language::plugin_language(1), Language::plugin_language(2));
    EXPECT_EQ(Language::plugin_language(2), Language::plugin_language(2));
    EXPECT_EQ(std::hash<Language>{}(Language::plugin_language(2)),
              std::hash<Language>{}(Language::plugin_language(2)));
    // The index of a built-in language is ignored.
    EXPECT_EQ((Language{LanguageTag::Go, 7}), Language::builtin(LanguageTag::Go));
}

LanguageSpec spec(std::vector<std::string> names) {
    LanguageSpec s;
    s.names = std::move(names);
    return s;
}

TEST(Languages, RegistryClaimsAndClears) {
    LanguageRegistry r;
    ASSERT_TRUE(register_language_alias(r, "p1", {"compose", "K8S"}, "YAML").ok());
    EXPECT_EQ(resolve_language(r, "k8s")->tag, LanguageTag::Yaml);
    EXPECT_EQ(r.generation, 1u);
    auto kotlin = register_language_alias(r, "p1", {"kt"}, "kotlin");
    ASSERT_FALSE(kotlin.ok());
    EXPECT_EQ(kotlin.error(), "tavrik has no language called \u201ckotlin\u201d");

    auto own = register_plugin_language(r, "p1", spec({"mylang", "JSON"}));
    ASSERT_FALSE(own.ok());
    EXPECT_EQ(own.error(), "\u201cjson\u201d is one of tavrik's own languages");
    EXPECT_FALSE(resolve_language(r, "mylang"));
    EXPECT_EQ(r.generation, 1u);

    EXPECT_EQ(register_plugin_language(r, "p1", spec({})).error(), "a language needs a name");

    auto first = register_plugin_language(r, "p1", spec({"Sql"}));
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(*first, Language::plugin_language(3));  // failed attempts used 1 and 2
    auto taken = register_plugin_language(r, "p2", spec({"sql"}));
    ASSERT_FALSE(taken.ok());
    EXPECT_EQ(taken.error(), "\u201csql\u201d is p1's");
    EXPECT_TRUE(register_plugin_language(r, "p1", spec({"sql"})).ok());  // its own name again

    const auto before = r.generation;
    clear_plugin_languages(r);
    EXPECT_EQ(r.generation, before + 1);
    EXPECT_TRUE(r.names.empty());
    EXPECT_TRUE(r.plugin_languages.empty());
    clear_plugin_languages(r);
    EXPECT_EQ(r.generation, before + 1);
    auto again = register_plugin_language(r, "p1", spec({"sql"}));
    EXPECT_GT(again->plugin, 5u);
}

using Spans = std::vector<RawSpan>;
constexpr auto K = SyntaxClass::Keyword;
constexpr auto S = SyntaxClass::String;
constexpr auto C = SyntaxClass::Comment;
constexpr auto F = SyntaxClass::Function;
constexpr auto T = SyntaxClass::Type;
constexpr auto N = SyntaxClass::Number;
constexpr auto P = SyntaxClass::Punctuation;

TEST(Languages, KeywordTokenizerTable) {
    LanguageSpec base = spec({"x"});
    base.keywords = {"SELECT", "if", "int"};
    base.types = {"int", "Str"};
    base.constants = {"true"};
    base.line_comments = {"#", "//"};
    base.block_comment = std::pair{"/*", "*/"};
    base.strings = {"\"", "'"};
    LanguageSpec calls = base;
    calls.calls = true;
    LanguageSpec folded = base;
    folded.ignore_case = true;
    LanguageSpec open_only = base;
    open_only.block_comment = std::pair{"--", ""};
    struct Case {
        const char* name;
        const LanguageSpec* spec;
        const char* text;
        Spans want;
    };
    const Case cases[] = {
        {"keyword over type", &base, "int Str", {{0, 3, K}, {4, 7, T}}},
        {"case kept", &base, "select SELECT", {{7, 13, K}}},
        {"case folded", &folded, "select Select", {{0, 6, K}, {7, 13, K}}},
        {"line comment beats punctuation", &base, "a # b\nc", {{2, 5, C}}},
        {"block comment unclosed", &base, "x /* y\nz", {{2, 8, C}}},
        {"block comment, empty close", &open_only, "--ab", {{0, 2, C}}},
        {"string stops at line end", &base, "\"ab\ncd", {{0, 3, S}}},
        {"escaped delimiter keeps it open", &base, "'a\\'b' true", {{0, 6, S}, {7, 11, N}}},
        {"numbers", &base, "3.14e10 0x1F_u8 12px", {{0, 7, N}, {8, 15, N}, {16, 20, N}}},
        {"calls", &calls, "foo (1) foo(1) foo", {{0, 3, F}, {4, 5, P}, {5, 6, N}, {6, 7, P},
                                                  {8, 11, F}, {11, 12, P}, {12, 13, N}, {13, 14, P}}},
        {"call not at end with blanks", &calls, "foo  ", {}},
        {"keyword at end with calls", &calls, "x if", {{2, 4, K}}},
        {"unicode word", &base, "été_int", {}},
        {"punctuation", &base, "a+b;", {{1, 2, P}, {3, 4, P}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tokenize_keywords(make_plugin_language(*c.spec), c.text), c.want) << c.name;
}

TEST(Languages, SpansByLine) {
    const auto lines = spans_by_line("/* a\nb */\n", {{0, 9, C}});
    ASSERT_EQ(lines->size(), 3u);
    EXPECT_EQ((*lines)[0].size(), 1u);
    EXPECT_EQ((*lines)[0][0].end, 4u);
    EXPECT_EQ((*lines)[1][0].start, 0u);
    EXPECT_EQ((*lines)[1][0].end, 4u);
    EXPECT_TRUE((*lines)[2].empty());
    EXPECT_EQ(spans_by_line("", {})->size(), 1u);
    // A span ending just past a line feed gives nothing on the next line.
    const auto edge = spans_by_line("ab\ncd", {{0, 3, S}});
    EXPECT_EQ((*edge)[0].size(), 1u);
    EXPECT_TRUE((*edge)[1].empty());
}

TEST(Languages, KeyIsSipHash13WithZeroKeys) {
    // Python's bytes hash with PYTHONHASHSEED=0 is SipHash-1-3 with zero keys.
    EXPECT_EQ(highlight_key(Language::builtin(LanguageTag::Rust), "fn main() {}"),
              16291381416150052387ull);
    EXPECT_EQ(highlight_key(Language::plugin_language(3), "a\nb"), 13345611204620983626ull);
    EXPECT_EQ(highlight_key(Language::builtin(LanguageTag::Rust), ""), 13646096770106105413ull);
    HighlightKeyHasher lines(Language::plugin_language(3));
    lines.line("a");
    lines.line("b");
    EXPECT_EQ(lines.finish(), 13345611204620983626ull);
    EXPECT_NE(highlight_key(Language::builtin(LanguageTag::Go), "x"),
              highlight_key(Language::builtin(LanguageTag::C), "x"));
}

}  // namespace
}  // namespace tavrik
