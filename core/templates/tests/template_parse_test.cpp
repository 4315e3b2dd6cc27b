#include "core/templates/template_parse.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TemplatePart lit(std::string t) {
    return TemplateLiteral{std::move(t)};
}
TemplatePart brace(std::string name, std::optional<std::string> format, std::string raw) {
    return TemplateBrace{std::move(format), std::move(name), std::move(raw)};
}
TemplatePart call(std::vector<std::string> names, std::optional<std::vector<TemplateValue>> args,
                  std::string raw) {
    return TemplateCallPart{TemplateCall{std::move(names), std::move(args)}, std::move(raw)};
}
TemplateValue text(std::string s) {
    return TemplateValue{std::move(s)};
}
TemplateValue num(double d) {
    return TemplateValue{d};
}

TEST(ParseTemplate, Parts) {
    using Parts = std::vector<TemplatePart>;
    const struct {
        const char* text;
        Parts parts;
    } cases[] = {
        {"Hello", {lit("Hello")}},
        {"", {}},
        {"a {{date}} b", {lit("a "), brace("date", std::nullopt, "{{date}}"), lit(" b")}},
        {"{{ date : YYYY }}", {brace("date", " YYYY", "{{ date : YYYY }}")}},
        {"{{time:HH:mm:ss}}", {brace("time", "HH:mm:ss", "{{time:HH:mm:ss}}")}},
        {"{{date:}}", {brace("date", "", "{{date:}}")}},
        {"{{}}{{anything at all}}",
         {brace("", std::nullopt, "{{}}"),
          brace("anything at all", std::nullopt, "{{anything at all}}")}},
        {"x {{date", {lit("x {{date")}},
        {"<% tp.file.title %>",
         {call({"tp", "file", "title"}, std::nullopt, "<% tp.file.title %>")}},
        {"<% tp.file.title() %>",
         {call({"tp", "file", "title"}, std::vector<TemplateValue>{}, "<% tp.file.title() %>")}},
        {"<%tp . file .title;%>",
         {call({"tp", "file", "title"}, std::nullopt, "<%tp . file .title;%>")}},
        {"<% tp.date.now('HH:mm', -1) %>",
         {call({"tp", "date", "now"}, std::vector{text("HH:mm"), num(-1)},
               "<% tp.date.now('HH:mm', -1) %>")}},
        {"<% tp.x.y('a %> b') %>",
         {call({"tp", "x", "y"}, std::vector{text("a %> b")}, "<% tp.x.y('a %> b') %>")}},
        {"<% foo.bar %>", {lit("<% foo.bar %>")}},
        {"<%* code %>", {lit("<%* code %>")}},
        {"<%* {{title}} %>", {lit("<%* "), brace("title", std::nullopt, "{{title}}"), lit(" %>")}},
        {"<% tp.a.b(1,) %>", {call({"tp", "a", "b"}, std::vector{num(1)}, "<% tp.a.b(1,) %>")}},
        {"<% tp.a.b(,) %>", {lit("<% tp.a.b(,) %>")}},
        {"<% tp.a.b(1 2) %>", {lit("<% tp.a.b(1 2) %>")}},
        {"<% tp.a.b(1e5) %>", {lit("<% tp.a.b(1e5) %>")}},
        {"<% tp.a.b(1.2.3) %>", {lit("<% tp.a.b(1.2.3) %>")}},
        {"<% tp.a.9 %>", {lit("<% tp.a.9 %>")}},
        {"<% tp.a.b('open) %>", {lit("<% tp.a.b('open) %>")}},
        {"<% tp.a.b %", {lit("<% tp.a.b %")}},
        {"line\n<%- tp.file.title -%>\nnext",
         {lit("line"), call({"tp", "file", "title"}, std::nullopt, "<%- tp.file.title -%>"),
          lit("next")}},
        {"line\r\n<%- tp.file.title -%>\r\nnext",
         {lit("line"), call({"tp", "file", "title"}, std::nullopt, "<%- tp.file.title -%>"),
          lit("next")}},
        {"text   <%_ tp.file.title _%>   more",
         {lit("text"), call({"tp", "file", "title"}, std::nullopt, "<%_ tp.file.title _%>"),
          lit("more")}},
        {"<%-%>", {lit("<%-%>")}},
        {"a <% bad %> {{title}}", {lit("a <% bad %> "), brace("title", std::nullopt, "{{title}}")}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_template(c.text), c.parts) << c.text;
}

TEST(ParseTemplate, ArgumentValues) {
    auto args = [](const char* src) {
        auto parts = parse_template(src);
        EXPECT_EQ(parts.size(), 1u) << src;
        return std::get<TemplateCallPart>(parts.at(0)).call.args.value();
    };
    EXPECT_EQ(
        args("<% tp.x.y(true, [1, 2.5]) %>"),
        (std::vector{TemplateValue{true}, TemplateValue{TemplateValue::List{num(1), num(2.5)}}}));
    EXPECT_EQ(args("<% tp.x.y(null, undefined, false) %>"),
              (std::vector{text(""), text(""), TemplateValue{false}}));
    EXPECT_EQ(args(R"(<% tp.x.y("a\tb\nc\\d\r\"", `q`) %>)"),
              (std::vector{text("a\tb\nc\\dr\""), text("q")}));
    EXPECT_EQ(args("<% tp.x.y([[]], -0.5) %>"),
              (std::vector{TemplateValue{TemplateValue::List{TemplateValue{TemplateValue::List{}}}},
                           num(-0.5)}));
}

TEST(TemplateFolder, FrontMatterProperty) {
    const struct {
        const char* text;
        std::optional<std::string> folder;
        std::string stripped;
    } cases[] = {
        {"---\ntemplate-for: 'Projects/'\ntags: x\n---\nBody", "Projects",
         "---\ntags: x\n---\nBody"},
        {"---\ntemplate-for: Projects\n---\nBody", "Projects", "Body"},
        {"---\r\ntemplate-for: \"/A/B/\"\r\n---  \r\nBody", "A/B", "Body"},
        {"---\ntemplate-for: One\ntemplate-for: Two\nk: v\n---\n", "One", "---\nk: v\n---\n"},
        {"---\ntemplate-for:\ntemplate-for: Two\n---\nB", std::nullopt, "B"},
        {"---\nTemplate-for: X\n---\nB", std::nullopt, "---\nTemplate-for: X\n---\nB"},
        {"---\n template-for: X\n---\nB", std::nullopt, "---\n template-for: X\n---\nB"},
        {"---\ntemplate-for: X\nno close", std::nullopt, "---\ntemplate-for: X\nno close"},
        {"\n---\ntemplate-for: X\n---\n", std::nullopt, "\n---\ntemplate-for: X\n---\n"},
        {"---\ntemplate-for: X\n   \n---", "X", ""},
        {"Plain", std::nullopt, "Plain"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(template_folders(c.text), c.folder) << c.text;
        EXPECT_EQ(strip_template_for(c.text), c.stripped) << c.text;
    }
}

TEST(FrontMatterLines, BodyStartAndLines) {
    const auto fm = templates::front_matter_lines("---\na: 1\nb: 2\n---\nbody");
    ASSERT_TRUE(fm);
    EXPECT_EQ(fm->first, 18u);
    EXPECT_EQ(fm->second, (std::vector<std::string_view>{"a: 1\n", "b: 2\n"}));
    EXPECT_FALSE(templates::front_matter_lines(" ---\n---\n"));
}

}  // namespace
}  // namespace tavrik
