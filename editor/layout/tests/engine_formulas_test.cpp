// The formula engine behind the layout: a display block measured by the engine is drawn as a
// figure drawn by the registry's render thread, a formula that doesn't parse stays text with
// the engine's message in the preview, and pictures are asked for by renderer name.

#include "editor/layout/engine_formulas.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "editor/layout/tests/layout_fixture.h"
#include "shared/tests/outside_tools.h"
#include "ui/views/math/math_font.h"
#include "ui/views/math/math_renderer.h"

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

std::unique_ptr<DiagramRegistry> math_registry() {
    auto registry = new_diagram_registry(nullptr);
    for (auto& renderer : math::math_renderers()) register_diagram_renderer(*registry, renderer);
    return registry;
}

// Asks until the render thread's answer has come in through the poll.
template <typename Ask>
auto until_settled(DiagramRegistry& registry, Ask ask) {
    auto answer = ask();
    for (int i = 0; i < 400 && answer.kind == PictureState::Kind::Pending; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        poll_diagram_results(registry, 0.001 * i, 1.0f);
        answer = ask();
    }
    return answer;
}

TEST_F(EngineFormulasTest, DisplayBlocksAreMeasuredAndDrawnOffTheLayoutThread) {
    const std::string note = "$$\n\\frac{a}{b}\n$$\n";
    const std::vector<DrawnBlock> blocks = {math_block("\\frac{a}{b}", 2)};
    LayoutFixture f;
    auto registry = math_registry();
    FormulaEngine engine(*registry);
    f.ctx.drawn_blocks = &blocks;
    f.ctx.formulas = &engine.sizes;
    f.ctx.diagrams = &engine.pictures;
    const LineLayout pending = f.lay(note, 0);
    ASSERT_TRUE(pending.figure);
    EXPECT_EQ(pending.figure->picture.kind, PictureState::Kind::Pending);
    const float e = 16.0f * 1.15f;
    EXPECT_GT(pending.figure->height, 1.5f * e);  // sized by the measure before it is drawn
    LineLayout first;
    for (int i = 0; i < 400; ++i) {
        poll_diagram_results(*registry, 0.001 * i, 1.0f);
        first = f.lay(note, 0);
        if (first.figure->picture.kind != PictureState::Kind::Pending) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(shown_text(first), "");
    // Headless there is no texture, but the drawing keeps its size in points: the figure's.
    ASSERT_EQ(first.figure->picture.kind, PictureState::Kind::Ready);
    EXPECT_EQ(first.figure->picture.texture, nullptr);
    EXPECT_NEAR(first.figure->picture.width, first.figure->width, 1.0f);
    EXPECT_NEAR(first.figure->picture.height, first.figure->height, 1.0f);
    EXPECT_EQ(registry->cache.size(), 1u);
    (void)f.lay(note, 0);
    EXPECT_EQ(registry->cache.size(), 1u);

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
    auto registry = math_registry();
    RegistryPictures pictures(*registry);
    EditorColors colours;
    colours.math = {200, 10, 10};
    const auto ask = [&](std::string_view name, std::string_view source, float scale) {
        return until_settled(*registry, [&] { return pictures.request({name, source, colours, false, scale, std::nullopt}); });
    };
    const PictureState display = ask("math", "\\sum_i x_i", 1.0f);
    const PictureState inline_ = ask("math-inline", "\\sum_i x_i", 1.0f);
    ASSERT_EQ(display.kind, PictureState::Kind::Ready);
    ASSERT_EQ(inline_.kind, PictureState::Kind::Ready);
    EXPECT_GT(display.height, inline_.height);
    const PictureState twice = ask("math", "\\sum_i x_i", 2.0f);
    EXPECT_NEAR(twice.width, 2 * display.width, 0.01f);

    const PictureState failed = ask("math", "x^^", 1.0f);
    EXPECT_EQ(failed.kind, PictureState::Kind::Failed);
    EXPECT_EQ(failed.error, "Missing argument for ^");
    // No renderer: failed without a message; the layout then says it couldn't draw it.
    const PictureState none = pictures.request({"typst", "= Title", colours, true, 1.0f, 300.0f});
    EXPECT_EQ(none.kind, PictureState::Kind::Failed);
    EXPECT_EQ(none.error, "");
}

TEST(RegistryLanguages, FollowTheRegisteredRenderers) {
    auto registry = new_diagram_registry(nullptr);
    const RegistryLanguages languages(*registry);
    EXPECT_FALSE(languages.has_renderer("math"));
    const std::uint64_t before = languages.generation();
    for (auto& renderer : math::math_renderers()) register_diagram_renderer(*registry, renderer);
    EXPECT_NE(languages.generation(), before);
    for (const char* yes : {"math", "MATH", "math-inline", "mermaid", "Mermaid"}) EXPECT_TRUE(languages.has_renderer(yes)) << yes;
    for (const char* no : {"Math-Inline", "typst", ""}) EXPECT_FALSE(languages.has_renderer(no)) << no;
}

}  // namespace
}  // namespace tavrik::note_layout
