#include "app/launch/preview/bars_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "shared/private_temp_dir.h"
#include "shared/tests/outside_tools.h"

namespace tavrik {
namespace {

DiagramRequest request() {
    DiagramRequest r;
    r.colors.text = Rgb8{0x11, 0x22, 0x33};
    r.colors.accent = Rgb8{0x44, 0x55, 0xaa};
    r.colors.line = Rgb8{0x77, 0x88, 0x99};
    r.colors.page = Rgb8{1, 2, 3};
    r.scale = 3.0f;
    r.colors.dark = true;
    return r;
}

std::string bar(std::string_view label, std::string_view y_text, std::string_view y_rect, std::string_view width,
                std::string_view value_x, std::string_view value) {
    std::string out = "<text x=\"0\" y=\"";
    out += y_text;
    out += "\" fill=\"#112233\">";
    out += label;
    out += "</text>\t<rect x=\"90\" y=\"";
    out += y_rect;
    out += "\" width=\"";
    out += width;
    out += "\" height=\"20\" rx=\"4\" fill=\"#4455aa\"/>\t<text x=\"";
    out += value_x;
    out += "\" y=\"";
    out += y_text;
    out += "\" fill=\"#778899\">";
    out += value;
    out += "</text>";
    return out;
}

std::string svg(std::string_view height, std::string_view bars) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"440\" height=\"" + std::string(height) +
           "\" font-family=\"sans-serif\" font-size=\"15\">" + std::string(bars) + "</svg>";
}

TEST(BarsRenderer, DrawsTheReadingLogChartAsExactText) {
    Result<std::string> drawn = render_bars("June: 2\nJuly: 4\r\nAugust: 3\nSeptember: 1\n", request());
    ASSERT_TRUE(drawn.ok()) << drawn.error();
    EXPECT_EQ(*drawn, svg("120", bar("June", "22", "8", "150", "248", "2") + bar("July", "50", "36", "300", "398", "4") +
                                     bar("August", "78", "64", "225", "323", "3") +
                                     bar("September", "106", "92", "75", "173", "1")));
}

TEST(BarsRenderer, SmallChartsAndEscapedLabels) {
    struct Case {
        const char* source;
        std::string expected;
    };
    const Case cases[] = {
        {"only: 5", svg("36", bar("only", "22", "8", "300", "398", "5"))},
        {"none: 0\nall: 4", svg("64", bar("none", "22", "8", "0", "98", "0") + bar("all", "50", "36", "300", "398", "4"))},
        // The ampersand is escaped first, so the other entities are not escaped twice; quotes stay.
        {"a<b> & \"c\": 1", svg("36", bar("a&lt;b&gt; &amp; \"c\"", "22", "8", "300", "398", "1"))},
        // Lines that are not bar lines are skipped; a label may be empty.
        {"title\n: 0.5\nx: two\na: b: 3", svg("36", bar("", "22", "8", "300", "398", "0.5"))},
        // Values far below one: the longest bar still goes to the largest.
        {"tiny: 0.000001", svg("36", bar("tiny", "22", "8", "300", "398", "0.000001"))},
    };
    for (const Case& c : cases) {
        Result<std::string> drawn = render_bars(c.source, request());
        ASSERT_TRUE(drawn.ok()) << c.source;
        EXPECT_EQ(*drawn, c.expected) << c.source;
    }
}

TEST(BarsRenderer, ValuesThatCantBeDrawnGetAnEmptyBarAndKeepTheirText) {
    struct Case {
        const char* source;
        std::string expected;
    };
    const Case cases[] = {
        {"loss: -3\ngain: 6", svg("64", bar("loss", "22", "8", "0", "98", "-3") + bar("gain", "50", "36", "300", "398", "6"))},
        {"odd: NaN\ngain: 2", svg("64", bar("odd", "22", "8", "0", "98", "NaN") + bar("gain", "50", "36", "300", "398", "2"))},
        // An infinite value neither draws nor sets the scale for the others.
        {"far: inf\nnear: 2", svg("64", bar("far", "22", "8", "0", "98", "inf") + bar("near", "50", "36", "300", "398", "2"))},
        {"low: -inf", svg("36", bar("low", "22", "8", "0", "98", "-inf"))},
        // Too large for a float reads as infinity.
        {"huge: 1e60\nn: 1", svg("64", bar("huge", "22", "8", "0", "98", "inf") + bar("n", "50", "36", "300", "398", "1"))},
    };
    for (const Case& c : cases) {
        Result<std::string> drawn = render_bars(c.source, request());
        ASSERT_TRUE(drawn.ok()) << c.source;
        EXPECT_EQ(*drawn, c.expected) << c.source;
    }
}

TEST(BarsRenderer, NoBarLinesIsTheOneError) {
    for (const char* source : {"", "\n\n", "June 2\nJuly 4", "June: two\nJuly: four", "a: 1: 2"}) {
        Result<std::string> drawn = render_bars(source, request());
        ASSERT_FALSE(drawn.ok()) << source;
        EXPECT_EQ(drawn.error(), "No `label: number` lines");
    }
}

TEST(BarsRenderer, ReadsBarLines) {
    struct Case {
        const char* line;
        std::optional<BarLine> expected;
    };
    const Case cases[] = {
        {"June: 2", BarLine{"June", 2.0f}},
        {"  spaced label\t:\t 4.25  ", BarLine{"spaced label", 4.25f}},
        {"signed: +1.5", BarLine{"signed", 1.5f}},
        {"down: -0.75", BarLine{"down", -0.75f}},
        {"exp: 1e3", BarLine{"exp", 1000.0f}},
        {"short: .5", BarLine{"short", 0.5f}},
        {"a:b:3", std::nullopt},
        {"no colon 3", std::nullopt},
        {"words: three", std::nullopt},
        {"empty:", std::nullopt},
        {"two signs: +-1", std::nullopt},
        {"hex: 0x10", std::nullopt},
        {"trailing: 3 apples", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_bar_line(c.line), c.expected) << c.line;
    std::optional<BarLine> nan = parse_bar_line("n: nan");
    ASSERT_TRUE(nan);
    EXPECT_TRUE(std::isnan(nan->value));
}

TEST(BarsRenderer, WritesTheShortestFloatWithoutAnExponent) {
    const std::pair<float, const char*> cases[] = {
        {300.0f, "300"}, {0.1f, "0.1"}, {1e-7f, "0.0000001"}, {16777216.0f, "16777216"},
        {-0.0f, "-0"},   {2.5e10f, "25000000000"}, {1.0f / 3.0f, "0.33333334"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(short_float_text(value), text) << text;
}

TEST(BarsRenderer, TakesItsFenceLanguageInAnyCase) {
    BarsRenderer renderer;
    EXPECT_EQ(renderer.name(), "demo/bars");
    for (const char* language : {"bars", "BARS", "Bars"}) EXPECT_TRUE(renderer.accepts(language)) << language;
    for (const char* language : {"bar", "barss", "", "bars "}) EXPECT_FALSE(renderer.accepts(language)) << language;
    EXPECT_FALSE(renderer.fits_width());
    EXPECT_EQ(renderer.generation(), 0u);
}

// Every chart, including those of values that can't be drawn, is well-formed XML that an SVG
// reader draws.
TEST(BarsRenderer, XmlAndSvgReadersAcceptEveryChart) {
    const bool have_xmllint = std::system("command -v xmllint >/dev/null 2>&1") == 0;
    const bool have_rsvg = std::system("command -v rsvg-convert >/dev/null 2>&1") == 0;
    if (!have_xmllint || !have_rsvg) TAVRIK_MISSING_TOOL("xmllint and rsvg-convert are needed to read the charts");
    Result<std::filesystem::path> dir = private_temp_dir("bars-check");
    ASSERT_TRUE(dir.ok());
    const char* sources[] = {
        "June: 2\nJuly: 4\nAugust: 3\nSeptember: 1",
        "loss: -3\ngain: 6",
        "odd: nan\nfar: inf\nlow: -inf",
        "all: -1\nnone: -2",
        "huge: 1e60\nbig: 3.4e38\nsmall: 1e-45",
        "a<b> & \"c\" 'd': 1\n]]>: 2\n&amp;: 3",
        "zero: 0",
    };
    int n = 0;
    for (const char* source : sources) {
        Result<std::string> drawn = render_bars(source, request());
        ASSERT_TRUE(drawn.ok()) << source;
        const std::filesystem::path file = *dir / ("chart" + std::to_string(n) + ".svg");
        const std::filesystem::path png = *dir / ("chart" + std::to_string(n) + ".png");
        ++n;
        std::ofstream(file) << *drawn;
        EXPECT_EQ(std::system(("xmllint --noout '" + file.string() + "'").c_str()), 0) << *drawn;
        EXPECT_EQ(std::system(("rsvg-convert -o '" + png.string() + "' '" + file.string() + "' 2>/dev/null").c_str()), 0)
            << *drawn;
        EXPECT_GT(std::filesystem::file_size(png), 0u);
    }
    std::filesystem::remove_all(*dir);
}

}  // namespace
}  // namespace tavrik
