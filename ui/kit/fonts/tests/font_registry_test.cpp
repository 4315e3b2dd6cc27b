#include <gtest/gtest.h>

#include "shared/tests/outside_tools.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "fs/disk_fs.h"
#include "ui/kit/fonts/font_bytes.h"
#include "ui/kit/fonts/font_registry.h"
#include "ui/kit/text/galley.h"

namespace tavrik {
namespace {

constexpr const char* inter_variable = "/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf";

// The first of the paths that reads and is not empty, without the process-wide table.
std::optional<FontBytes> map_first_font_file(std::span<const std::filesystem::path> paths) {
    for (const std::filesystem::path& path : paths) {
        FsResult<std::string> read = read_disk_file(path);
        if (read && !read.value().empty())
            return FontBytes{std::make_shared<const std::string>(std::move(read).value()), path.string()};
    }
    return std::nullopt;
}

TEST(FontBytes, FirstReadableFileSkipsMissingAndEmptyOnes) {
    const std::filesystem::path empty = std::filesystem::temp_directory_path() / "tavrik-empty-font.ttf";
    { std::FILE* f = std::fopen(empty.c_str(), "wb"); ASSERT_TRUE(f); std::fclose(f); }
    const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const std::filesystem::path paths[] = {"/nonexistent/a.ttf", empty, dejavu};
    std::optional<FontBytes> first = map_first_font_file(paths);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->path, dejavu.string());
    EXPECT_FALSE(first->bytes->empty());
    // Read anew each time: the process-wide table keeps nothing from it.
    EXPECT_NE(map_first_font_file(paths)->bytes, first->bytes);
    EXPECT_FALSE(map_first_font_file(std::span(paths, 2)));
    std::filesystem::remove(empty);
}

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

// The pixels of one character's atlas cell in the font.
std::vector<unsigned char> cell_of(FontRegistry& fonts, ImFont* font, ImWchar cp) {
    const ImFontGlyph* g = font->FindGlyphNoFallback(cp);
    if (!g) return {};
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    fonts.atlas()->GetTexDataAsAlpha8(&pixels, &w, &h);
    std::vector<unsigned char> out;
    for (int y = static_cast<int>(g->V0 * h); y < static_cast<int>(g->V1 * h); ++y)
        for (int x = static_cast<int>(g->U0 * w); x < static_cast<int>(g->U1 * w); ++x) out.push_back(pixels[y * w + x]);
    return out;
}

// A registry with the variable Inter, DejaVu Sans filling in what it lacks.
class InterFonts : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(inter_variable)) TAVRIK_MISSING_TOOL("fonts-inter-variable is not installed");
        ASSERT_TRUE(fonts.add_family(FontFamily{"Inter", inter_variable, {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}}).ok());
    }
    FontRegistry fonts;
};

TEST_F(InterFonts, AVariableFacesFallbacksFillOnlyTheCharactersItLacks) {
    fonts.resolve("Inter", 400, 20.0f);
    fonts.want_glyph(0x21D2);  // arrows join the atlas when text asks for them
    ASSERT_TRUE(fonts.rebuild().ok());
    ImFont* font = fonts.resolve("Inter", 400, 20.0f).font;
    // Every character once (the space twice: the face's metrics come with it): the fallback
    // rasterises nothing the variable face draws itself.
    std::map<ImWchar, int> count;
    for (const ImFontGlyph& g : font->Glyphs) ++count[static_cast<ImWchar>(g.Codepoint)];
    for (const auto& [cp, n] : count) EXPECT_EQ(n, cp == ' ' ? 2 : 1) << "U+" << std::hex << cp;
    EXPECT_EQ(count['A'], 1);
    EXPECT_EQ(count[0x21D2], 1);  // an arrow Inter lacks, from the fallback
}

// Hover and press transitions ask for many weights of a variable face at small sizes, and
// they stay built for a few rebuilds: dozens of variable fonts in one atlas, each glyph a
// custom rectangle. The atlas holds them all (the builder used to abort past about 35) and
// every glyph lands inside the texture with ink.
TEST_F(InterFonts, DozensOfVariableFontsFitInOneAtlas) {
    std::vector<FontKey> asked;
    for (float weight = 400; weight <= 780; weight += 20)
        for (float size = 10; size <= 21; size += 2) asked.push_back(fonts.key_for("Inter", weight, size));
    for (std::size_t n : {20u, 40u, 80u, static_cast<unsigned>(asked.size())}) {
        for (std::size_t i = 0; i < n; ++i) fonts.resolve("Inter", asked[i].weight, static_cast<float>(asked[i].size_px));
        fonts.end_frame();
        ASSERT_TRUE(fonts.rebuild().ok()) << n << " fonts";
        const ImFontAtlas& atlas = *fonts.atlas();
        ASSERT_GT(atlas.TexWidth, 0);
        for (const ImFontAtlasCustomRect& r : atlas.CustomRects) {
            ASSERT_TRUE(r.IsPacked()) << n << " fonts";
            ASSERT_LE(r.X + r.Width, atlas.TexWidth);
            ASSERT_LE(r.Y + r.Height, atlas.TexHeight);
        }
        for (std::size_t i = 0; i < n; ++i) {
            ResolvedFont f = fonts.resolve("Inter", asked[i].weight, static_cast<float>(asked[i].size_px));
            ASSERT_TRUE(f.exact) << asked[i].weight << " " << asked[i].size_px;
            std::vector<unsigned char> cell = cell_of(fonts, f.font, 'A');
            EXPECT_TRUE(std::any_of(cell.begin(), cell.end(), [](unsigned char a) { return a > 0; }))
                << asked[i].weight << " " << asked[i].size_px;
        }
        fonts.end_frame();
    }
}

