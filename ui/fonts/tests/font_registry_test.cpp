#include <gtest/gtest.h>

#include "shared/tests/outside_tools.h"

#include <filesystem>

#include "ui/fonts/font_registry.h"
#include "ui/text/galley.h"

namespace tavrik {
namespace {

constexpr const char* inter_variable = "/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf";

TEST(FontRegistry, StandardFamiliesAndFallbacks) {
    FontRegistry fonts;
    for (std::string_view name : {family_proportional, family_proportional_bold, family_monospace}) {
        EXPECT_TRUE(fonts.has_family(name)) << name;
    }
    ASSERT_TRUE(fonts.rebuild().ok());
    ResolvedFont exact = fonts.resolve(family_proportional, 400, 14.0f);
    EXPECT_TRUE(exact.exact);
    EXPECT_FLOAT_EQ(exact.scale, 1.0f);
    // An unknown family falls back to the proportional one; a new size uses a scaled stand-in.
    ResolvedFont unknown = fonts.resolve("No Such Family", 400, 21.0f);
    EXPECT_FALSE(unknown.exact);
    EXPECT_EQ(unknown.font, exact.font);
    EXPECT_FLOAT_EQ(unknown.scale, 21.0f / 14.0f);
    ASSERT_TRUE(fonts.rebuild().ok());
    EXPECT_TRUE(fonts.resolve("No Such Family", 400, 21.0f).exact);
    // Static families ignore weights: no new font per weight.
    fonts.resolve(family_proportional, 700, 14.0f);
    EXPECT_FALSE(fonts.needs_rebuild());
}

TEST(FontRegistry, AnimatedSizesDoNotPileUpAndSettledFramesDoNotRebuild) {
    FontRegistry fonts;
    ASSERT_TRUE(fonts.rebuild().ok());
    // One frame: the steady texts, the animated one, and a rebuild when something new was asked for.
    int rebuilds = 0;
    auto frame = [&](float animated) {
        EXPECT_TRUE(fonts.resolve(family_proportional, 400, 14.0f).exact);
        fonts.resolve(family_monospace, 400, 13.0f);
        fonts.resolve(family_proportional, 400, animated);
        if (fonts.needs_rebuild()) {
            EXPECT_TRUE(fonts.rebuild().ok());
            ++rebuilds;
        }
    };
    for (int i = 0; i < 60; ++i) frame(20.0f + static_cast<float>(i));
    // The default, the code size, the last animated sizes: not every size ever shown.
    EXPECT_LE(fonts.font_count(), 6u);
    EXPECT_TRUE(fonts.resolve(family_monospace, 400, 13.0f).exact);
    // Settled: the last size stays built and idle frames build nothing.
    rebuilds = 0;
    for (int i = 0; i < 50; ++i) frame(79.0f);
    EXPECT_EQ(rebuilds, 0);
    EXPECT_TRUE(fonts.resolve(family_proportional, 400, 79.0f).exact);
    // A size unused for a while is built again when it comes back.
    for (int i = 0; i < 5; ++i) {
        fonts.resolve(family_proportional, 400, 30.0f + static_cast<float>(i));
        ASSERT_TRUE(fonts.rebuild().ok());
    }
    EXPECT_FALSE(fonts.resolve(family_proportional, 400, 79.0f).exact);
    ASSERT_TRUE(fonts.rebuild().ok());
    EXPECT_TRUE(fonts.resolve(family_proportional, 400, 79.0f).exact);
}

TEST(FontRegistry, UnreadableFilesAreRefused) {
    FontRegistry fonts;
    Result<void> added = fonts.add_family(FontFamily{"Ghost", "/nonexistent/ghost.ttf", {}});
    ASSERT_FALSE(added.ok());
    EXPECT_EQ(added.error(), "Cannot read the font file \"/nonexistent/ghost.ttf\".");
    EXPECT_FALSE(fonts.has_family("Ghost"));
    EXPECT_FALSE(fonts.add_family(FontFamily{"", inter_variable, {}}).ok());
    // A file that is no font is refused before it can reach the atlas builder.
    const std::string not_a_font = std::string(TAVRIK_SOURCE_DIR) + "/README.md";
    Result<void> text = fonts.add_family(FontFamily{"Text", not_a_font, {}});
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.error(), "The file \"" + not_a_font + "\" is not a font that can be used.");
    // A bad fallback is dropped, the family kept; the atlas still builds.
    ASSERT_TRUE(fonts.add_family(FontFamily{"Mixed", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", {not_a_font}}).ok());
    fonts.resolve("Mixed", 400, 15.0f);
    EXPECT_TRUE(fonts.rebuild().ok());
}

TEST(FontRegistry, VariableWeightsAreRasterisedAtTheirDesignCoordinates) {
    if (!std::filesystem::exists(inter_variable)) TAVRIK_MISSING_TOOL("fonts-inter-variable is not installed");
    FontRegistry fonts;
    ASSERT_TRUE(fonts.add_family(FontFamily{"Inter", inter_variable, {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}}).ok());
    FontAxes axes = fonts.axes("Inter");
    ASSERT_TRUE(axes.wght);
    EXPECT_LE(axes.wght_min, 100.0f);
    EXPECT_GE(axes.wght_max, 900.0f);

    auto lay = [&](float weight) {
        TextFormat f;
        f.family = "Inter";
        f.size = 20.0f;
        f.weight = weight;
        return layout(fonts, LayoutJob::simple("Hamburgefonstiv", f, INFINITY));
    };
    lay(300);
    lay(800);
    ASSERT_TRUE(fonts.rebuild().ok());
    GalleyPtr light = lay(300), heavy = lay(800);
    ASSERT_TRUE(light->exact_fonts);
    ASSERT_TRUE(heavy->exact_fonts);
    EXPECT_GT(heavy->rect.GetWidth(), light->rect.GetWidth() * 1.05f);

    // More ink in the heavy glyph's atlas cell than in the light one's.
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    fonts.atlas()->GetTexDataAsAlpha8(&pixels, &w, &h);
    auto ink = [&](const Glyph& g) {
        long sum = 0;
        for (int y = static_cast<int>(g.uv_min.y * h); y < static_cast<int>(g.uv_max.y * h); ++y) {
            for (int x = static_cast<int>(g.uv_min.x * w); x < static_cast<int>(g.uv_max.x * w); ++x) sum += pixels[y * w + x];
        }
        return sum;
    };
    EXPECT_GT(ink(heavy->glyphs[0]), ink(light->glyphs[0]) * 13 / 10);
    // Characters the variable font lacks come from the fallback file.
    GalleyPtr arrows = layout(fonts, LayoutJob::simple("\xE2\x87\x92", TextFormat{.family = "Inter", .size = 20.0f, .weight = 300}, INFINITY));
    EXPECT_TRUE(arrows->glyphs[0].visible);
}

}  // namespace
}  // namespace tavrik
