#pragma once
// Fenced blocks drawn as pictures. The registry keeps the renderers in order (the first that
// accepts a language draws it), the cache of finished drawings keyed by everything that
// changes them, and the exchange with the render thread "tavrik-diagrams", which calls the
// renderer and turns its SVG into pixels off the UI thread. The UI thread asks every frame;
// a cached drawing costs one key and one look-up, each distinct drawing is queued once, and
// work nobody asks for any more is dropped after a second.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "shared/channel.h"
#include "shared/wanted_keys.h"
#include "ui/kit/paint/icon_texture.h"
#include "ui/views/diagrams/diagram_renderer.h"

namespace tavrik {

inline constexpr std::uint64_t kDiagramCacheBudget = 100'663'296;  // 96 MiB of pixels
inline constexpr double kDiagramGrace = 2.0;
inline constexpr double kPendingForgetAfter = 1.0;
inline constexpr double kFailedForgetAfter = 60.0;
inline constexpr std::uint32_t kRegionSideLimit = 8192;
inline constexpr std::string_view kRendererAborted = "it couldn't be drawn";

struct DiagramRegion {
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;  // scaled points of the drawing
    std::uint32_t pixel_width = 1, pixel_height = 1;
};

struct DiagramJob {
    std::string source;
    std::uint32_t fit_width = 0;
    float width = 0.0f;
    std::shared_ptr<const DiagramRenderer> renderer;
    std::uint64_t key = 0;
    std::optional<DiagramRegion> region;
    float scale = 1.0f;
    float pixels_per_point = 1.0f;
    EditorColors colors;
};

struct DiagramDrawing {
    std::vector<RgbaPixels> frames;
    float width = 0.0f, height = 0.0f;  // points, as shown
    double period = 0.0;
    bool loops = false;
};

struct DiagramFailure {
    std::optional<std::string> message;
};

struct DiagramResult {
    std::uint64_t key = 0;
    std::variant<DiagramDrawing, DiagramFailure> outcome;
};

// The GUI texture of one frame of a drawing; dropping the handle frees the texture.
using DiagramFrame = std::shared_ptr<const IconTexture>;

struct DiagramEntry {
    enum class Kind : std::uint8_t { Pending, Ready, Failed };
    Kind kind = Kind::Pending;
    double last_used = 0.0;
    std::vector<DiagramFrame> frames;  // Ready
    float width = 0.0f, height = 0.0f;                       // Ready, points
    std::uint64_t bytes = 0;                                 // Ready
    double period = 0.0;
    bool loops = false;
    std::shared_ptr<const std::string> message;  // Failed, when the renderer said why
};

struct DiagramState {
    enum class Kind : std::uint8_t { Ready, Pending, Failed };
    Kind kind = Kind::Pending;
    std::shared_ptr<const IconTexture> texture;  // Ready; null headless
    bool animating = false;
    double frame_delay = 1.0 / 24.0;
    float width = 0.0f, height = 0.0f;           // Ready, points
    std::shared_ptr<const std::string> message;  // Failed
};

// The set of keys whose jobs are still wanted, shared with the render thread.
struct DiagramRegistry {
    DiagramRegistry();
    ~DiagramRegistry();
    DiagramRegistry(const DiagramRegistry&) = delete;
    DiagramRegistry& operator=(const DiagramRegistry&) = delete;

