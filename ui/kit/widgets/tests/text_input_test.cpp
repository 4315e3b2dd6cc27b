#include "ui/kit/widgets/text_input.h"

#include <filesystem>
#include <set>
#include <utility>

#include "shared/tests/outside_tools.h"
#include "ui/kit/widgets/tests/kit_fixture.h"

namespace tavrik {
namespace {

class TextInputTest : public KitTest {
protected:
    // The texture corners of every vertex the last frame drew.
    std::set<std::pair<float, float>> painted_uvs() const {
        std::set<std::pair<float, float>> out;
        for (const ImDrawList* list : h.draw_data().lists)
            for (const ImDrawVert& v : list->VtxBuffer) out.emplace(v.uv.x, v.uv.y);
        return out;
    }
};

// The field's own text, shown or being edited, finds the characters its font lacks in the
// fallback faces the kit's text draws them from: each is a glyph of its own, not the font's
// replacement glyph, and the emoji is the colour face's.
TEST_F(TextInputTest, CharactersTheFontLacksComeFromTheFallbackFaces) {
    for (const char* path : {"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"})
        if (!std::filesystem::exists(path)) TAVRIK_MISSING_TOOL("the Noto emoji and CJK fonts are not installed");
    std::string buffer = "\u6771\u4eac \U0001F389";
    const Id id = make_id("query");
    auto draw = [&] { text_input({.kit = kit, .id = id, .buffer = buffer}); };
    // The field draws its text at this font and size (`text_input`).
    ImFont* font = h.fonts().resolve(pick_font_family(face, 420.0f, false).family, 420.0f, 13.5f).font;
    ASSERT_NE(font, nullptr);
    struct Case {
        const char* name;
        bool focused;
    };
    for (const Case& c : {Case{"shown", false}, Case{"being edited", true}}) {
        SCOPED_TRACE(c.name);
        if (c.focused) click({200, 15}, draw);
        frame(draw);
        ASSERT_EQ(h.gui().has_focus(id), c.focused);
        ImFontBaked* baked = font->GetFontBaked(13.5f);
        const std::set<std::pair<float, float>> uvs = painted_uvs();
        const ImFontGlyph* replacement = baked->FindGlyph(0x10FFFD);
        ASSERT_NE(replacement, nullptr);
        EXPECT_FALSE(uvs.contains({replacement->U0, replacement->V0})) << "a character was drawn as the replacement glyph";
        for (const char32_t cp : {U'\u6771', U'\u4eac', U'\U0001F389'}) {
            SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(cp));
            const ImFontGlyph* g = baked->FindGlyphNoFallback(static_cast<ImWchar>(cp));
            ASSERT_NE(g, nullptr);
            EXPECT_TRUE(g->Visible);
            EXPECT_NE(g->U0, replacement->U0);
            EXPECT_TRUE(uvs.contains({g->U0, g->V0}) && uvs.contains({g->U1, g->V1}));
            EXPECT_EQ(static_cast<bool>(g->Colored), cp == U'\U0001F389');
        }
    }
}

}  // namespace
}  // namespace tavrik