TEST_F(InterFonts, RebuildsKeepRasterisedGlyphsUntilTheFamilyChanges) {
    fonts.resolve("Inter", 300, 24.0f);
    ASSERT_TRUE(fonts.rebuild().ok());
    const std::vector<unsigned char> before = cell_of(fonts, fonts.resolve("Inter", 300, 24.0f).font, 'H');
    ASSERT_FALSE(before.empty());
    // Another font and a character outside the first ranges: the kept font's cells are the same,
    // and it gains the new character.
    fonts.resolve("Inter", 800, 24.0f);
    fonts.want_glyph(0x2122);
    ASSERT_TRUE(fonts.rebuild().ok());
    ImFont* kept = fonts.resolve("Inter", 300, 24.0f).font;
    EXPECT_EQ(cell_of(fonts, kept, 'H'), before);
    EXPECT_FALSE(cell_of(fonts, kept, 0x2122).empty());
    EXPECT_NE(cell_of(fonts, fonts.resolve("Inter", 800, 24.0f).font, 'H'), before);
    // A family replaced under the same name is rasterised from its new face.
    ASSERT_TRUE(fonts.add_family(FontFamily{"Inter", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", {}}).ok());
    fonts.resolve("Inter", 300, 24.0f);
    ASSERT_TRUE(fonts.rebuild().ok());
    EXPECT_NE(cell_of(fonts, fonts.resolve("Inter", 300, 24.0f).font, 'H'), before);
}

// Frames marked with end_frame, as a window runs them: `asks` is what a frame lays out.
struct FrameRun {
    FontRegistry& fonts;
    int rebuilds = 0;
    void frame(const std::function<void()>& asks) {
        asks();
        fonts.end_frame();
        if (fonts.rebuild_due()) {
            EXPECT_TRUE(fonts.rebuild().ok());
            ++rebuilds;
        }
    }
};

TEST(FontRegistry, AnAnimationsPassingWeightsAndSizesAreNotBuilt) {
    if (!std::filesystem::exists(inter_variable)) TAVRIK_MISSING_TOOL("fonts-inter-variable is not installed");
    struct Case {
        const char* name;
        std::function<std::pair<float, float>(int)> step;  // frame -> (weight, size)
        int frames;
    };
    const Case cases[] = {
        {"weight", [](int i) { return std::pair{420.0f + 7.0f * static_cast<float>(i), 16.0f}; }, 40},
        {"size", [](int i) { return std::pair{400.0f, 20.0f + static_cast<float>(i)}; }, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FontRegistry fonts;
        ASSERT_TRUE(fonts.add_family(FontFamily{"Inter", inter_variable, {}}).ok());
        ASSERT_TRUE(fonts.rebuild().ok());
        FrameRun run{fonts};
        const auto steady = [&] { fonts.resolve("Inter", 420, 16.0f); fonts.resolve(family_monospace, 400, 13.0f); };
        // A new text is built right after the first frame that shows it.
        run.frame(steady);
        EXPECT_EQ(run.rebuilds, 1);
        EXPECT_TRUE(fonts.resolve("Inter", 420, 16.0f).exact);
        // The animation: its first step may be built, the passing ones are not.
        run.rebuilds = 0;
        for (int i = 0; i < c.frames; ++i) {
            run.frame([&] {
                steady();
                auto [weight, size] = c.step(i);
                ResolvedFont passing = fonts.resolve("Inter", weight, size);
                if (i > 1) {
                    EXPECT_FALSE(passing.exact) << i;
                }
                EXPECT_NE(passing.font, nullptr);
            });
        }
        EXPECT_LE(run.rebuilds, 1);
        // Where it stops is built once two frames have shown it; then nothing is built.
        const auto [last_weight, last_size] = c.step(c.frames);
        const auto stopped = [&] { steady(); fonts.resolve("Inter", last_weight, last_size); };
        for (int i = 0; i < 3; ++i) run.frame(stopped);
        EXPECT_TRUE(fonts.resolve("Inter", last_weight, last_size).exact);
        const std::uint64_t generation = fonts.generation();
        for (int i = 0; i < 50; ++i) run.frame(stopped);
        EXPECT_EQ(fonts.generation(), generation);
        EXPECT_FALSE(fonts.needs_rebuild());
    }
}

TEST_F(InterFonts, APassingWeightIsDrawnWithTheNearestBuiltWeight) {
    for (float w : {300.0f, 700.0f}) fonts.resolve("Inter", w, 16.0f);
    fonts.resolve("Inter", 400, 24.0f);
    ASSERT_TRUE(fonts.rebuild().ok());
    ImFont* light = fonts.resolve("Inter", 300, 16.0f).font;
    ImFont* bold = fonts.resolve("Inter", 700, 16.0f).font;
    EXPECT_EQ(fonts.resolve("Inter", 380, 16.0f).font, light);
    EXPECT_EQ(fonts.resolve("Inter", 620, 16.0f).font, bold);
    // A size away counts more than a little weight.
    EXPECT_EQ(fonts.resolve("Inter", 400, 17.0f).font, light);
}

}  // namespace
}  // namespace tavrik
