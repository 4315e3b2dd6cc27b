#include "core/excalidraw/drawing_shapes.h"

#include <cmath>

#include <gtest/gtest.h>

namespace tavrik {
namespace {

using drawing_shape::Fill;
using drawing_shape::Picture;
using drawing_shape::Stroke;
using drawing_shape::Text;

DrawingElement shape_of(ElementKind kind, float w, float h) {
    DrawingElement e;
    e.kind = kind;
    e.id = "e";
    e.width = w;
    e.height = h;
    e.seed = 7;
    return e;
}

std::vector<DrawingShape> shapes(const DrawingElement& e) {
    std::vector<DrawingShape> out;
    element_shapes(e, out);
    return out;
}

std::size_t count_fills(const std::vector<DrawingShape>& s) {
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](const DrawingShape& x) { return std::holds_alternative<Fill>(x); }));
}

TEST(DrawingShapes, RoughnessPassesAndDeterminism) {
    DrawingElement e = shape_of(ElementKind::rectangle, 100, 50);
    e.roughness = 0;
    std::vector<DrawingShape> plain = shapes(e);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(std::get<Stroke>(plain[0]).points,
              (std::vector<DrawingPoint>{{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}}));
    e.roughness = 1;
    std::vector<DrawingShape> rough = shapes(e);
    ASSERT_EQ(rough.size(), 2u);
    EXPECT_EQ(std::get<Stroke>(rough[0]).points.size(), 9u);
    EXPECT_NE(std::get<Stroke>(rough[0]).points, std::get<Stroke>(rough[1]).points);
    EXPECT_EQ(std::get<Stroke>(shapes(e)[0]).points, std::get<Stroke>(rough[0]).points);
    e.seed = 8;
    std::vector<DrawingShape> reseeded = shapes(e);
    EXPECT_EQ(reseeded.size(), rough.size());
    EXPECT_NE(std::get<Stroke>(reseeded[0]).points, std::get<Stroke>(rough[0]).points);
    // The generator's first draws from seed 1, worked by hand from its definition.
    ShapeRng rng(1);
    const std::uint64_t state = (11400714819323198485ull | 1u) * 6364136223846793005ull + 1442695040888963407ull;
    EXPECT_EQ(rng.next(), static_cast<float>(state >> 40) / 16777216.0f);
}

TEST(DrawingShapes, CornersFillsAndEllipses) {
    DrawingElement r = shape_of(ElementKind::rectangle, 200, 40);
    r.rounded = true;
    r.roughness = 0;
    const std::vector<DrawingShape> rounded = shapes(r);
    const auto& corner = std::get<Stroke>(rounded[0]).points;
    ASSERT_EQ(corner.size(), 21u);
    EXPECT_NEAR(corner[0].x, 190.0f, 1e-4);  // radius 10: the first arc starts above its centre
    EXPECT_NEAR(corner[0].y, 0.0f, 1e-4);
    r.width = r.height = 400;
    EXPECT_NEAR(std::get<Stroke>(shapes(r)[0]).points[0].x, 368.0f, 1e-3);

    DrawingElement f = shape_of(ElementKind::rectangle, 100, 50);
    EXPECT_EQ(count_fills(shapes(f)), 0u);
    f.backgroundColor = "#ffec99";
    const std::vector<DrawingShape> solid = shapes(f);
    EXPECT_TRUE(std::holds_alternative<Fill>(solid[0]));
    f.fillStyle = "hachure";
    const std::size_t hatch = shapes(f).size();
    f.fillStyle = "cross-hatch";
    EXPECT_GT(shapes(f).size(), hatch);
    EXPECT_GT(hatch, 2u + 5u);

    for (auto [size, n] : {std::pair{60.0f, 24u}, {1000.0f, 96u}}) {
        DrawingElement el = shape_of(ElementKind::ellipse, size, size);
        const auto s = shapes(el);
        ASSERT_EQ(s.size(), 2u);
        EXPECT_EQ(std::get<Stroke>(s[0]).points.size(), n + 1);
    }
    DrawingElement oval = shape_of(ElementKind::ellipse, 200, 100);
    EXPECT_EQ(std::get<Stroke>(shapes(oval)[0]).points.size(), 51u);
}

