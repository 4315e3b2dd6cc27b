// A kept layer: when its pixels are drawn moved, and which strips are painted anew.
#include "ui/kit/paint/kept_layer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "ui/kit/harness/harness.h"
#include "ui/kit/paint/icon_texture.h"

namespace tavrik {
namespace {

class CopyingMaker final : public TextureMaker {
public:
    int copies = 0;
    ImTextureID make(std::string_view, const RgbaPixels&) override { return nullptr; }
    void release(ImTextureID) override {}
    ImTextureID make_screen_copy(int, int) override { return reinterpret_cast<ImTextureID>(std::intptr_t{7}); }
    void copy_screen(ImTextureID, int, int, int, int) override { ++copies; }
};

// As the renderer does, with the data pointers resolved as ImGui does for a frame's lists.
void run_callbacks(ImDrawList& dl) {
    for (ImDrawCmd cmd : dl.CmdBuffer) {
        if (!cmd.UserCallback) continue;
        cmd.UserCallbackData = dl._CallbacksDataBuf.Data + cmd.UserCallbackDataOffset;
        cmd.UserCallback(&dl, &cmd);
    }
}

float area_of(const ImRect& r) { return r.GetWidth() * r.GetHeight(); }

TEST(KeptLayer, APlanPaintsAnewExactlyWhatTheMovedPixelsLeave) {
    auto maker = std::make_shared<CopyingMaker>();
    set_texture_maker(maker);
    Harness h{HarnessOptions{.screen_size = {400, 300}}};
    const ImRect area(20, 10, 320, 210);  // 300 x 200
    const KeptLayerKey key{42, 1.0f, 0xff202020, false};
    const ImVec2 origin(100, 50);
    struct Case {
        ImVec2 shift;
        KeptLayerKey key;
        bool reuse;
    };
    const KeptLayerKey other_zoom{42, 2.0f, 0xff202020, false}, other_content{43, 1.0f, 0xff202020, false},
        other_background{42, 1.0f, 0xff303030, false}, dark{42, 1.0f, 0xff202020, true};
    const Case cases[] = {
        {{0, 0}, key, true},         {{50, 0}, key, true},          {{-50, 0}, key, true},
        {{0, 30}, key, true},        {{0, -30}, key, true},         {{20, -10}, key, true},
        {{-299, 199}, key, true},    {{300, 0}, key, false},        {{0, -200}, key, false},
        {{0.5f, 0}, key, false},     {{0, 0}, other_zoom, false},   {{0, 0}, other_content, false},
        {{0, 0}, other_background, false}, {{0, 0}, dark, false},
    };
    h.frame([&] {
        KeptLayer layer;
        EXPECT_FALSE(layer.plan(area, origin, key, true).reuse);  // nothing kept yet
        ImDrawList dl(ImGui::GetDrawListSharedData());
        dl._ResetForNewFrame();
        dl.PushClipRect(ImVec2(0, 0), ImVec2(400, 300));
        layer.capture(&dl, area, origin, key);
        EXPECT_FALSE(layer.holds(key));  // until the frame is painted
        run_callbacks(dl);
        ASSERT_EQ(maker->copies, 1);
        ASSERT_TRUE(layer.holds(key));
        for (const Case& c : cases) {
            const KeptLayerPlan p = layer.plan(area, origin + c.shift, c.key, true);
            EXPECT_EQ(p.reuse, c.reuse) << c.shift.x << "," << c.shift.y;
            if (!p.reuse) {
                ASSERT_EQ(p.fresh.size(), 1u);
                EXPECT_EQ(p.fresh[0].Min, area.Min);
                EXPECT_EQ(p.fresh[0].Max, area.Max);
                EXPECT_TRUE(p.capture);
                continue;
            }
            EXPECT_EQ(p.capture, c.shift.x != 0 || c.shift.y != 0);
            // The strips lie in the area, outside the moved pixels and apart from each other, and
            // with the moved pixels make up the whole area.
            ImRect kept(area.Min + c.shift, area.Max + c.shift);
            kept.ClipWith(area);
            float fresh = 0;
            for (std::size_t i = 0; i < p.fresh.size(); ++i) {
                const ImRect& r = p.fresh[i];
                EXPECT_TRUE(area.Contains(r));
                EXPECT_FALSE(r.Overlaps(kept));
                for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(r.Overlaps(p.fresh[j]));
                fresh += area_of(r);
            }
            EXPECT_FLOAT_EQ(fresh + area_of(kept), area_of(area)) << c.shift.x << "," << c.shift.y;
        }
        // Not settled: moved, but not kept again.
        EXPECT_FALSE(layer.plan(area, origin + ImVec2(10, 0), key, false).capture);
        // Another place or size of the area starts over.
        EXPECT_FALSE(layer.plan(ImRect(20, 10, 330, 210), origin, key, true).reuse);
    });
    set_texture_maker(nullptr);
}

}  // namespace
}  // namespace tavrik
