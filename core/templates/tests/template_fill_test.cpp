#include "core/templates/template_fill.h"

#include <gtest/gtest.h>

#include "core/dates/dates.h"

namespace tavrik {
namespace {

TemplateContext context() {
    TemplateContext c;
    c.title = "Plan";
    c.folder = "Projects/Web";
    c.path = "Projects/Web/Plan.md";
    c.selection = "picked";
    c.clipboard = "copied";
    c.date = {2024, 3, 5};  // a Tuesday
    return c;
}

std::string fill(const std::string& text, const TemplateContext& ctx = context(),
                 const std::vector<std::string>& answers = {},
                 const std::vector<std::optional<std::string>>& plugins = {}) {
    return fill_template(parse_template(text), ctx, answers, plugins).text;
}

TEST(FillTemplate, FieldsAndCalls) {
    const struct {
        const char* text;
        const char* filled;
    } cases[] = {
        {"{{date}}", "2024-03-05"},
        {"{{date:dddd}}", "Tuesday"},
        {"{{date:}}", "{{date:}}"},
        {"{{date:%Q}}", "{{date:%Q}}"},
        {"{{yesterday}} {{tomorrow:D MMM}}", "2024-03-04 6 Mar"},
        {"{{title}}|{{folder}}|{{path}}|{{selection}}|{{clipboard}}|{{title:x}}",
         "Plan|Projects/Web|Projects/Web/Plan.md|picked|copied|Plan"},
        {"{{unknown}} {{Title}}", "{{unknown}} {{Title}}"},
        {"<% tp.date.weekday('YYYY-MM-DD', 1) %>", "2024-03-04"},
        {"<% tp.date.weekday('YYYY-MM-DD', 0) %>", "2024-03-03"},
        {"<% tp.date.weekday('YYYY-MM-DD', 7) %>", "2024-03-10"},
        {"<% tp.date.weekday('YYYY-MM-DD', -1) %>", "2024-03-02"},
        {"<% tp.date.weekday('', 1e10) %>", "<% tp.date.weekday('', 1e10) %>"},
        {"<% tp.date.weekday('', 9999999999) %>", "<% tp.date.weekday('', 9999999999) %>"},
        {"<% tp.date.now('YYYY-MM-DD', 7) %>", "2024-03-12"},
        {"<% tp.date.now('YYYY-MM-DD', 1.9) %>", "2024-03-06"},
        {"<% tp.date.now('YYYY-MM-DD', -1.9) %>", "2024-03-04"},
        {"<% tp.date.now('YYYY-MM-DD', '-P1W') %>", "2024-02-27"},
        {"<% tp.date.now('YYYY-MM-DD', ' P+2D ') %>", "2024-03-07"},
        {"<% tp.date.now('YYYY-MM-DD', 'P1Y') %>", "2025-03-05"},
        {"<% tp.date.now('YYYY-MM-DD', 'P1m') %>", "<% tp.date.now('YYYY-MM-DD', 'P1m') %>"},
        {"<% tp.date.now('YYYY-MM-DD', '1D') %>", "<% tp.date.now('YYYY-MM-DD', '1D') %>"},
        {"<% tp.date.now('YYYY-MM-DD', 'PD') %>", "<% tp.date.now('YYYY-MM-DD', 'PD') %>"},
        {"<% tp.date.now('YYYY-MM-DD', 'P9999999999D') %>",
         "<% tp.date.now('YYYY-MM-DD', 'P9999999999D') %>"},
        {"<% tp.date.now('YYYY-MM-DD', true) %>", "<% tp.date.now('YYYY-MM-DD', true) %>"},
        {"<% tp.date.now() %>|<% tp.date.today('') %>", "2024-03-05|2024-03-05"},
        {"<% tp.date.tomorrow %> <% tp.date.yesterday('DD') %>", "2024-03-06 04"},
        {"<% tp.file.title %> <% tp.file.path() %> <% tp.file.selection %>",
         "Plan Projects/Web/Plan.md picked"},
        {"<% tp.file.folder(true) %>|<% tp.file.folder() %>|<% tp.file.folder %>",
         "Projects/Web|Web|Web"},
        {"<% tp.system.clipboard %>", "copied"},
        {"<% tp.file.nothing %> <% tp.file %> <% tp.a.b.c %>",
         "<% tp.file.nothing %> <% tp.file %> <% tp.a.b.c %>"},
        {"<% tp.system.other %>", "<% tp.system.other %>"},
    };
    for (const auto& c : cases) EXPECT_EQ(fill(c.text), c.filled) << c.text;

    TemplateContext top = context();
    top.folder = "";
    EXPECT_EQ(fill("[<% tp.file.folder(true) %>][<% tp.file.folder() %>]", top), "[][]");
    TemplateContext jan = context();
    jan.date = {2024, 1, 31};
    EXPECT_EQ(fill("<% tp.date.now('YYYY-MM-DD', 'P1M') %>", jan), "2024-02-29");
    TemplateContext last = context();
    last.date = civil_from_days(2147483647 - 719163);
    EXPECT_EQ(fill("{{tomorrow}}", last), "{{tomorrow}}");
}

TEST(FillTemplate, TimesUseTheCurrentClock) {
    const std::string hm = fill("{{time}}");
    ASSERT_EQ(hm.size(), 5u);
    EXPECT_EQ(hm[2], ':');
    const std::string now = format_now("%H:%M");
    // The minute may turn over between the two readings.
    EXPECT_TRUE(hm == now || hm < now) << hm << " " << now;
    EXPECT_EQ(fill("<% tp.file.creation_date() %>").substr(0, 11), "2024-03-05 ");
}

TEST(FillTemplate, CaretCountsCharacters) {
    const auto out = fill_template(parse_template("é{{title}}<% tp.file.cursor %>x{{cursor}}y"),
                                   context(), {}, {});
    EXPECT_EQ(out.text, "éPlanxy");
    EXPECT_EQ(out.caret, 5u);
    EXPECT_FALSE(fill_template(parse_template("none"), context(), {}, {}).caret);
}

TEST(FillTemplate, QuestionsAndPluginResults) {
    const std::string text =
        "<% tp.system.prompt('Name', 'Ann') %>,<% tp.system.suggester(['a', 'b'], [1, 2]) %>,"
        "<% tp.system.suggester([]) %>,<% tp.system.prompt() %>.";
    const auto parts = parse_template(text);
    const auto questions = template_questions(parts);
    ASSERT_EQ(questions.size(), 4u);
    EXPECT_EQ(questions[0].kind, TemplateQuestion::Kind::Prompt);
    EXPECT_EQ(questions[0].prompt, "Name");
    EXPECT_EQ(questions[0].default_text, "Ann");
    EXPECT_EQ(questions[1].kind, TemplateQuestion::Kind::Choice);
    EXPECT_EQ(questions[1].labels, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(questions[1].values, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(fill(text), "Ann,1,,.");
    EXPECT_EQ(fill(text, context(), {"Bo"}), "Bo,1,,.");
    EXPECT_EQ(fill(text, context(), {"Bo", "x", "y", "z"}), "Bo,x,y,z.");

    const auto only_labels = classify_template_call(
        std::get<TemplateCallPart>(
            parse_template("<% tp.system.suggester(['a', 'b'], undefined, 0, 'Pick') %>")[0])
            .call);
    ASSERT_TRUE(only_labels.question);
    EXPECT_EQ(only_labels.question->values, (std::vector<std::string>{""}));
    EXPECT_EQ(only_labels.question->placeholder, "Pick");
    const auto copied = classify_template_call(
        std::get<TemplateCallPart>(parse_template("<% tp.system.suggester(['a', 'b']) %>")[0])
            .call);
    EXPECT_EQ(copied.question->values, (std::vector<std::string>{"a", "b"}));

    const std::string plugins = "<% tp.user.one(1) %>|<% tp.user.two %>|<% tp.web.three('x') %>";
    const auto calls = template_plugin_calls(parse_template(plugins));
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], (TemplatePluginCall{"user", "one", {TemplateValue{1.0}}}));
    EXPECT_EQ(calls[1].args.size(), 0u);
    EXPECT_EQ(fill(plugins, context(), {}, {std::string("A"), std::nullopt, std::string("C")}),
              "A|<% tp.user.two %>|C");
    EXPECT_EQ(fill(plugins, context(), {}, {std::string("A")}),
              "A|<% tp.user.two %>|<% tp.web.three('x') %>");
}

// A plugin's key keeps the dots of its id: the last name is the function, the ones between
// "tp" and it the key.
TEST(FillTemplate, PluginKeysWithDots) {
    const std::string text = "<% tp.ann.dates_x.today(2) %>|<% tp.a.b.c.d %>|<% tp.date %>";
    const auto calls = template_plugin_calls(parse_template(text));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], (TemplatePluginCall{"ann.dates_x", "today", {TemplateValue{2.0}}}));
    EXPECT_EQ(calls[1], (TemplatePluginCall{"a.b.c", "d", {}}));
    EXPECT_EQ(fill(text, context(), {}, {std::string("T"), std::string("D")}), "T|D|<% tp.date %>");
}

TEST(TemplateValueText, Forms) {
    using L = TemplateValue::List;
    const struct {
        TemplateValue value;
        const char* text;
    } cases[] = {
        {TemplateValue{3.0}, "3"},
        {TemplateValue{-2.0}, "-2"},
        {TemplateValue{2.5}, "2.5"},
        {TemplateValue{0.1}, "0.1"},
        {TemplateValue{1e15}, "1000000000000000"},
        {TemplateValue{1e21}, "1000000000000000000000"},
        {TemplateValue{true}, "true"},
        {TemplateValue{std::string("x")}, "x"},
        {TemplateValue{L{TemplateValue{1.0},
                         TemplateValue{L{TemplateValue{2.5}, TemplateValue{std::string()}}}}},
         "1, 2.5, "},
        {TemplateValue{L{TemplateValue{std::string()}, TemplateValue{std::string("b")}}}, ", b"},
    };
    for (const auto& c : cases) EXPECT_EQ(template_value_text(c.value), c.text);
    EXPECT_EQ(template_value_texts(TemplateValue{true}), (std::vector<std::string>{"true"}));
}

}  // namespace
}  // namespace tavrik
