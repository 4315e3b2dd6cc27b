// Counting a frame's shapes and draw calls, and the texture bytes sent, into the frame record.
#include "ui/kit/paint/paint_count.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "perf/collector.h"
#include "ui/kit/harness/harness.h"

namespace tavrik {
namespace {

void callback(const ImDrawList*, const ImDrawCmd*) {}

ImDrawCmd command(ImTextureID texture, unsigned elements = 6) {
    ImDrawCmd c;
    c.TexRef = ImTextureRef(texture);
    c.ElemCount = elements;
    return c;
}

ImDrawCmd paint_callback() {
    ImDrawCmd c;
    c.UserCallback = callback;
    return c;
}

TEST(PaintCount, BatchesChangeWithClipTextureAndCallbacks) {
    const ImVec4 a{0, 0, 100, 100}, b{0, 0, 50, 50}, flat{10, 10, 10, 40};
    const auto font = reinterpret_cast<ImTextureID>(1), picture = reinterpret_cast<ImTextureID>(2);
    struct Step { ImVec4 clip; ImDrawCmd cmd; };
    struct Case { const char* what; std::vector<Step> steps; std::uint32_t shapes; std::uint32_t draw_calls; };
    const std::vector<Case> cases = {
        {"same clip, same texture: one call", {{a, command(font)}, {a, command(font)}}, 2, 1},
        {"the clip changes between", {{a, command(font)}, {b, command(font)}}, 2, 2},
        {"the texture changes between", {{a, command(font)}, {a, command(picture)}}, 2, 2},
        {"a callback between", {{a, command(font)}, {a, paint_callback()}, {a, command(font)}}, 3, 3},
        {"a clip without area counts nothing", {{flat, command(font)}, {flat, paint_callback()}}, 0, 0},
        {"nothing to draw counts nothing", {{a, command(font, 0)}, {a, command(font)}}, 1, 1},
    };
    for (const Case& c : cases) {
        PaintCounter counter;
        for (const Step& s : c.steps) count_paint_batches(counter, s.clip, s.cmd);
        EXPECT_EQ(counter.shapes, c.shapes) << c.what;
        EXPECT_EQ(counter.draw_calls, c.draw_calls) << c.what;
    }
}

TEST(PaintCount, AHarnessFrameIsCountedAndRecorded) {
    Harness h;
    h.frame([] {
        ImGui::TextUnformatted("first");
        ImGui::TextUnformatted("second");
        ImGui::PushClipRect(ImVec2(0, 0), ImVec2(40, 40), true);
        ImGui::TextUnformatted("clipped");
        ImGui::PopClipRect();
    });
    std::uint32_t commands = 0;
    for (const ImDrawList* list : h.draw_data().lists)
        for (const ImDrawCmd& c : list->CmdBuffer)
            if (c.ElemCount > 0 && c.ClipRect.x < c.ClipRect.z && c.ClipRect.y < c.ClipRect.w) ++commands;
    const PaintCounts counts = count_frame_paint(h.draw_data());
    // The two texts share one command; the clipped one needs its own.
    EXPECT_GE(counts.draw_calls, 2u);
    EXPECT_EQ(counts.draw_calls, commands);
    EXPECT_EQ(counts.shapes, commands);

    take_texture_uploads();
    const std::uint64_t made = texture_uploads_made();
    note_texture_upload(16, 8);
    note_texture_upload(0, 100);  // nothing was sent
    note_texture_upload(2, 2);
    EXPECT_EQ(texture_uploads_made(), made + 2);

    FrameStart start = begin_frame();
    (void)end_frame(start, std::nullopt, {}, 0.0);
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    PaintCountPlugin{}.after_paint(h.draw_data(), err);
    std::optional<FrameRecord> last = frame_spans_snapshot();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->draw_calls, counts.draw_calls);
    EXPECT_EQ(last->shapes, counts.shapes);
    EXPECT_EQ(last->texture_bytes, 16u * 8 * 4 + 2 * 2 * 4);
    EXPECT_EQ(take_texture_uploads(), 0u);  // taken by the frame
    EXPECT_EQ(texture_uploads_made(), made + 2) << "the count of uploads is not taken";
    if (std::getenv("TAVRIK_PERF") == nullptr) {
        // Without the threshold nothing is ever printed.
        EXPECT_EQ(std::ftell(err), 0);
    }
    std::fclose(err);
}

}  // namespace
}  // namespace tavrik
