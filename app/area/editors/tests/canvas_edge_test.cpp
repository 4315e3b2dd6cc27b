// Board arrows written as JSON Canvas 1.0 edges and read back as plain data.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/area/editors/canvas_edge.h"

namespace tavrik {
namespace {

nlohmann::json written(const CanvasEdge& edge) {
    std::string text;
    write_canvas_edge(edge, text);
    return nlohmann::json::parse(text);
}

TEST(CanvasEdge, RequiredFieldsOnlyWhenNothingElseIsSet) {
    const nlohmann::json j = written({.id = "e1", .from_node = "a", .to_node = "b"});
    EXPECT_EQ(j, (nlohmann::json{{"id", "e1"}, {"fromNode", "a"}, {"toNode", "b"}}));
}

TEST(CanvasEdge, EveryOptionalFieldInTheFormatsWords) {
    const CanvasEdge edge{.id = "e2",
                          .from_node = "n1",
                          .to_node = "n2",
                          .from_side = EdgeSide::Right,
                          .to_side = EdgeSide::Left,
                          .from_end = EdgeEnd::Arrow,
                          .to_end = EdgeEnd::None,
                          .color = "4",
                          .label = "depends on"};
    std::string text;
    write_canvas_edge(edge, text);
    // Keys in the order the format lists them.
    EXPECT_EQ(text,
              R"({"id":"e2","fromNode":"n1","fromSide":"right","fromEnd":"arrow","toNode":"n2","toSide":"left",)"
              R"("toEnd":"none","color":"4","label":"depends on"})");
    struct Case {
        EdgeSide side;
        const char* name;
    };
    for (const Case& c : {Case{EdgeSide::Top, "top"}, Case{EdgeSide::Right, "right"}, Case{EdgeSide::Bottom, "bottom"},
                          Case{EdgeSide::Left, "left"}}) {
        EXPECT_EQ(written({.id = "e", .from_node = "a", .to_node = "b", .to_side = c.side})["toSide"], c.name);
    }
}

TEST(CanvasEdge, LabelsWithQuotesLineBreaksAndBrokenBytesStayOneObject) {
    const nlohmann::json j = written({.id = "q\"1", .from_node = "a", .to_node = "b", .label = "say \"hi\"\nthen \xff go"});
    EXPECT_EQ(j["id"], "q\"1");
    EXPECT_EQ(j["label"], "say \"hi\"\nthen \xef\xbf\xbd go");
}

TEST(CanvasEdge, AsDataIsTheWrittenObject) {
    const std::optional<PlainData> data =
        edge_as_data({.id = "e3", .from_node = "a", .to_node = "b", .to_end = EdgeEnd::Arrow, .color = "#ff0000"});
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, PlainData(ValueMap{{"id", "e3"},
                                        {"fromNode", "a"},
                                        {"toNode", "b"},
                                        {"toEnd", "arrow"},
                                        {"color", "#ff0000"}}));
}

}  // namespace
}  // namespace tavrik
