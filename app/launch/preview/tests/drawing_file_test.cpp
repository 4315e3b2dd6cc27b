// Drawing elements and the Excalidraw file text they are written as.
#include "app/launch/preview/drawing_file.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>

namespace tavrik {
namespace {

TEST(DrawingFile, NewElementsAreFreshAndInTheDefaultStyle) {
    std::set<std::string> ids;
    std::set<std::uint32_t> seeds;
    for (int i = 0; i < 50; ++i) {
        const DrawingElement e = new_element("rectangle", 1, 2, 3, 4);
        ids.insert(e.id);
        seeds.insert(e.seed);
        EXPECT_EQ(e.id.size(), 20u);
        EXPECT_GT(e.seed, 0u);
        EXPECT_LT(e.seed, 2'147'483'648u);
    }
    EXPECT_EQ(ids.size(), 50u);
    EXPECT_GT(seeds.size(), 45u);  // random 31-bit seeds: a clash is possible, many are not
    const DrawingElement e = new_element("ellipse", 10, 20, 30, 40);
    EXPECT_EQ(e.type, "ellipse");
    EXPECT_EQ(e.stroke_color, "#1e1e1e");
    EXPECT_EQ(e.background_color, "transparent");
    EXPECT_EQ(e.fill_style, "solid");
    EXPECT_EQ(e.opacity, 100);
    EXPECT_EQ(e.version, 1u);
}

TEST(DrawingFile, WrittenElementsReadBackWithTheirKindsOwnFields) {
    Drawing d;
    DrawingElement box = new_element("rectangle", 0, 0, 200, 110);
    box.background_color = "#a5d8ff";
    box.fill_style = "hachure";
    DrawingElement arrow = new_element("arrow", 205, 55, 110, 0);
    arrow.points = {{0, 0}, {110, 0}};
    arrow.end_arrowhead = "arrow";
    DrawingElement label = new_element("text", 40, 40, 120, 25);
    label.text = "Idea \xff";  // not valid text: written with U+FFFD, never a throw
    d.elements = {box, arrow, label};

    const std::string text = write_drawing(d);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    const nlohmann::json file = nlohmann::json::parse(text);
    EXPECT_EQ(file["type"], "excalidraw");
    EXPECT_EQ(file["version"], 2);
    EXPECT_EQ(file["appState"]["viewBackgroundColor"], "#ffffff");
    EXPECT_TRUE(file["files"].is_object());
    const nlohmann::json& e = file["elements"];
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0]["id"], box.id);
    EXPECT_EQ(e[0]["seed"], box.seed);
    EXPECT_EQ(e[0]["width"], 200.0);
    EXPECT_EQ(e[0]["fillStyle"], "hachure");
    EXPECT_FALSE(e[0].contains("points"));
    EXPECT_FALSE(e[0].contains("text"));
    EXPECT_EQ(e[1]["points"], nlohmann::json::parse("[[0.0, 0.0], [110.0, 0.0]]"));
    EXPECT_TRUE(e[1]["startArrowhead"].is_null());
    EXPECT_EQ(e[1]["endArrowhead"], "arrow");
    EXPECT_EQ(e[2]["text"], "Idea \xef\xbf\xbd");
    EXPECT_EQ(e[2]["fontSize"], 20.0);
    EXPECT_TRUE(e[2]["containerId"].is_null());
}

}  // namespace
}  // namespace tavrik
