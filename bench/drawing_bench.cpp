// Drawings of many elements: reading and writing the Excalidraw file and the undo point every
// change takes at 10,000 elements; the hand-drawn shapes of 2,000 hachured ones; one editor
// frame over 2,000 cached ones (the goal is 2 ms of CPU); the SVG of 2,000; a frame of a pan
// over the window benchmark's 10,000 rectangles.
#include <benchmark/benchmark.h>

#include <string>

#include "core/excalidraw/drawing_file.h"
#include "core/excalidraw/drawing_shapes.h"
#include "core/excalidraw/drawing_svg.h"
#include "core/excalidraw/element_edits.h"
#include "editor/drawing/drawing_ui.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/theme/theme.h"

namespace {
namespace drawing_bench {

using namespace tavrik;

Drawing many_elements(int count) {
    Drawing d;
    static const ElementKind kinds[] = {ElementKind::rectangle, ElementKind::ellipse, ElementKind::diamond,
                                        ElementKind::arrow, ElementKind::text};
    for (int i = 0; i < count; ++i) {
        const ElementKind kind = kinds[i % 5];
        DrawingElement e = new_element(kind, static_cast<float>(i % 100) * 150, static_cast<float>(i / 100) * 120, 120, 80);
        e.backgroundColor = "#a5d8ff";
        e.fillStyle = "hachure";
        if (kind == ElementKind::arrow) e.points = {{0, 0}, {120, 80}};
        if (kind == ElementKind::text) e.text = "Element " + std::to_string(i);
        e.extra["customData"] = JsonObject{{"n", i}};
        d.elements.push_back(std::move(e));
    }
    return d;
}

void BM_ReadDrawing10000Elements(benchmark::State& state) {
    const std::string text = write_drawing(many_elements(10000));
    for (auto _ : state) benchmark::DoNotOptimize(read_drawing(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadDrawing10000Elements)->Unit(benchmark::kMillisecond);

void BM_WriteDrawing10000Elements(benchmark::State& state) {
    const Drawing d = many_elements(10000);
    for (auto _ : state) benchmark::DoNotOptimize(write_drawing(d));
}
BENCHMARK(BM_WriteDrawing10000Elements)->Unit(benchmark::kMillisecond);

void BM_UndoPoint10000Elements(benchmark::State& state) {
    DrawingView view = new_drawing_view(many_elements(10000), 1);
    for (auto _ : state) {
        drawing_undo_point(view);
        if (view.undo.size() >= kDrawingUndoSteps) view.undo.clear();
    }
}
BENCHMARK(BM_UndoPoint10000Elements)->Unit(benchmark::kMillisecond);

void BM_Shapes2000Hachured(benchmark::State& state) {
    const Drawing d = many_elements(2000);
    for (auto _ : state) {
        std::vector<DrawingShape> shapes;
        for (const DrawingElement& e : d.elements) element_shapes(e, shapes);
        benchmark::DoNotOptimize(shapes);
    }
}
BENCHMARK(BM_Shapes2000Hachured)->Unit(benchmark::kMillisecond);

void BM_Svg2000Elements(benchmark::State& state) {
    const Drawing d = many_elements(2000);
    for (auto _ : state) benchmark::DoNotOptimize(drawing_to_svg(d, false, 16));
}
BENCHMARK(BM_Svg2000Elements)->Unit(benchmark::kMillisecond);

// One frame of the editor over a cache already built: only the mapping and painting.
void BM_DrawingFrame2000Cached(benchmark::State& state) {
    Harness harness{HarnessOptions{ImVec2(1400, 900)}};
    const Theme theme = Theme::base_light();
    const FontFace face = default_ui_face();
    const KitContext kit{theme, face};
    DrawingView view = new_drawing_view(many_elements(2000), 7);
    const DrawingToolbarExtras extras;
    const ImRect canvas(0, 0, 1400, 900);
    // The window's OpenGL renderer draws lists past 65,536 vertices through vertex offsets.
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    const auto frame = [&] { drawing_ui(view, canvas, kit, extras); };
    harness.frame(frame);
    for (auto _ : state) harness.frame(frame);
}
BENCHMARK(BM_DrawingFrame2000Cached)->Unit(benchmark::kMillisecond);

// 10,000 elements fitted into view: the first frame (which builds the shapes) and the frames
// after it.
void BM_DrawingFrame10000InView(benchmark::State& state) {
    Harness harness{HarnessOptions{ImVec2(1400, 900)}};
    const Theme theme = Theme::base_light();
    const FontFace face = default_ui_face();
    const KitContext kit{theme, face};
    const Drawing drawing = many_elements(10000);
    const DrawingToolbarExtras extras;
    const ImRect canvas(0, 0, 1400, 900);
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    const bool first = state.range(0) == 0;
    DrawingView view = new_drawing_view(drawing, 7);
    const auto frame = [&] { drawing_ui(view, canvas, kit, extras); };
    if (!first) harness.frame(frame);
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            view = new_drawing_view(drawing, 7);
            state.ResumeTiming();
        }
        harness.frame(frame);
    }
}
BENCHMARK(BM_DrawingFrame10000InView)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The window benchmark's drawing (10,000 small plain rectangles, as bench/window_frames.py
// writes it) fitted into its canvas and panned a few pixels a frame: the update of each frame
// of a pan, and the vertices it sends to the renderer (`vertices`), which the software
// renderer's raster threads then fill.
void BM_DrawingPan10000Rectangles(benchmark::State& state) {
    Harness harness{HarnessOptions{ImVec2(1180, 760)}};
    const Theme theme = Theme::base_light();
    const FontFace face = default_ui_face();
    const KitContext kit{theme, face};
    Drawing drawing;
    for (int i = 0; i < 10000; ++i) {
        DrawingElement e = new_element(ElementKind::rectangle, static_cast<float>(i % 100) * 12,
                                       static_cast<float>(i / 100) * 8, 10, 6);
        e.seed = static_cast<std::uint32_t>(i + 1);
        e.strokeWidth = 1;
        e.roughness = 0;
        drawing.elements.push_back(std::move(e));
    }
    const DrawingToolbarExtras extras;
    const ImRect canvas(0, 40, 1180, 760);
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    DrawingView view = new_drawing_view(std::move(drawing), 7);
    const auto frame = [&] { drawing_ui(view, canvas, kit, extras); };
    harness.frame(frame);
    harness.frame(frame);
    int step = 0;
    double vertices = 0;
    for (auto _ : state) {
        view.pan.y += (step++ / 40) % 2 ? 3.0f : -3.0f;
        harness.frame(frame);
        state.PauseTiming();
        int sent = 0;
        for (const ImDrawList* list : ImGui::GetDrawData()->CmdLists) sent += list->VtxBuffer.Size;
        vertices += sent;
        state.ResumeTiming();
    }
    state.counters["vertices"] = vertices / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_DrawingPan10000Rectangles)->Unit(benchmark::kMillisecond);

}  // namespace drawing_bench
}  // namespace
