// The formula engine behind the layout: a display block measured by the engine is drawn as a
// figure, a formula that doesn't parse stays text with the engine's message in the preview,
// and pictures are drawn once per request and kept.

#include "editor/layout/engine_formulas.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/layout/tests/layout_fixture.h"
#include "shared/tests/outside_tools.h"
#include "ui/views/math/math_font.h"

namespace tavrik::note_layout {
namespace {

using test::LayoutFixture;
using test::shown_text;

DrawnBlock math_block(const char* source, std::uint64_t last) {
    return DrawnBlock{std::make_shared<const std::string>("math"), std::make_shared<const std::string>(source),
                      LineIdx(0), LineIdx(last)};
}

class EngineFormulasTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!math::default_math_font()) TAVRIK_MISSING_TOOL("fonts-texgyre-math is missing");
    }
};

TEST_F(EngineFormulasTest, DisplayBlocksAreMeasuredAndDrawn) {
    const std::string note = "$$\n\\frac{a}{b}\n$$\n";
    const std::vector<DrawnBlock> blocks = {math_block("\\frac{a}{b}", 2)};
    LayoutFixture f;
    FormulaEngine engine;
    f.ctx.drawn_blocks = &blocks;
    f.ctx.formulas = &engine.sizes;
    f.ctx.diagrams = &engine.pictures;
    const LineLayout first = f.lay(note, 0);
    ASSERT_TRUE(first.figure);
    EXPECT_EQ(shown_text(first), "");
    // Headless there is no texture, but the picture is drawn and keeps its size in pixels.
    EXPECT_EQ(first.figure->picture.kind, PictureState::Kind::Ready);
    EXPECT_EQ(first.figure->picture.texture, nullptr);
    const float e = 16.0f * 1.15f;
    EXPECT_NEAR(first.figure->picture.width, first.figure->width, 1.0f);
    EXPECT_GT(first.figure->height, 1.5f * e);  // a display fraction is more than one line
    EXPECT_EQ(engine.pictures.kept(), 1u);
    (void)f.lay(note, 0);
    EXPECT_EQ(engine.pictures.kept(), 1u);

    // A formula that doesn't parse stays text, and the preview under it says why.
    const std::vector<DrawnBlock> bad = {math_block("\\frac{a}", 2)};
    f.ctx.drawn_blocks = &bad;
    f.ctx.formula_preview = true;
    const std::string bad_note = "$$\n\\frac{a}\n$$\n";
    EXPECT_EQ(shown_text(f.lay(bad_note, 0)), "$$");
    const LineLayout last = f.lay(bad_note, 2);
    ASSERT_TRUE(last.figure);
    EXPECT_EQ(last.figure->message, "Can't draw this formula: Missing argument for \\frac");
}

TEST_F(EngineFormulasTest, PicturesByRendererName) {
    struct Others final : DiagramRenderers {
        int asked = 0;
        PictureState request(const DiagramRequest&) override {
            ++asked;
            return {PictureState::Kind::Pending};
        }
    } others;
    MathPictures pictures(&others);
    BlockColors colours;
    colours.math = {200, 10, 10};
    const PictureState display = pictures.request({"math", "\\sum_i x_i", colours, false, 1.0f, std::nullopt});
    const PictureState inline_ = pictures.request({"math-inline", "\\sum_i x_i", colours, false, 1.0f, std::nullopt});
    ASSERT_EQ(display.kind, PictureState::Kind::Ready);
    ASSERT_EQ(inline_.kind, PictureState::Kind::Ready);
    EXPECT_GT(display.height, inline_.height);
    // A bigger scale or another colour is another picture.
    const PictureState twice = pictures.request({"math", "\\sum_i x_i", colours, false, 2.0f, std::nullopt});
    EXPECT_NEAR(twice.width, 2 * display.width, 2.0f);
    colours.math = {0, 0, 0};
    (void)pictures.request({"math", "\\sum_i x_i", colours, false, 1.0f, std::nullopt});
    EXPECT_EQ(pictures.kept(), 4u);

    const PictureState failed = pictures.request({"math", "x^^", colours, false, 1.0f, std::nullopt});
    EXPECT_EQ(failed.kind, PictureState::Kind::Failed);
    EXPECT_EQ(failed.error, "Missing argument for ^");

    EXPECT_EQ(pictures.request({"mermaid", "graph", colours, true, 1.0f, 300.0f}).kind, PictureState::Kind::Pending);
    EXPECT_EQ(others.asked, 1);
    EXPECT_EQ(MathPictures().request({"mermaid", "graph", colours, true, 1.0f, 300.0f}).error,
              std::string(diagrams_not_built));
}

TEST(MathRenderersOnly, DrawsOnlyFormulaLanguages) {
    const MathRenderersOnly registry;
    EXPECT_TRUE(registry.has_renderer("math"));
    EXPECT_TRUE(registry.has_renderer("MATH"));
    EXPECT_TRUE(registry.has_renderer("math-inline"));
    EXPECT_FALSE(registry.has_renderer("Math-Inline"));
    EXPECT_FALSE(registry.has_renderer("mermaid"));
    EXPECT_FALSE(registry.has_renderer(""));
}

}  // namespace
}  // namespace tavrik::note_layout