    Sender<DiagramResult> results_out;
    Receiver<DiagramResult> results_in;
    // Asks the window for a repaint after some seconds; safe from any thread.
    std::function<void(double)> repaint_after;
    std::shared_ptr<WantedKeys> wanted = std::make_shared<WantedKeys>();
    std::unordered_map<std::uint64_t, DiagramEntry> cache;
    std::optional<Sender<DiagramJob>> jobs_out;
    std::vector<std::shared_ptr<const DiagramRenderer>> renderers;
    std::uint64_t change_counter = 1;
    // The GUI clock and screen density of this frame, set by poll_diagram_results.
    double now = 0.0;
    float pixels_per_point = 1.0f;
};

// The built-in renderers: mermaid first, then those given (the typesetter, which sits above
// this area); an empty cache, no render thread, change_counter 1.
std::unique_ptr<DiagramRegistry> new_diagram_registry(
    std::function<void(double)> repaint_after, std::vector<std::shared_ptr<const DiagramRenderer>> built_ins = {});

// Takes every entry (a shared object that reports its name) with that name out of the list.
template <typename Entry>
void remove_entries_named(std::vector<std::shared_ptr<Entry>>& entries, std::string_view name) {
    std::erase_if(entries, [&](const std::shared_ptr<Entry>& entry) { return entry->name() == name; });
}

// Replaces a renderer of the same name in place, else appends it.
void register_diagram_renderer(DiagramRegistry& registry, std::shared_ptr<const DiagramRenderer> renderer);
// Removes every renderer of that name; drawings already cached stay.
void unregister_diagram_renderer(DiagramRegistry& registry, std::string_view name);
std::shared_ptr<const DiagramRenderer> renderer_for(const DiagramRegistry& registry, std::string_view language);
bool has_diagram_renderer(const DiagramRegistry& registry, std::string_view language);

// SipHash-1-3 under a zero key over the name, generation, source, colours, scale and density
// (hundredths), the fit flag and, when fitting, the width.
std::uint64_t diagram_cache_key(std::string_view renderer_name, std::uint64_t generation, std::string_view source,
                                const EditorColors& colors, std::uint32_t fit_flag, float scale,
                                float pixels_per_point, float width);
// A region's key over its drawing's density-free key, the rectangle and its pixel size.
std::uint64_t diagram_region_key(std::uint64_t base_key, const DiagramRegion& region);

DiagramState request_diagram(DiagramRegistry& registry, std::string_view language, std::string_view source,
                             const EditorColors& colors, std::uint32_t use_width, float scale, float width);
// The part of the drawing inside the rectangle (scaled points from its top left), drawn into
// exactly that many pixels (each side clamped to 1..8192).
DiagramState request_diagram_region(DiagramRegistry& registry, std::string_view language, std::string_view source,
                                    const EditorColors& colors, std::uint32_t use_width, DiagramRegion region,
                                    float scale, float width);

// Once a frame: takes finished drawings in as textures, forgets stale work and trims the cache.
void poll_diagram_results(DiagramRegistry& registry, double now, float pixels_per_point);
// Results as poll_diagram_results stores them; textures are made through `make_texture`.
void store_diagram_result(DiagramRegistry& registry, DiagramResult result);
void prune_diagram_cache(DiagramRegistry& registry);
void trim_diagram_cache(DiagramRegistry& registry);

void retry_failed_diagrams(DiagramRegistry& registry);

// The frame of an n-frame drawing to show after `played` seconds of play: with motion off, the
// first of one that loops and the last of one that ends.
enum class MotionMode : std::uint8_t;
std::size_t diagram_frame_at(std::size_t n, double period, bool loops, MotionMode mode, double played);

// Drawn on the calling thread at width 720, for export.
struct NoDiagramRenderer {};
using SyncDrawing = std::variant<std::string, Error, NoDiagramRenderer>;
SyncDrawing render_with_renderers(const DiagramRegistry& registry, std::string_view language, std::string_view source,
                                  const EditorColors& colors, float scale);

// Set on a thread while a renderer or an SVG drawing runs on it; the crash hook then only
// logs a fault.
bool drawing_flag();
class DrawingScope {
public:
    DrawingScope();
    ~DrawingScope();
    DrawingScope(const DrawingScope&) = delete;
    DrawingScope& operator=(const DrawingScope&) = delete;

private:
    bool was_;
};

void queue_diagram_job(DiagramRegistry& registry, DiagramJob job);

}  // namespace tavrik
