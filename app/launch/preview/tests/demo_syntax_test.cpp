#include "app/launch/preview/demo_syntax.h"

#include <gtest/gtest.h>

#include "app/launch/preview/demo_vault.h"
#include "core/dates/dates.h"
#include "editor/code/language_registry.h"

namespace tavrik {
namespace {

TEST(TodaySyntax, FindsEveryExactPlaceholder) {
    TodaySyntax rule;
    EXPECT_EQ(rule.name(), "demo/today");
    struct Case {
        const char* text;
        std::vector<SyntaxSpan> spans;
    };
    const Case cases[] = {
        {"{{today}}{{today}}", {{0, 9, 2, 7}, {9, 18, 11, 16}}},
        {"up to {{today}}.", {{6, 15, 8, 13}}},
        {"{{ today }} {{Today}} {today} {{today}", {}},
        {"{{{today}}}", {{1, 10, 3, 8}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<SyntaxSpan> spans;
        rule.find_spans(c.text, spans);
        EXPECT_EQ(spans, c.spans) << c.text;
    }
    SyntaxStyle style = rule.style();
    EXPECT_EQ(style.color, std::optional<std::string>("accent"));
    EXPECT_FALSE(style.background);
    EXPECT_TRUE(style.underline);
    EXPECT_FALSE(style.bold || style.italic || style.strike || style.mono);
}

// What a placeholder would show: the local date of that time, "%Y-%m-%d".
std::string today_text(std::int64_t unix_seconds) { return format_unix_time(unix_seconds, "%Y-%m-%d"); }

TEST(TodaySyntax, ShowsTheLocalDate) {
    const std::string text = today_text(1'800'000'000);
    ASSERT_EQ(text.size(), 10u);
    EXPECT_TRUE(text == "2027-01-14" || text == "2027-01-15") << text;  // depends on the time zone
}

// The sample's own ledger block: comment, keyword, call, type, string and block comment.
TEST(DemoSyntax, TheLedgerLanguageColoursTheSampleBlock) {
    const PluginLanguage ledger = make_plugin_language(ledger_language());
    const std::string text = "; September\naccount Books:Fiction\nbalance(42.50 USD) \"paperbacks\" /* two */";
    const std::vector<RawSpan> spans = tokenize_keywords(ledger, text);
    auto class_at = [&](std::string_view word) -> std::optional<SyntaxClass> {
        const std::size_t at = text.find(word);
        for (const RawSpan& s : spans) {
            if (s.start <= at && at < s.end) return s.cls;
        }
        return std::nullopt;
    };
    EXPECT_EQ(class_at("; September"), SyntaxClass::Comment);
    EXPECT_EQ(class_at("account"), SyntaxClass::Keyword);
    EXPECT_EQ(class_at("balance"), SyntaxClass::Function);
    EXPECT_EQ(class_at("USD"), SyntaxClass::Type);
    EXPECT_EQ(class_at("\"paperbacks\""), SyntaxClass::String);
    EXPECT_EQ(class_at("/* two */"), SyntaxClass::Comment);
    EXPECT_NE(class_at("Books"), SyntaxClass::Keyword);
    // The sample note holds such a block.
    std::optional<std::string_view> note = demo_file_text("preview/reading_log/Reading log.md");
    ASSERT_TRUE(note);
    EXPECT_NE(note->find("```ledger\n; September\naccount "), std::string_view::npos);
    EXPECT_NE(note->find("```bars\nJune: 2\nJuly: 4\nAugust: 3\nSeptember: 1\n```"), std::string_view::npos);
    EXPECT_NE(note->find("{{today}}"), std::string_view::npos);
}

}  // namespace
}  // namespace tavrik
