#include <gtest/gtest.h>

#include "editor/code/code_highlighter.h"
#include "editor/code/query_reorder.h"
#include "editor/code/tree_sitter_grammars.h"
#include "editor/code/ts_highlight.h"

namespace tavrik {
namespace {

TEST(QueryReorder, ItemsTable) {
    struct Case {
        const char* name;
        const char* query;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"stray word and comment dropped, string pattern an item",
         "stray\n; a comment\n(identifier) @variable\n\"fn\" @keyword\n",
         {"(identifier) @variable", "\"fn\" @keyword"}},
        {"predicates and comments stay with their pattern",
         "((identifier) @constant\n (#match? @constant \"^[A-Z]\"))\n; next\n[\"(\" \")\"] @punctuation",
         {"((identifier) @constant\n (#match? @constant \"^[A-Z]\"))\n; next", "[\"(\" \")\"] @punctuation"}},
        {"brackets in strings and escapes", "\"\\\"(\" @a (b) @c", {"\"\\\"(\" @a", "(b) @c"}},
        {"a ; inside a string is no comment", "\"a;b\" @x\n(y) @z", {"\"a;b\" @x", "(y) @z"}},
        {"alternation with nested brackets", "[(a) (b [c])] @x\n(d)", {"[(a) (b [c])] @x", "(d)"}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(query_items(c.query), c.items) << c.name;
    EXPECT_EQ(reorder_query("x\n; c\n(a) @b\n\"s\" @t"), "\"s\" @t\n(a) @b");
}

TEST(CaptureNames, MappingTable) {
    struct Case {
        const char* capture;
        std::optional<std::uint32_t> want;
    };
    const auto& names = CAPTURE_NAMES;
    ASSERT_EQ(names.size(), 26u);
    const Case cases[] = {
        {"string.special.key", 20}, {"punctuation.bracket", 18}, {"function.method", 8},
        {"variable", std::nullopt}, {"variable.member", std::nullopt},
        {"variable.parameter", 25}, {"keyword", 11}, {"keyword.function", 12},
        {"function.macro", 10},     {"type.builtin", 23}, {"_private", std::nullopt},
        {"constant.builtin.boolean", 4},
    };
    for (const auto& c : cases) EXPECT_EQ(recognised_highlight(c.capture, names), c.want) << c.capture;
    EXPECT_EQ(capture_class(25), std::nullopt);
    EXPECT_EQ(capture_class(6), std::nullopt);
    EXPECT_EQ(capture_class(26), std::nullopt);
    EXPECT_EQ(capture_class(24), SyntaxClass::Keyword);
}

// The class of the span covering `token` (its first occurrence) in `text`.
std::optional<SyntaxClass> class_at(const std::vector<RawSpan>& spans, std::string_view text,
                                    std::string_view token) {
    const std::size_t at = text.find(token);
    for (const auto& s : spans)
        if (s.start <= at && at + token.size() <= s.end) return s.cls;
    return std::nullopt;
}

TEST(BuiltinGrammars, EveryLanguageHighlights) {
    struct Case {
        LanguageTag tag;
        const char* text;
        const char* token;
        std::optional<SyntaxClass> want;
    };
    const Case cases[] = {
        {LanguageTag::Rust, "fn main() { let x = \"hi\"; } // done", "\"hi\"", SyntaxClass::String},
        {LanguageTag::Rust, "fn main() {}", "fn", SyntaxClass::Keyword},
        {LanguageTag::Python, "def f(x):\n    return 1  # c", "# c", SyntaxClass::Comment},
        {LanguageTag::JavaScript, "const a = <div/>; function f() {}", "function", SyntaxClass::Keyword},
        {LanguageTag::TypeScript, "let x: number = 1;", "number", SyntaxClass::Type},
        {LanguageTag::Tsx, "const a = <Foo bar={1} />;", "const", SyntaxClass::Keyword},
        {LanguageTag::Json, "{\"a\": 1.5}", "1.5", SyntaxClass::Number},
        {LanguageTag::Toml, "[table]\nkey = \"v\"", "\"v\"", SyntaxClass::String},
        {LanguageTag::Bash, "if true; then echo hi; fi", "if", SyntaxClass::Keyword},
        {LanguageTag::C, "int main(void) { return 0; }", "return", SyntaxClass::Keyword},
        {LanguageTag::Cpp, "namespace a { class B {}; }", "namespace", SyntaxClass::Keyword},
        {LanguageTag::Go, "package main\nfunc f() {}", "func", SyntaxClass::Keyword},
        {LanguageTag::Zig, "const std = @import(\"std\");", "const", SyntaxClass::Keyword},
        {LanguageTag::Yaml, "key: value # note", "# note", SyntaxClass::Comment},
    };
    auto engine = make_tree_sitter_engine();
    for (const auto& c : cases) {
        const Language lang = Language::builtin(c.tag);
        ASSERT_TRUE(prepare_builtin_config(lang).ok()) << language_text(lang) << ": "
                                                       << prepare_builtin_config(lang).error();
        const auto spans = engine->highlight(lang, c.text);
        ASSERT_TRUE(spans) << language_text(lang);
        EXPECT_EQ(class_at(*spans, c.text, c.token), c.want) << language_text(lang) << " " << c.token;
    }
    EXPECT_FALSE(engine->highlight(Language::plugin_language(1), "x"));
}

TEST(BuiltinGrammars, LaterRustPatternWinsAndMacroBodiesStayRust) {
    auto engine = make_tree_sitter_engine();
    const Language rust = Language::builtin(LanguageTag::Rust);
    // "Foo" is captured as a constructor by an early pattern (an upper-case name) and as a
    // function by the later call pattern: the later one wins.
    const std::string call = "fn f() { Foo(1); g(2); }";
    const auto spans = engine->highlight(rust, call);
    ASSERT_TRUE(spans);
    EXPECT_EQ(class_at(*spans, call, "Foo"), SyntaxClass::Function);
    EXPECT_EQ(class_at(*spans, call, "g"), SyntaxClass::Function);
    // Inside a macro call there is no nested parse: a call is no call there, while tokens the
    // patterns match directly (keywords, strings) keep their colours.
    const std::string macro = "m!(g(2) fn \"s\");";
    const auto in_macro = engine->highlight(rust, macro);
    ASSERT_TRUE(in_macro);
    EXPECT_EQ(class_at(*in_macro, macro, "g"), std::nullopt);
    EXPECT_EQ(class_at(*in_macro, macro, "fn"), SyntaxClass::Keyword);
    EXPECT_EQ(class_at(*in_macro, macro, "\"s\""), SyntaxClass::String);
}

TEST(BuiltinGrammars, ZigLuaMatchWorksAsMatchAndYamlKeepsOrder) {
    const auto zig = builtin_queries(Language::builtin(LanguageTag::Zig));
    ASSERT_TRUE(zig);
    EXPECT_EQ(zig->highlights.find("#lua-match?"), std::string::npos);
    EXPECT_NE(zig->highlights.find("(#match? @constant \"^[A-Z][A-Z_0-9]+$\")"), std::string::npos);
    EXPECT_FALSE(zig->reordered);
    EXPECT_FALSE(builtin_queries(Language::builtin(LanguageTag::Yaml))->reordered);
    // Written order: Zig's first pattern makes every identifier a plain variable.
    auto engine = make_tree_sitter_engine();
    const std::string text = "const MAX_SIZE = 10;";
    const auto spans = engine->highlight(Language::builtin(LanguageTag::Zig), text);
    ASSERT_TRUE(spans);
    EXPECT_EQ(class_at(*spans, text, "MAX_SIZE"), std::nullopt);
    EXPECT_EQ(class_at(*spans, text, "10"), SyntaxClass::Number);
    // The predicate filters: upper-case names only.
    auto config = make_highlight_config(builtin_grammar(Language::builtin(LanguageTag::Zig)),
                                        "((identifier) @constant (#match? @constant \"^[A-Z]+$\"))", "", "");
    ASSERT_TRUE(config.ok()) << config.error();
    TsHighlighter h;
    const std::string two = "const A = b;";
    const auto got = events_to_spans(*h.events(**config, two));
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, (std::vector<RawSpan>{{6, 7, SyntaxClass::Number}}));
}

// The highlight library this build is checked against ignores #any-of?; ours evaluates it, as
// Zig's query expects (its samples avoid the one pattern where the two differ).
TEST(BuiltinGrammars, AnyOfFilters) {
    auto config = make_highlight_config(builtin_grammar(Language::builtin(LanguageTag::Zig)),
                                        "((builtin_identifier) @keyword (#any-of? @keyword \"@import\" \"@cImport\"))",
                                        "", "");
    ASSERT_TRUE(config.ok()) << config.error();
    TsHighlighter h;
    const std::string text = "const a = @import(\"x\");\nconst b = @sizeOf(u8);";
    const auto spans = events_to_spans(*h.events(**config, text));
    ASSERT_TRUE(spans);
    EXPECT_EQ(*spans, (std::vector<RawSpan>{{10, 17, SyntaxClass::Keyword}}));
}

TEST(BuiltinGrammars, OverBudgetGivesNothing) {
    auto config = prepare_builtin_config(Language::builtin(LanguageTag::Json));
    ASSERT_TRUE(config.ok());
    std::string big = "[";
    for (int i = 0; i < 20000; ++i) big += "{\"a\": [1, 2, {\"b\": null}]},";
    big += "1]";
    TsHighlighter h;
    EXPECT_FALSE(h.events(**config, big, TsLimits{1, 4096}));  // a microsecond to parse
    // The same highlighter works afterwards.
    const auto ok = h.events(**config, "[1]", TsLimits{});
    ASSERT_TRUE(ok);
    EXPECT_FALSE(ok->empty());
}

TEST(BuiltinGrammars, EventsCoverTheText) {
    auto config = prepare_builtin_config(Language::builtin(LanguageTag::Python));
    ASSERT_TRUE(config.ok());
    TsHighlighter h;
    const std::string text = "x = 'é'\n";
    const auto events = h.events(**config, text);
    ASSERT_TRUE(events);
    std::size_t covered = 0;
    int depth = 0;
    for (const auto& e : *events) {
        if (e.kind == HighlightEvent::Kind::Source) {
            EXPECT_EQ(e.start, covered);
            covered = e.end;
        }
        depth += e.kind == HighlightEvent::Kind::Start ? 1 : e.kind == HighlightEvent::Kind::End ? -1 : 0;
        EXPECT_GE(depth, 0);
    }
    EXPECT_EQ(covered, text.size());
    EXPECT_EQ(depth, 0);
}

}  // namespace
}  // namespace tavrik
