#include "editor/drawing/dashed_lines.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ui/kit/harness/harness.h"

namespace tavrik {
namespace {

// A solid line is painted as ImGui paints the runs of it that meet the clip (0, 0)-(400, 400):
// the whole line when it stays inside, nothing when it stays out, and a line that leaves the
// view and comes back in two pieces, each ending past the view's edge.
TEST(SolidPolyline, PaintsOnlyTheRunsThatMeetTheClip) {
    using Runs = std::vector<std::pair<int, int>>;  // first and last point of each run
    struct Case {
        const char* name;
        std::vector<ImVec2> pts;
        Runs runs;
    };
    const Case cases[] = {
        {"inside", {{100, 100}, {300, 120}, {150, 300}, {350, 350}}, {{0, 3}}},
        {"outside", {{500, 100}, {900, 100}, {900, -300}}, {}},
        {"out and back",
         {{100, 100}, {300, 100}, {1000, 100}, {2000, 100}, {2000, 300}, {1000, 300}, {300, 300}, {100, 300}},
         {{0, 2}, {5, 7}}},
        {"a point repeated", {{100, 100}, {200, 100}, {200, 100}, {300, 200}}, {{0, 3}}},
        {"crossing from far off", {{-1e6f, 200}, {-5e5f, 200}, {-10, 200}, {410, 200}, {5e5f, 200}}, {{2, 3}}},
    };
    Harness h;
    for (const Case& c : cases) {
        std::vector<ImDrawVert> painted, expected;
        h.frame([&] {
            ImDrawList* dl = ImGui::GetWindowDrawList();
            dl->PushClipRect({0, 0}, {400, 400});
            const int start = dl->VtxBuffer.Size;
            add_solid_polyline(dl, c.pts, 1.0f, IM_COL32_BLACK);
            painted.assign(dl->VtxBuffer.begin() + start, dl->VtxBuffer.end());
            const int middle = dl->VtxBuffer.Size;
            for (const auto& [first, last] : c.runs)
                dl->AddPolyline(c.pts.data() + first, last - first + 1, IM_COL32_BLACK, ImDrawFlags_None, 1.0f);
            expected.assign(dl->VtxBuffer.begin() + middle, dl->VtxBuffer.end());
            dl->PopClipRect();
        });
        ASSERT_EQ(painted.size(), expected.size()) << c.name;
        for (std::size_t i = 0; i < painted.size(); ++i) {
            EXPECT_EQ(painted[i].pos.x, expected[i].pos.x) << c.name << " " << i;
            EXPECT_EQ(painted[i].pos.y, expected[i].pos.y) << c.name << " " << i;
        }
    }
}

}  // namespace
}  // namespace tavrik
