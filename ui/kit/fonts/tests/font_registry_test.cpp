#include <gtest/gtest.h>

#include "shared/tests/outside_tools.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "fs/disk_file.h"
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

TEST(FontRegistry, StandardFamiliesAndUnknownOnes) {
    FontRegistry fonts;
    for (std::string_view name : {family_proportional, family_proportional_bold, family_monospace}) {
        EXPECT_TRUE(fonts.has_family(name)) << name;
    }
    ASSERT_TRUE(fonts.rebuild().ok());
    ResolvedFont text = fonts.resolve(family_proportional, 400, 14.0f);
    ASSERT_NE(text.font, nullptr);
    EXPECT_FLOAT_EQ(text.size_px, 14.0f);
    // An unknown family falls back to the proportional one; static families ignore weights.
    EXPECT_EQ(fonts.resolve("No Such Family", 400, 21.0f).font, text.font);
    EXPECT_EQ(fonts.resolve(family_proportional, 700, 14.0f).font, text.font);
    EXPECT_NE(fonts.resolve(family_monospace, 400, 14.0f).font, text.font);
}

// Lays out a text in the proportional family at a size.
GalleyPtr text_at(FontRegistry& fonts, std::string_view text, float size, std::string family = std::string(family_proportional)) {
    TextFormat f;
    f.family = std::move(family);
    f.size = size;
    return layout(fonts, LayoutJob::simple(std::string(text), f, INFINITY));
}

TEST(FontRegistry, EverySizeIsDrawnAtOnceFromOneFont) {
    FontRegistry fonts;
    ASSERT_TRUE(fonts.rebuild().ok());
    const float small = text_at(fonts, "H", 14.0f)->glyphs[0].quad_max.y - text_at(fonts, "H", 14.0f)->glyphs[0].quad_min.y;
    for (float size = 10.0f; size <= 80.0f; size += 7.0f) {
        GalleyPtr g = text_at(fonts, "Hamburgefonstiv", size);
        ASSERT_TRUE(g->glyphs[0].visible) << size;
        const float tall = g->glyphs[0].quad_max.y - g->glyphs[0].quad_min.y;
        EXPECT_NEAR(tall / small, size / 14.0f, 0.15f * size / 14.0f) << size;
        EXPECT_NEAR(g->rect.GetHeight(), size, 1.5f) << size;
    }
    // One atlas font for every size; a frame's new sizes need no rebuild of the fonts.
    EXPECT_EQ(fonts.font_count(), 1u);
}

