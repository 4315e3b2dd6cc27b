// Drawings anyone could hand over, made at test time and opened in a forked child under a
// deadline and a memory cap: the child reads the file and paints a few frames of the editor.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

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

// One freehand element of `count` points, zigzagging across a few hundred units.
std::string freehand_drawing(std::size_t count) {
    std::string text = R"({"type":"excalidraw","version":2,"elements":[{"id":"pen","type":"freedraw","x":0,"y":0,)"
                       R"("width":500,"height":300,"points":[)";
    text.reserve(text.size() + count * 16);
    for (std::size_t i = 0; i < count; ++i) {
        if (i) text += ',';
        text += '[' + std::to_string(i % 500) + '.' + std::to_string(i % 10) + ',' + std::to_string((i * 7) % 300) + ']';
    }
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

TEST(HostileDrawings, AFreehandStrokeOfAnyLengthOpensAndPaints) {
    for (std::size_t points : {std::size_t{400'000}, std::size_t{1'000'000}}) {
        const std::string text = freehand_drawing(points);
        const ChildEnd end = run_bounded([&] { return open_and_paint(text, points); }, std::chrono::seconds(120));
        EXPECT_TRUE(end.finished) << points;
        EXPECT_EQ(end.exit_code, 0) << points;
        EXPECT_LT(end.peak_kib, kMemoryCapKib) << points;
    }
}

}  // namespace
}  // namespace tavrik
