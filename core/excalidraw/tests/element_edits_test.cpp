#include "core/excalidraw/element_edits.h"

#include <gtest/gtest.h>

#include "core/excalidraw/drawing_file.h"
#include "core/excalidraw/element_id.h"

namespace tavrik {
namespace {

JsonValue parsed(const char* text) { return JsonValue::parse(text); }

DrawingElement rect_at(std::string id, float x, float y, float w, float h) {
    DrawingElement e;
    e.id = std::move(id);
    e.x = x;
    e.y = y;
    e.width = w;
    e.height = h;
    return e;
}

TEST(ElementEdits, ElementsFromData) {
    Result<DrawingElement> r = element_from_value(parsed(R"({"type":"rectangle"})"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->id.size(), 20u);
    EXPECT_EQ(r->seed, seed_of_id(r->id));
    EXPECT_EQ(r->fontFamily, 5u);
    EXPECT_EQ(r->strokeColor, "#1e1e1e");
    EXPECT_EQ(element_from_value(parsed(R"({"type":"star"})"))->kind, ElementKind::other);
    EXPECT_EQ(element_from_value(parsed(R"({"type":"rectangle","seed":null})"))->seed, 1u);
    EXPECT_EQ(element_from_value(parsed(R"({"type":"rectangle","x":null})"))->x, 0.0f);

    const std::string kNoType = "an element is an object with a type (rectangle, ellipse, diamond, arrow, line, freedraw, text)";
    struct Case {
        const char* data;
        std::string error;
    };
    const Case failures[] = {
        {"5", "an element is an object"},
        {R"({"x":1})", kNoType},
        {R"({"type":3})", kNoType},
        {R"({"type":"rectangle","x":"10"})", R"(an element's x is a number, not "10")"},
        {R"({"type":"text","text":5})", "an element's text is text, not 5"},
        {R"({"type":"arrow","points":[[0,0],[1]]})", "an element's points are a list of [x, y]"},
    };
    for (const Case& c : failures) EXPECT_EQ(element_from_value(parsed(c.data)).error(), c.error) << c.data;

    Result<DrawingElement> arrow = element_from_value(parsed(R"({"type":"arrow","points":[],"width":5,"height":7})"));
    EXPECT_EQ(arrow->points, (std::vector<DrawingPoint>{{0, 0}, {5, 7}}));
    Result<DrawingElement> text = element_from_value(parsed(R"({"type":"text","text":"ab\ncde","fontSize":20})"));
    EXPECT_FLOAT_EQ(text->width, 33.0f);
    EXPECT_FLOAT_EQ(text->height, 50.0f);
    Result<DrawingElement> sized = element_from_value(parsed(R"({"type":"text","text":"ab","width":3,"height":4})"));
    EXPECT_EQ(sized->width, 3.0f);
    Result<DrawingElement> half = element_from_value(parsed(R"({"type":"text","text":"ab","width":3})"));
    EXPECT_FLOAT_EQ(half->width, 22.0f);
}

TEST(ElementEdits, Patches) {
    DrawingElement text;
    text.kind = ElementKind::text;
    text.id = "t";
    text.text = "old";
    text.extra["originalText"] = "old";
    DrawingElement moved = *apply_element_changes(text, parsed(R"({"id":"a","x":5})").get<JsonObject>());
    EXPECT_EQ(moved.id, "t");
    EXPECT_EQ(moved.x, 5.0f);
    text.strokeColor = "#ff0000";
    EXPECT_EQ(apply_element_changes(text, parsed(R"({"strokeColor":null})").get<JsonObject>())->strokeColor, "#1e1e1e");
    EXPECT_EQ(apply_element_changes(text, parsed(R"({"type":null})").get<JsonObject>()).error(), "an element keeps a type, a word");
    EXPECT_EQ(write_element(*apply_element_changes(text, parsed(R"({"text":"new"})").get<JsonObject>())).at("originalText"), "new");
    EXPECT_EQ(write_element(*apply_element_changes(text, parsed(R"({"text":"new","originalText":"x"})").get<JsonObject>()))
                  .at("originalText"),
              "x");
    DrawingElement arrow = rect_at("a", 0, 0, 4, 6);
    arrow.kind = ElementKind::arrow;
    arrow.points = {{0, 0}, {1, 1}, {2, 2}};
    EXPECT_EQ(apply_element_changes(arrow, parsed(R"({"points":null})").get<JsonObject>())->points,
              (std::vector<DrawingPoint>{{0, 0}, {4, 6}}));
}

TEST(ElementEdits, TouchMovesVersionAndNonce) {
    DrawingElement e;
    e.id = "abc";
    touch_element(e, 1234);
    EXPECT_EQ(e.extra.at("version"), 2u);
    e.extra["version"] = 7;
    touch_element(e, 1235);
    EXPECT_EQ(e.extra.at("version"), 8u);
    EXPECT_EQ(e.extra.at("versionNonce"), 3993475177u);  // low 32 bits of FNV-1a 64 of "abc8"
    EXPECT_EQ(e.extra.at("updated"), 1235u);
    e.extra["version"] = 7.5;
    touch_element(e, 1);
    EXPECT_EQ(e.extra.at("version"), 2u);
}

TEST(ElementEdits, BoundTextAndRemoval) {
    std::vector<DrawingElement> list = {rect_at("r", 0, 0, 100, 40), rect_at("t", 0, 0, 20, 10), rect_at("u", 3, 3, 2, 2)};
    list[1].kind = ElementKind::text;
    list[1].containerId = "r";
    list[2].containerId = "missing";
    center_bound_text(list);
    EXPECT_EQ(list[1].x, 40.0f);
    EXPECT_EQ(list[1].y, 15.0f);
    EXPECT_EQ(list[2].x, 3.0f);

    DrawingElement arrow = rect_at("a", 0, 0, 1, 1);
    arrow.kind = ElementKind::arrow;
    arrow.extra["startBinding"] = parsed(R"({"elementId":"r","focus":0})");
    arrow.extra["boundElements"] = parsed(R"([{"id":"r","type":"arrow"},{"id":"q"},5])");
    list.push_back(arrow);
    std::vector<DrawingElement> untouched = list;
    remove_drawing_elements(untouched, {"nothing"});
    EXPECT_EQ(untouched, list);
    remove_drawing_elements(list, {"r"});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, "u");
    EXPECT_TRUE(list[1].extra.at("startBinding").is_null());
    EXPECT_EQ(list[1].extra.at("boundElements"), parsed(R"([{"id":"q"},5])"));
}

TEST(ElementEdits, BoundsAndLines) {
    Drawing d;
    d.elements.push_back(rect_at("r", 10, 0, -4, 2));
    EXPECT_EQ(drawing_bounds(d), (ElementBox{6, 0, 10, 2}));
    d.elements[0].isDeleted = true;
    EXPECT_FALSE(drawing_bounds(d));
    EXPECT_EQ(drawing_text_lines("a\r\nb\n"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(drawing_text_lines("").empty());
    EXPECT_EQ(drawing_text_lines("\n\n"), (std::vector<std::string>{"", ""}));
    DrawingElement t;
    t.text = "x";
    t.extra["originalText"] = "y";
    t.extra["zeta"] = 1;
    set_element_text(t, "new");
    EXPECT_EQ(t.text, "new");
    EXPECT_EQ(t.extra, (JsonObject{{"zeta", 1}}));
}

}  // namespace
}  // namespace tavrik