TEST(FontRegistry, UnreadableFilesAreRefused) {
    FontRegistry fonts;
    Result<void> added = fonts.add_family(FontFamily{"Ghost", "/nonexistent/ghost.ttf", {}});
    ASSERT_FALSE(added.ok());
    EXPECT_EQ(added.error(), "Cannot read the font file \"/nonexistent/ghost.ttf\".");
    EXPECT_FALSE(fonts.has_family("Ghost"));
    EXPECT_FALSE(fonts.add_family(FontFamily{"", inter_variable, {}}).ok());
    // A file that is no font is refused before it can reach the atlas.
    const std::string not_a_font = std::string(TAVRIK_SOURCE_DIR) + "/README.md";
    Result<void> text = fonts.add_family(FontFamily{"Text", not_a_font, {}});
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.error(), "The file \"" + not_a_font + "\" is not a font that can be used.");
    // A bad fallback is dropped, the family kept.
    ASSERT_TRUE(fonts.add_family(FontFamily{"Mixed", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", {not_a_font}}).ok());
    EXPECT_TRUE(fonts.rebuild().ok());
    EXPECT_TRUE(text_at(fonts, "A", 15.0f, "Mixed")->glyphs[0].visible);
}

// The summed alpha of a glyph's texture cell.
long ink(FontRegistry& fonts, const Glyph& g) {
    const ImTextureData* tex = fonts.atlas()->TexData;
    const int w = tex->Width, h = tex->Height, bpp = tex->BytesPerPixel;
    long sum = 0;
    for (int y = static_cast<int>(g.uv_min.y * h); y < static_cast<int>(g.uv_max.y * h); ++y)
        for (int x = static_cast<int>(g.uv_min.x * w); x < static_cast<int>(g.uv_max.x * w); ++x)
            sum += tex->Pixels[(static_cast<std::size_t>(y) * w + x) * bpp + (bpp - 1)];
    return sum;
}

TEST(FontRegistry, VariableWeightsAreRasterisedAtTheirDesignCoordinates) {
    if (!std::filesystem::exists(inter_variable)) TAVRIK_MISSING_TOOL("fonts-inter-variable is not installed");
    FontRegistry fonts;
    ASSERT_TRUE(fonts.add_family(FontFamily{"Inter", inter_variable, {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}}).ok());
    FontAxes axes = fonts.axes("Inter");
    ASSERT_TRUE(axes.wght);
    EXPECT_LE(axes.wght_min, 100.0f);
    EXPECT_GE(axes.wght_max, 900.0f);
    ASSERT_TRUE(fonts.rebuild().ok());

    auto lay = [&](float weight) {
        TextFormat f;
        f.family = "Inter";
        f.size = 20.0f;
        f.weight = weight;
        return layout(fonts, LayoutJob::simple("Hamburgefonstiv", f, INFINITY));
    };
    GalleyPtr light = lay(300), heavy = lay(800);
    EXPECT_GT(heavy->rect.GetWidth(), light->rect.GetWidth() * 1.05f);
    EXPECT_GT(ink(fonts, heavy->glyphs[0]), ink(fonts, light->glyphs[0]) * 13 / 10);
    // Characters the variable font lacks come from the family's fallback file.
    GalleyPtr arrows = layout(fonts, LayoutJob::simple("\xE2\x87\x92", TextFormat{.family = "Inter", .size = 20.0f, .weight = 300}, INFINITY));
    EXPECT_TRUE(arrows->glyphs[0].visible);
    // A family replaced under the same name is drawn from its new face after the rebuild.
    const float before = light->rect.GetWidth();
    ASSERT_TRUE(fonts.add_family(FontFamily{"Inter", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", {}}).ok());
    const std::uint64_t generation = fonts.generation();
    ASSERT_TRUE(fonts.needs_rebuild());
    ASSERT_TRUE(fonts.rebuild().ok());
    EXPECT_GT(fonts.generation(), generation);
    EXPECT_NE(lay(300)->rect.GetWidth(), before);
}

// Characters no text face has come from the system's fallback faces: colour emoji, CJK, and
// the other scripts; each is drawn, not the replacement box.
TEST(FontRegistry, CharactersBeyondTheTextFontComeFromTheFallbackFaces) {
    for (const char* path : {"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"})
        if (!std::filesystem::exists(path)) TAVRIK_MISSING_TOOL("the Noto emoji and CJK fonts are not installed");
    FontRegistry fonts;
    ASSERT_TRUE(fonts.rebuild().ok());
    const ResolvedFont text = fonts.resolve(family_proportional, 400, 20.0f);
    const std::optional<FontGlyph> box = fonts.glyph(text, 0xFFFD);
    ASSERT_TRUE(box);
    struct Case {
        char32_t cp;
        bool coloured;
    };
    for (const Case& c : {Case{0x1F600, true}, Case{0x1F389, true}, Case{0x1D538, false}, Case{0x6F22, false},
                          Case{0x5B57, false}, Case{0x0928, false}, Case{0xE9, false}}) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(c.cp));
        EXPECT_FALSE(fonts.glyph_unavailable(text, c.cp));
        const std::optional<FontGlyph> g = fonts.glyph(text, c.cp);
        ASSERT_TRUE(g);
        EXPECT_TRUE(g->visible);
        EXPECT_EQ(g->coloured, c.coloured);
        EXPECT_NE(g->uv_min.x, box->uv_min.x);
        // Scaled to the text: an emoji is about as tall as the text size.
        if (c.coloured) {
            EXPECT_NEAR(g->quad_max.y - g->quad_min.y, 20.0f, 6.0f);
        }
    }
    // A character no face has is the replacement glyph.
    EXPECT_TRUE(fonts.glyph_unavailable(text, 0x10FFFD));
    ASSERT_TRUE(fonts.glyph(text, 0x10FFFD));
    EXPECT_EQ(fonts.glyph(text, 0x10FFFD)->uv_min.x, box->uv_min.x);
}

}  // namespace
}  // namespace tavrik