TEST(DrawingShapes, LinesArrowsAndHeads) {
    DrawingElement line = shape_of(ElementKind::line, 100, 100);
    line.points = {{0, 0}, {100, 0}, {100, 100}, {0, 0}};
    line.backgroundColor = "#a5d8ff";
    EXPECT_EQ(count_fills(shapes(line)), 1u);
    DrawingElement arrow = line;
    arrow.kind = ElementKind::arrow;
    EXPECT_EQ(count_fills(shapes(arrow)), 0u);
    line.points = {{0, 0}, {0, 0}};
    EXPECT_EQ(count_fills(shapes(line)), 0u);

    arrow.points = {{5, 5}};
    arrow.endArrowhead = "arrow";
    EXPECT_TRUE(shapes(arrow).empty());
    arrow.points = {{0, 0}, {10, 0}, {10, 0}};
    arrow.roughness = 0;
    const auto collapsed = shapes(arrow);
    ASSERT_EQ(collapsed.size(), 2u);
    for (const DrawingPoint& p : std::get<Stroke>(collapsed[1]).points) {
        EXPECT_NEAR(p.x, 10.0f, 0.01f);  // a zero direction folds the head onto its tip
        EXPECT_NEAR(p.y, 0.0f, 0.01f);
    }
    arrow.points = {{0, 0}, {100, 0}};
    struct Head {
        const char* word;
        bool fill;
        std::size_t points;
    };
    for (const Head& h : {Head{"bar", false, 2}, {"dot", true, 16}, {"circle", true, 16}, {"circle_outline", false, 17},
                          {"triangle", true, 3}, {"arrow", false, 3}, {"diamond", false, 3}}) {
        arrow.endArrowhead = h.word;
        const auto s = shapes(arrow);
        ASSERT_EQ(s.size(), 2u) << h.word;
        if (h.fill) EXPECT_EQ(std::get<Fill>(s[1]).points.size(), h.points) << h.word;
        else EXPECT_EQ(std::get<Stroke>(s[1]).points.size(), h.points) << h.word;
    }
    arrow.endArrowhead = "arrow";
    const DrawingPoint wing = std::get<Stroke>(shapes(arrow)[1]).points[0];
    EXPECT_NEAR(wing.x, 100.0f - 18.0f * 0.90044713f, 1e-3);  // size min(2 × 3 + 12, 60) = 18

    DrawingElement pen = shape_of(ElementKind::freedraw, 0, 0);
    pen.strokeStyle = "dashed";
    pen.points = {{0, 0}, {3, 4}};
    const auto stroke = std::get<Stroke>(shapes(pen)[0]);
    EXPECT_FALSE(stroke.dash);
    EXPECT_FLOAT_EQ(stroke.width, 3.2f);
}

TEST(DrawingShapes, TextImagesRotationAndFaults) {
    DrawingElement t = shape_of(ElementKind::text, 100, 20);
    t.x = 10;
    t.text = "a\r\nb\n";
    t.textAlign = "center";
    const Text text = std::get<Text>(shapes(t)[0]);
    EXPECT_EQ(text.lines, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(text.x, 60.0f);

    DrawingElement img = shape_of(ElementKind::image, 10, 10);
    img.extra["fileId"] = "pic";
    img.angle = 1.0f;
    const Picture pic = std::get<Picture>(shapes(img)[0]);
    EXPECT_EQ(pic.file_id, "pic");
    EXPECT_EQ(pic.max, (DrawingPoint{10, 10}));

    DrawingElement turned = shape_of(ElementKind::rectangle, 100, 50);
    turned.roughness = 0;
    turned.angle = 1.5707964f;
    const DrawingPoint corner = std::get<Stroke>(shapes(turned)[0]).points[1];  // (100, 0) about (50, 25)
    EXPECT_NEAR(corner.x, 75.0f, 1e-3);
    EXPECT_NEAR(corner.y, 75.0f, 1e-3);

    DrawingElement broken = shape_of(ElementKind::rectangle, INFINITY, 1);
    EXPECT_TRUE(shapes(broken).empty());
    broken = shape_of(ElementKind::rectangle, 3e38f, 3e38f);
    broken.backgroundColor = "#000000";
    broken.fillStyle = "cross-hatch";
    EXPECT_LE(shapes(broken).size(), 2u * 4001u + 2u);  // bounded however large the box
}

TEST(DrawingShapes, DarkColours) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : {Case{"#1e1e1e", "#d3d3d3"}, {"#ffffff", "#121212"}, {"#000000", "#ededed"},
                          {"#1e1e1e80", "#d3d3d3"}, {"red", "red"}, {"transparent", "transparent"}, {"#zzz", "#zzz"}})
        EXPECT_EQ(dark_color(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace tavrik
