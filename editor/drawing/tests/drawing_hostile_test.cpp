// Drawings anyone could hand over, made at test time and opened in a forked child under a
// deadline and a memory cap: the child reads the file and paints a few frames of the editor.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/excalidraw/drawing_file.h"
#include "editor/drawing/drawing_ui.h"
#include "shared/tests/bounded_child.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {
namespace {

using testing_child::ChildEnd;
using testing_child::run_bounded;

constexpr std::uint64_t kMemoryCapKib = std::uint64_t{1536} << 10;
// What a file of about 100 MB may take: the same 1.5 GB, or twice that under AddressSanitizer,
// whose red zones and quarantine about double what the heap holds (the journeys allow as much).
#ifdef __SANITIZE_ADDRESS__
constexpr std::uint64_t kLargeFileCapKib = 2 * kMemoryCapKib;
#else
constexpr std::uint64_t kLargeFileCapKib = kMemoryCapKib;
#endif

// One freehand element of `count` points, zigzagging across a few hundred units: 8,000,000
// points make a file of about 100 MB.
std::string freehand_drawing(std::size_t count) {
    // The points repeat every 1,500 (the period of i % 500, i % 10 and i * 7 % 300): one period
    // is formatted and copied, as a sanitizer build formats 100 MB of numbers slowly.
    constexpr std::size_t kPeriod = 1500;
    std::vector<std::size_t> ends;  // where each point of the period ends in `period`
    std::string period;
    for (std::size_t i = 0; i < kPeriod; ++i) {
        period += ",[" + std::to_string(i % 500) + '.' + std::to_string(i % 10) + ',' +
                  std::to_string((i * 7) % 300) + ']';
        ends.push_back(period.size());
    }
    std::string text = R"({"type":"excalidraw","version":2,"elements":[{"id":"pen","type":"freedraw","x":0,"y":0,)"
                       R"("width":500,"height":300,"points":[)";
    const std::size_t head = text.size();
    text.reserve(head + count / kPeriod * period.size() + period.size() + 8);
    for (std::size_t done = 0; done + kPeriod <= count; done += kPeriod) text += period;
    if (count % kPeriod) text.append(period, 0, ends[count % kPeriod - 1]);
    if (count) text.erase(head, 1);  // the first point's comma
    text += "]}]}";
    return text;
}

// 0: read and painted; 1: not read; 2: the stroke lost points.
int open_and_paint(const std::string& text, std::size_t points) {
    Result<DrawingRead> read = read_drawing(text);
    if (!read) return 1;
    if (read->drawing.elements.size() != 1 || read->drawing.elements[0].points.size() != points) return 2;
    Harness h{HarnessOptions{.screen_size = {1200, 800}}};
    const Theme theme = Theme::base_light();
    const FontFace face = default_ui_face();
    const KitContext kit{theme, face};
    DrawingView view = new_drawing_view(std::move(read->drawing), 11);
    const DrawingToolbarExtras extras;
    const ImRect canvas(0, 0, 1200, 800);
    // As the window's OpenGL renderer does: a draw list may pass 65,536 vertices.
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    for (int i = 0; i < 3; ++i) h.frame([&] { drawing_ui(view, canvas, kit, extras); });
    // Close enough that every point is its own pixel.
    zoom_drawing_about(view, canvas, {600, 400}, 8.0f);
    for (int i = 0; i < 2; ++i) h.frame([&] { drawing_ui(view, canvas, kit, extras); });
    return 0;
}

// Dashed and dotted lines that cross the view from 1e30 units away on either side.
std::string far_dashed_drawing() {
    std::string text = R"({"type":"excalidraw","elements":[)";
    const char* styles[] = {"dashed", "dotted"};
    for (int i = 0; i < 2; ++i) {
        text += std::string(i ? "," : "") + R"({"id":"l)" + std::to_string(i) + R"(","type":"line","x":0,"y":)" +
                std::to_string(i * 40) + R"(,"width":2e30,"height":2e30,"strokeStyle":")" + styles[i] +
                R"(","points":[[-1e30,-1e30],[1e30,1e30]]})";
    }
    return text + R"(,{"id":"box","type":"rectangle","x":0,"y":0,"width":100,"height":100,"strokeStyle":"dashed"}]})";
}

int open_and_paint_far(const std::string& text) {
    Result<DrawingRead> read = read_drawing(text);
    if (!read || read->drawing.elements.size() != 3) return 1;
    Harness h{HarnessOptions{.screen_size = {1200, 800}}};
    const Theme theme = Theme::base_light();
    const FontFace face = default_ui_face();
    const KitContext kit{theme, face};
    DrawingView view = new_drawing_view(std::move(read->drawing), 12);
    const DrawingToolbarExtras extras;
    const ImRect canvas(0, 0, 1200, 800);
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    h.frame([&] { drawing_ui(view, canvas, kit, extras); });
    // The box in view, the lines crossing it.
    view.zoom = 1.0f;
    view.pan = {500, 300};
    for (int i = 0; i < 2; ++i) h.frame([&] { drawing_ui(view, canvas, kit, extras); });
    return 0;
}

TEST(HostileDrawings, DashesFarFromTheOriginPaintOnlyWhatShows) {
    const std::string text = far_dashed_drawing();
    const ChildEnd end = run_bounded([&] { return open_and_paint_far(text); }, std::chrono::seconds(60));
    EXPECT_TRUE(end.finished);
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_LT(end.peak_kib, kMemoryCapKib);
}

TEST(HostileDrawings, AFreehandStrokeOfAnyLengthOpensAndPaints) {
    for (std::size_t points : {std::size_t{400'000}, std::size_t{1'000'000}, std::size_t{8'000'000}}) {
        const std::string text = freehand_drawing(points);
        const ChildEnd end = run_bounded([&] { return open_and_paint(text, points); }, std::chrono::seconds(120));
        EXPECT_TRUE(end.finished) << points;
        EXPECT_EQ(end.exit_code, 0) << points;
        EXPECT_LT(end.peak_kib, points > 1'000'000 ? kLargeFileCapKib : kMemoryCapKib) << points;
    }
}

}  // namespace
}  // namespace tavrik
