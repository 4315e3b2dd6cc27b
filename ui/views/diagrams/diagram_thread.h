#pragma once
// The render thread "tavrik-diagrams": one job at a time, in the order sent. It skips jobs
// nobody wants any more, calls the renderer (or reuses the SVG it kept when only the density
// or the region changed), and draws the SVG into pixels sharp on screen.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/views/diagrams/diagram_registry.h"

namespace tavrik {

inline constexpr std::size_t kLargestDiagramSvg = 8'388'608;
inline constexpr std::uint32_t kLargestDiagramSide = 2048;
inline constexpr float kSmallestRegionExtent = 0.001f;
inline constexpr unsigned kDiagramFrameCap = 96;
inline constexpr double kDiagramFramesPerSecond = 24.0;
inline constexpr std::uint64_t kAnimationPixelBudget = 25'165'824;  // 24 MiB of RGBA

// The last SVG a renderer gave, by its density-free key.
struct KeptDrawing {
    std::optional<std::string> svg;
    std::uint64_t key = 0;
    std::uint64_t renders = 0;  // how often a renderer was called
};

// The pixel size of a drawing of w × h points at scale × density, its longer side at most 2048.
struct DiagramPixels {
    std::uint32_t width = 1, height = 1;
    double factor = 1.0;
};
DiagramPixels diagram_pixels(double w, double h, float scale, float pixels_per_point);

// Which of an animation's n frames are drawn: as many as fit the pixel budget (at least 2),
// spread evenly from frame 0; one that ends shows its last frame last.
std::vector<std::size_t> diagram_frame_choice(std::uint32_t pixel_width, std::uint32_t pixel_height, std::size_t n,
                                              bool loops);

// One job's whole work, on the calling thread.
DiagramResult draw_diagram_job(const DiagramJob& job, KeptDrawing& kept);

// The thread's body: jobs until the job channel closes or results can't be sent.
void diagram_render_thread(Receiver<DiagramJob> jobs, Sender<DiagramResult> results, std::shared_ptr<WantedKeys> wanted,
                           std::function<void(double)> repaint_after);

// Starts the thread on the registry's first job; the thread ends when the job sender goes.
void start_diagram_thread(DiagramRegistry& registry);

}  // namespace tavrik
