#include <gtest/gtest.h>

#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/text_pieces/tests/faded_texts.h"
#include "ui/kit/text_pieces/welcome_pieces.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {
namespace {

TEST(WelcomePieces, SampleDrawingText) {
    const DrawingElement e = sample_drawing_text("text", 70, 66, "Hello");
    EXPECT_EQ(e.kind, ElementKind::text);
    EXPECT_EQ(e.id, "welcome-70-66");
    EXPECT_EQ(e.seed, 2632u);
    EXPECT_EQ(e.text, "Hello");
    EXPECT_EQ(e.fontFamily, 5u);  // a new element's
    EXPECT_EQ(sample_drawing_text("text", 2.5f, 0, "").id, "welcome-2.5-0");
}

TEST(WelcomePieces, DrawingColour) {
    EXPECT_EQ(drawing_colour(false, "#336699"), Color32::rgb(51, 102, 153));
    EXPECT_EQ(drawing_colour(false, "#33669980"), Color32::rgb(51, 102, 153));
    EXPECT_EQ(drawing_colour(false, "red"), Color32::rgb(160, 160, 160));
    EXPECT_EQ(drawing_colour(true, "red"), Color32::rgb(160, 160, 160));
    EXPECT_EQ(drawing_colour(false, "#zz"), Color32::rgb(160, 160, 160));
    EXPECT_EQ(drawing_colour(true, "#000000"), Color32::rgb(0xed, 0xed, 0xed));
    EXPECT_EQ(drawing_colour(false, "#000000"), Color32::rgb(0, 0, 0));
}

TEST(WelcomePieces, Gradient) {
    const Color32 a = Color32::rgb(200, 100, 0), b = Color32::rgb(0, 100, 200);
    EXPECT_EQ(gradient_colour(0, 100, a, b, 1.0f, 0), b);
    EXPECT_EQ(gradient_colour(0, 100, a, b, 1.0f, 100), a);
    EXPECT_EQ(gradient_colour(0, 100, a, b, 1.0f, 50), Color32::rgb(100, 100, 100));
    EXPECT_EQ(gradient_colour(0, 100, a, b, 0.5f, 50), (Color32{50, 50, 50, 128}));
    // End equal to start divides by 1: the gradient jumps at the start.
    EXPECT_EQ(gradient_colour(10, 10, a, b, 1.0f, 9), b);
    EXPECT_EQ(gradient_colour(10, 10, a, b, 1.0f, 11), a);
}

TEST(WelcomePieces, CodeRunOfEmptyTextStillGetsItsBackground) {
    Harness h;
    const Theme theme = Theme::base_dark();
    const FontFace face = default_ui_face();
    const KitContext kit{theme, face};
    h.frame([&] {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const SampleLook look{theme.text, theme.heading, theme.link, Color32::rgb(1, 2, 3)};
        const std::vector<SampleRun> runs = {{"", SampleStyle::Code}};
        const int before = dl->VtxBuffer.Size;
        const float end = sample_text_line(kit, dl, {10, 10}, look, runs);
        EXPECT_EQ(end, 10.0f);
        float min_x = 1e9f, max_x = -1e9f;
        for (int i = before; i < dl->VtxBuffer.Size; ++i) {
            min_x = std::min(min_x, dl->VtxBuffer[i].pos.x);
            max_x = std::max(max_x, dl->VtxBuffer[i].pos.x);
        }
        EXPECT_NEAR(max_x - min_x, 4.0f, 1.0f);
        const std::vector<SampleRun> line = {
            {"a ", SampleStyle::Plain}, {"b", SampleStyle::Bold}, {"c", SampleStyle::Link}};
        EXPECT_GT(sample_text_line(kit, dl, {10, 40}, look, line), 20.0f);
    });
}

TEST(WelcomePieces, PluginCardBodyHandsTheViewItsWidth) {
    Harness h;
    const Theme theme = Theme::base_dark();
    const FontFace face = default_ui_face();
    const KitContext kit{theme, face};
    h.frame([&] {
        ImGui::SetCursorScreenPos({0, 0});
        ImGui::BeginChild("card", ImVec2(264, 200));
        float width = -1.0f, gap = -1.0f;
        plugin_card_body(kit, {Color32::rgb(200, 0, 0), 14.0f}, [&](const KitContext&, float w) {
            width = w;
            const float first = ImGui::GetCursorScreenPos().y;
            ImGui::Dummy(ImVec2(10, 10));
            gap = ImGui::GetCursorScreenPos().y - first - 10.0f;
        });
        EXPECT_FLOAT_EQ(width, ImGui::GetContentRegionAvail().x - 28.0f);
        EXPECT_FLOAT_EQ(gap, 6.0f);
        const ImVec2 before = ImGui::GetCursorScreenPos();
        plugin_card_body(kit, {}, {});  // no plugin view: nothing drawn
        EXPECT_EQ(ImGui::GetCursorScreenPos().y, before.y);
        ImGui::EndChild();
    });
}

}  // namespace
}  // namespace tavrik
