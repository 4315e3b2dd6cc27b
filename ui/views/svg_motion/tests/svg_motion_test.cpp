#include "ui/views/svg_motion/svg_motion.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "ui/kit/paint/icon_svg.h"

namespace tavrik {
namespace {

std::string svg(std::string_view body) {
    return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)") + std::string(body) +
           "</svg>";
}

// The value of the attribute `name` of the element `element` in a frame text ("" when absent).
std::string attribute_in(std::string_view text, std::string_view element, std::string_view name) {
    const std::size_t at = text.find("<" + std::string(element));
    if (at == std::string_view::npos) return "";
    const std::size_t close = text.find('>', at);
    const std::string_view tag = text.substr(at, close - at);
    const std::size_t key = tag.find(" " + std::string(name) + "=\"");
    if (key == std::string_view::npos) return "";
    const std::size_t from = key + name.size() + 3;
    return std::string(tag.substr(from, tag.find('"', from) - from));
}

TEST(AnimatedSvgFrames, FadeInPlaysOnceEndsUnfrozenAndFrozen) {
    const std::string text = svg(R"(<rect width="10" height="10"><animate attributeName="opacity" from="0" to="1" dur="2s"/></rect>)");
    const std::optional<SvgFrames> frames = animated_svg_frames(text, 96, 24);
    ASSERT_TRUE(frames);
    EXPECT_FALSE(frames->loops);
    EXPECT_DOUBLE_EQ(frames->period, 2.0);
    ASSERT_EQ(frames->frames.size(), 48u);
    EXPECT_EQ(attribute_in(frames->frames[0], "rect", "opacity"), "0");
    EXPECT_EQ(attribute_in(frames->frames[24], "rect", "opacity"), "0.511");
    EXPECT_EQ(attribute_in(frames->frames[47], "rect", "opacity"), "");
    for (const std::string& frame : frames->frames) EXPECT_EQ(frame.find("<animate"), std::string::npos);
    // The untouched bytes stay as written.
    EXPECT_EQ(frames->frames[47], svg(R"(<rect width="10" height="10"></rect>)"));

    const std::string frozen = svg(R"(<rect><animate attributeName="opacity" from="0" to="1" dur="2s" fill="freeze"/></rect>)");
    const std::optional<SvgFrames> held = animated_svg_frames(frozen, 96, 24);
    ASSERT_TRUE(held);
    EXPECT_EQ(attribute_in(held->frames.back(), "rect", "opacity"), "1");
}

TEST(AnimatedSvgFrames, PeriodsAndFrameCounts) {
    struct Case {
        std::string body;
        bool loops;
        double period;
        std::size_t frames;
    };
    const Case cases[] = {
        {R"(<rect><animate attributeName="opacity" from="0" to="1" dur="2s" repeatCount="indefinite"/></rect>)", true, 2.0, 48},
        {R"(<rect><animate attributeName="x" from="0" to="1" dur="1.5s" repeatCount="indefinite"/><animate attributeName="y" from="0" to="1" dur="2s" repeatCount="indefinite"/></rect>)",
         true, 6.0, 96},
        {R"(<rect><animate attributeName="x" from="0" to="1" dur="3s" repeatCount="indefinite"/><animate attributeName="y" from="0" to="1" dur="7s" repeatCount="indefinite"/></rect>)",
         true, 8.0, 96},
        {R"(<rect><animate attributeName="x" from="0" to="1" dur="0.001s" repeatCount="indefinite"/></rect>)", true, 0.05, 2},
        {R"(<rect><set attributeName="fill" to="red" begin="1s"/></rect>)", false, 1.0, 24},
        {R"(<rect><animate attributeName="x" from="0" to="9" dur="500ms" repeatCount="3"/></rect>)", false, 1.5, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const std::optional<SvgFrames> frames = animated_svg_frames(svg(c.body), 96, 24);
        ASSERT_TRUE(frames);
        EXPECT_EQ(frames->loops, c.loops);
        EXPECT_NEAR(frames->period, c.period, 1e-9);
        EXPECT_EQ(frames->frames.size(), c.frames);
    }
    // A cap of 1 still gives two frames, the first at time 0.
    const std::optional<SvgFrames> one = animated_svg_frames(svg(cases[0].body), 1, 24);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->frames.size(), 2u);
    EXPECT_EQ(attribute_in(one->frames[0], "rect", "opacity"), "0");
}

TEST(AnimatedSvgFrames, SetTakesEffectAtItsBegin) {
    const std::optional<SvgFrames> frames =
        animated_svg_frames(svg(R"(<rect fill="blue"><set attributeName="fill" to="red" begin="1s"/></rect>)"), 96, 24);
    ASSERT_TRUE(frames);
    EXPECT_EQ(attribute_in(frames->frames[0], "rect", "fill"), "blue");
    EXPECT_EQ(attribute_in(frames->frames[22], "rect", "fill"), "blue");
    EXPECT_EQ(attribute_in(frames->frames.back(), "rect", "fill"), "red");
}

TEST(AnimatedSvgFrames, NotAnimatedOrUnreadable) {
    const std::string cases[] = {
        svg("<rect/>"),
        svg(R"(<!-- <animate attributeName="x" from="0" to="1" dur="1s"/> --><rect/>)"),
        svg(R"(<rect><animate attributeName="x" from="0" to="1" dur="1s"/>)"),  // not well-formed
        R"(<!DOCTYPE svg [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]>)"
        R"(<svg><rect><animate attributeName="x" from="0" to="&b;" dur="1s"/></rect></svg>)",
        svg(R"(<rect><animate attributeName="x" from="0" to="1" dur="1s" begin="click"/></rect>)"),
        svg(R"(<rect><animate attributeName="x" from="0" to="1" dur="1s" begin="0s;2s"/></rect>)"),
        svg(R"(<rect><animate attributeName="x" from="0" to="1" dur="1s" repeatCount="0"/></rect>)"),
        svg(R"(<rect><animate attributeName="x" from="0" to="1" dur="1s" repeatCount="-1"/></rect>)"),
        svg(R"(<rect><animate attributeName="x" from="0" to="1"/></rect>)"),
        svg(R"(<rect><animate attributeName="x" from="0" to="1" dur="0s"/></rect>)"),
        svg(R"(<rect><animate attributeName="xlink:href" from="0" to="1" dur="1s"/></rect>)"),
        svg(R"(<rect><animate href="#nowhere" attributeName="x" from="0" to="1" dur="1s"/></rect>)"),
        svg(R"(<rect><animateMotion path="M0 0 L10 10" dur="1s"/></rect>)"),
        "<animate",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(animated_svg_frames(text, 96, 24));
    }
}

TEST(AnimatedSvgFrames, IgnoredAnimationStaysInTheText) {
    const std::string text = svg(
        R"(<rect><animate attributeName="x" from="0" to="1" dur="1s" begin="click"/><animate attributeName="y" from="0" to="4" dur="1s"/></rect>)");
    const std::optional<SvgFrames> frames = animated_svg_frames(text, 96, 24);
    ASSERT_TRUE(frames);
    EXPECT_NE(frames->frames[0].find(R"(begin="click")"), std::string::npos);
    EXPECT_EQ(frames->frames[0].find(R"(attributeName="y")"), std::string::npos);
}

TEST(AnimatedSvgFrames, DeepNestingIsReadWithoutRecursion) {
    std::string body;
    for (int i = 0; i < 100'000; ++i) body += "<g>";
    body += R"(<rect><animate attributeName="x" from="0" to="1" dur="1s"/></rect>)";
    for (int i = 0; i < 100'000; ++i) body += "</g>";
    const std::optional<SvgFrames> frames = animated_svg_frames(svg(body), 96, 24);
    ASSERT_TRUE(frames);
    // Frame texts of a large document are limited in total bytes.
    EXPECT_LE(frames->frames.size() * frames->frames[0].size(), kFrameTextBudget + frames->frames[0].size() * 2);
}

// A spinner with two looping animations, frozen and ended ones, a `set` and an XLink target:
// every frame is an SVG document the renderer reads, and the loops set the period.
TEST(AnimatedSvgFrames, EveryFrameOfAFixtureIsADocumentTheRendererReads) {
    std::ifstream in(std::string(TAVRIK_TEST_DATA) + "/spinner.svg");
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty());
    const std::optional<SvgFrames> frames = animated_svg_frames(text.str(), 96, 24);
    ASSERT_TRUE(frames);
    EXPECT_TRUE(frames->loops);
    EXPECT_DOUBLE_EQ(frames->period, 4.0);
    ASSERT_EQ(frames->frames.size(), 96u);
    for (std::size_t i = 0; i < frames->frames.size(); i += 5) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames->frames[i].find("<animate"), std::string::npos);
        EXPECT_EQ(frames->frames[i].find("<set"), std::string::npos);
        EXPECT_TRUE(parse_svg_tree(frames->frames[i]));
    }
    // At 1 s the set has begun; before, the group has no opacity.
    EXPECT_EQ(attribute_in(frames->frames[0], "g", "opacity"), "");
    EXPECT_EQ(attribute_in(frames->frames[24], "g", "opacity"), "0.5");
}

TEST(SvgFrameAt, ValuesSampledAndWritten) {
    struct Case {
        std::string body;
        double t;
        std::string element, attribute, expected;
    };
    const Case cases[] = {
        {R"(<rect><animate attributeName="fill" from="red" to="#0000ff" dur="2s"/></rect>)", 1.0, "rect", "fill", "#800080"},
        {R"x(<rect><animate attributeName="fill" from="rgba(0,0,0,0)" to="black" dur="2s"/></rect>)x", 1.0, "rect", "fill",
         "rgba(0,0,0,0.5)"},
        {R"(<rect><animate attributeName="x" values="0;10;20" keyTimes="0;0.8;1" dur="1s"/></rect>)", 0.9, "rect", "x", "15"},
        // Key times that don't fit the values are ignored: the values spread evenly.
        {R"(<rect><animate attributeName="x" values="0;10;20" keyTimes="0;1" dur="1s"/></rect>)", 0.75, "rect", "x", "15"},
        {R"(<rect><animate attributeName="x" values="0;10;20" keyTimes="0;0.6;0.5" dur="1s"/></rect>)", 0.25, "rect", "x", "5"},
        {R"(<rect><animate attributeName="class" values="a;b" dur="1s"/></rect>)", 0.49, "rect", "class", "a"},
        {R"(<rect><animate attributeName="class" values="a;b" dur="1s"/></rect>)", 0.5, "rect", "class", "b"},
        {R"(<rect><animate attributeName="class" values="a;b" dur="1s" calcMode="discrete"/></rect>)", 0.49, "rect", "class", "a"},
        {R"(<rect><animate attributeName="class" values="a;b" dur="1s" calcMode="discrete"/></rect>)", 0.5, "rect", "class", "b"},
        {R"(<rect><animate attributeName="x" values="0;10;20" keyTimes="0;0.2;0.9" calcMode="discrete" dur="1s"/></rect>)",
         0.5, "rect", "x", "10"},
        {R"x(<g transform="translate(10,0)"><animateTransform attributeName="transform" type="rotate" from="0 50 50" to="360 50 50" dur="4s" additive="sum"/></g>)x",
         1.0, "g", "transform", "translate(10,0) rotate(90 50 50)"},
        {R"x(<g transform="scale(2)"><animateTransform type="translate" from="0,0" to="10,20" dur="1s"/></g>)x", 0.5, "g",
         "transform", "translate(5,10)"},
        {R"(<rect><animate attributeName="class" values="a&amp;&quot;&lt;b" dur="1s"/></rect>)", 0.0, "rect", "class",
         "a&amp;&quot;&lt;b"},
        {R"(<rect x="1"><animate attributeName="x" to="5" dur="1s"/><animate attributeName="x" to="9" dur="1s"/></rect>)",
         0.5, "rect", "x", "5"},
        {R"(<rect x="3"><animate attributeName="x" by="4" dur="2s"/></rect>)", 1.0, "rect", "x", "5"},
        {R"(<rect id="r" y="0"/><animate href="#r" attributeName="y" from="0" to="10" dur="1s"/>)", 0.5, "rect", "y", "5"},
        {R"(<rect height="2"><animate attributeName="x" from="0" to="8" dur="1s" repeatCount="2.5" fill="freeze"/></rect>)",
         9.0, "rect", "x", "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const std::string text = svg(c.body);
        const std::optional<SvgDocument> doc = parse_svg_document(text);
        ASSERT_TRUE(doc);
        std::vector<SvgAnimation> animations;
        for (std::size_t i = 0; i < doc->elements.size(); ++i)
            if (auto a = parse_animation(*doc, i)) animations.push_back(*a);
        ASSERT_FALSE(animations.empty());
        EXPECT_EQ(attribute_in(svg_frame_at(text, animations, c.t), c.element, c.attribute), c.expected);
    }
}

TEST(SvgFrameAt, InsertedAttributeFollowsTheNameAndCommentsStay) {
    const std::string text = svg("<!-- keep -->\n  <circle\tr=\"4\"><animate attributeName=\"cx\" from=\"0\" to=\"10\" dur=\"1s\"/></circle>");
    const std::optional<SvgDocument> doc = parse_svg_document(text);
    ASSERT_TRUE(doc);
    std::vector<SvgAnimation> animations;
    for (std::size_t i = 0; i < doc->elements.size(); ++i)
        if (auto a = parse_animation(*doc, i)) animations.push_back(*a);
    ASSERT_EQ(animations.size(), 1u);
    EXPECT_EQ(svg_frame_at(text, animations, 0.5), svg("<!-- keep -->\n  <circle cx=\"5\"\tr=\"4\"></circle>"));
}

TEST(SvgMotionReaders, ClockValues) {
    const std::pair<std::string_view, std::optional<double>> cases[] = {
        {"2s", 2.0},    {" 250ms ", 0.25}, {"1.5min", 90.0}, {"1h", 3600.0}, {"3", 3.0},   {"0", 0.0},
        {"-1s", std::nullopt}, {"click", std::nullopt}, {"00:01", std::nullopt}, {"", std::nullopt},
        {"1e400s", std::nullopt}, {"inf", std::nullopt}, {"0s;1s", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parse_clock_value(text), expected);
    }
}

TEST(SvgMotionReaders, ColoursNumbersAndTemplates) {
    const std::optional<AnimationColor> hex = parse_animation_color(" #FF000080 ");
    ASSERT_TRUE(hex);
    EXPECT_EQ(hex->r, 255);
    EXPECT_NEAR(hex->a, 128.0 / 255.0, 1e-12);
    const std::optional<AnimationColor> rgba = parse_animation_color("RGBA( 1, 2 ,3, 0.25)");
    ASSERT_TRUE(rgba);
    EXPECT_EQ(rgba->b, 3);
    EXPECT_EQ(rgba->a, 0.25);
    EXPECT_TRUE(parse_animation_color("Grey"));
    EXPECT_FALSE(parse_animation_color("rgb(1,2)"));
    EXPECT_FALSE(parse_animation_color("rgb(1,2,x)"));
    EXPECT_FALSE(parse_animation_color("#12"));
    EXPECT_FALSE(parse_animation_color("cyan"));

    const NumberTemplate t = number_template("translate(10, -2.5)");
    EXPECT_EQ(t.numbers, (std::vector<double>{10, -2.5}));
    EXPECT_EQ(t.pieces, (std::vector<std::string>{"translate(", ", ", ")"}));
    const NumberTemplate dots = number_template("1.2.3");
    EXPECT_EQ(dots.numbers, (std::vector<double>{1.2, 0.3}));
    EXPECT_EQ(dots.pieces, (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(number_template("1e5 2e-1 3e").numbers, (std::vector<double>{1e5, 0.2, 3}));
    EXPECT_EQ(join_number_template(t.pieces, {1, 2}), "translate(1, 2)");

    EXPECT_EQ(add_by_value("10 20", "1 2"), std::optional<std::string>("11 22"));
    EXPECT_EQ(add_by_value("10", "1 2"), std::nullopt);
    EXPECT_EQ(parse_key_times("0; 0.5 ;1", 3), (std::optional<std::vector<double>>{{0, 0.5, 1}}));
    EXPECT_EQ(parse_key_times("0;1", 3), std::nullopt);
    EXPECT_EQ(tag_name_length("rect x=\"1\""), std::optional<std::size_t>(4));
    EXPECT_EQ(tag_name_length("g\xe2\x80\x83x"), std::optional<std::size_t>(1));  // em space
    EXPECT_EQ(tag_name_length("rect"), std::nullopt);
}

}  // namespace
}  // namespace tavrik
