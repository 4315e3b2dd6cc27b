#include "ui/views/view_parts/view_part.h"
#include "ui/views/view_parts/tests/view_outline.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/value/plain_json.h"

namespace tavrik {
namespace {

PlainData from_json(const nlohmann::json& json) {
    auto data = json_to_data(json);
    EXPECT_TRUE(data.has_value()) << json.dump();
    return data.value_or(PlainData());
}

std::string outline_of(const PlainData& value) { return view_part_outline(parse_view(value)); }

ValueMap object(std::initializer_list<std::pair<const std::string, Value>> fields) { return ValueMap(fields); }

TEST(ViewDescriptions, FixturesReadAsTheirOutlines) {
    const char* root = std::getenv("TAVRIK_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    std::ifstream in(std::filesystem::path(root) / "ui/views/view_parts/tests/data/view_cases.json");
    ASSERT_TRUE(in) << "the fixture file";
    const nlohmann::json cases = nlohmann::json::parse(in);
    ASSERT_GT(cases.size(), 40u);
    for (const auto& c : cases)
        EXPECT_EQ(outline_of(from_json(c["view"])), c["outline"].get<std::string>()) << c["name"].get<std::string>();
}

TEST(ViewDescriptions, ValueTexts) {
    const struct {
        PlainData value;
        std::optional<std::string> text;
    } cases[] = {
        {PlainData("x"), "x"},
        {PlainData(std::int64_t{-12}), "-12"},
        {PlainData(true), "yes"},
        {PlainData(false), "no"},
        {PlainData(3.0), "3"},
        {PlainData(-0.0), "0"},
        {PlainData(2.5), "2.5"},
        {PlainData(0.1), "0.1"},
        {PlainData(1e-7), "0.0000001"},
        {PlainData(1e15), "1000000000000000"},
        {PlainData(123456789012345.6), "123456789012345.6"},
        {PlainData(std::numeric_limits<double>::quiet_NaN()), "NaN"},
        {PlainData(std::numeric_limits<double>::infinity()), "inf"},
        {PlainData(-std::numeric_limits<double>::infinity()), "-inf"},
        {PlainData(ValueList{}), std::nullopt},
        {PlainData(ValueMap{}), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(value_text(c.value), c.text) << c.text.value_or("(none)");
}

TEST(ViewDescriptions, NestingStopsBelowSixteenLevels) {
    // Seventeen lists, one inside the other, the innermost holding a text.
    PlainData value = ValueList{PlainData("deep")};
    for (int i = 0; i < 16; ++i) value = ValueList{value};
    const std::string outline = outline_of(value);
    std::string expected;
    for (int i = 0; i < 17; ++i) expected += "column[";
    expected += "error(a view nests at most 16 deep)";
    for (int i = 0; i < 17; ++i) expected += "]";
    EXPECT_EQ(outline, expected);
}

TEST(ViewDescriptions, AtMostTwoThousandParts) {
    ValueList texts;
    for (int i = 0; i < 2500; ++i) texts.push_back(PlainData("t"));
    const ViewPart part = parse_view(PlainData(texts));
    const auto& column = std::get<view_part::Column>(part.data);
    ASSERT_EQ(column.items.size(), 2500u);
    EXPECT_TRUE(std::holds_alternative<view_part::Note>(column.items[1998].data));
    for (std::size_t i = 1999; i < 2500; ++i)
        ASSERT_EQ(view_part_outline(column.items[i]), "error(a view has at most 2000 parts)") << i;
}

TEST(ViewDescriptions, PageViewsShareTheCounter) {
    ValueList texts;
    for (int i = 0; i < 1999; ++i) texts.push_back(PlainData("t"));
    const ViewPart part = parse_view(PlainData(object({{"kind", "page"}, {"title", "p"}, {"view", texts}})));
    const auto& page = std::get<view_part::Page>(part.data);
    const auto& column = std::get<view_part::Column>(page.view->data);
    EXPECT_EQ(view_part_outline(column.items[1997]), "note(t)");
    EXPECT_EQ(view_part_outline(column.items[1998]), "error(a view has at most 2000 parts)");
}

TEST(ViewDescriptions, CodeSizeLimit) {
    const std::string exactly(kMaxCodeBytes, 'x');
    EXPECT_EQ(outline_of(object({{"kind", "code"}, {"text", exactly}})), "code()");
    EXPECT_EQ(outline_of(object({{"kind", "code"}, {"text", exactly + "x"}})), "error(code in a view is at most 256 KB)");
}

TEST(ViewDescriptions, FieldsKeepTheirLimits) {
    const ViewPart page = parse_view(object({{"kind", "page"}, {"title", "p"}, {"auto", 0.5}}));
    EXPECT_EQ(std::get<view_part::Page>(page.data).auto_seconds, 1.0f);
    for (double bad : {0.0, -4.0})
        EXPECT_FALSE(std::get<view_part::Page>(parse_view(object({{"kind", "page"}, {"title", "p"}, {"auto", bad}})).data)
                         .auto_seconds);
    EXPECT_EQ(std::get<view_part::Page>(parse_view(object({{"kind", "page"}, {"title", "p"}, {"auto", 300}})).data)
                  .auto_seconds,
              60.0f);

    const ViewPart columns = parse_view(object({{"kind", "columns"},
                                                {"items", ValueList{"a", "b", "c"}},
                                                {"weights", ValueList{0.0, "x", 500}},
                                                {"gap", 99},
                                                {"min", 1},
                                                {"max", 1e9}}));
    const auto& c = std::get<view_part::Columns>(columns.data);
    EXPECT_EQ(c.weights, (std::vector<float>{0.1f, 1.0f, 100.0f}));
    EXPECT_EQ(c.gap, 64.0f);
    EXPECT_EQ(c.min, 40.0f);
    EXPECT_EQ(c.max, 8000.0f);

    const ViewPart input = parse_view(object({{"kind", "input"}, {"suggest", true}, {"secret", true}, {"target", "t"}}));
    EXPECT_FALSE(std::get<view_part::Input>(input.data).suggest) << "a secret field never suggests";
    EXPECT_TRUE(std::get<view_part::Input>(input.data).secret);

    const ViewPart bars = parse_view(object({{"kind", "bars"}, {"values", ValueList{1}}, {"max", -3}}));
    EXPECT_FALSE(std::get<view_part::Bars>(bars.data).max);
}

TEST(ViewDescriptions, Records) {
    const ViewPart lanes = parse_view(object(
        {{"kind", "lanes"},
         {"lanes", ValueList{"just a text", object({{"title", "Doing"},
                                                    {"cards", ValueList{object({{"text", "a"}, {"done", true}}), 4}}})}}}));
    const auto& l = std::get<view_part::Lanes>(lanes.data);
    ASSERT_EQ(l.lanes.size(), 2u);
    EXPECT_EQ(l.lanes[0].title, "");
    EXPECT_TRUE(l.lanes[0].cards.empty());
    ASSERT_EQ(l.lanes[1].cards.size(), 2u);
    EXPECT_TRUE(l.lanes[1].cards[0].done);
    EXPECT_EQ(l.lanes[1].cards[1].text, "");

    auto option = parse_option_item(object({{"value", "v"}}));
    ASSERT_TRUE(option);
    EXPECT_EQ(option->label, "v");
    option = parse_option_item(object({{"label", "L"}}));
    ASSERT_TRUE(option);
    EXPECT_EQ(option->value, "L");
    EXPECT_FALSE(parse_option_item(object({{"icon", "x"}})));

    EXPECT_FALSE(parse_metric_item(object({{"label", "no value"}})));
    EXPECT_TRUE(parse_metric_item(object({{"value", 3}})));
}

TEST(ViewDescriptions, ListItems) {
    ValueList list;
    list.push_back(object({{"view", object({{"kind", "divider"}})}}));
    list.push_back("plain");
    list.push_back(object({{"text", "t"}, {"value", 5}}));
    list.push_back(object({{"detail", "neither view nor text"}}));
    list.push_back(7);
    for (int i = 0; i < 60; ++i) list.push_back("more");
    const auto items = parse_list_items(PlainData(list));
    ASSERT_EQ(items.size(), 48u) << "50 read, two of them skipped";
    EXPECT_EQ(items[0].text, "");
    EXPECT_EQ(items[0].value, PlainData(""));
    ASSERT_TRUE(items[0].view);
    EXPECT_EQ(view_part_outline(*items[0].view), "divider");
    EXPECT_EQ(items[1].value, PlainData("plain"));
    EXPECT_EQ(items[2].value, PlainData(5));
    EXPECT_TRUE(parse_list_items(PlainData("not a list")).empty());
}

}  // namespace
}  // namespace tavrik
