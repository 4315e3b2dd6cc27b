#pragma once
// The lightbox: one picture or drawn block large over the whole window, with the note's other
// pictures or diagrams a key press away. It decodes nothing itself: every frame it asks the
// picture store or the diagram registry again and shows what is ready, "Loading…" while
// nothing is, or the failure text.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/theme/theme.h"

namespace tavrik {

struct DiagramRegistry;
struct FontFace;
struct ImageStore;

// A drawn block as the note drew it.
struct LightboxDiagram {
    std::uint32_t use_width = 0;
    float width = 0.0f;
    float scale = 1.0f;
    std::shared_ptr<const std::string> language;
    std::shared_ptr<const std::string> source;
};

class IconTexture;

// The visible part of a drawing in its own points, and its size in pixels.
struct SharpView {
    ImVec4 view{0, 0, 0, 0};  // left, top, right, bottom
    std::uint32_t pixel_width = 0, pixel_height = 0;
    friend bool operator==(const SharpView& a, const SharpView& b) {
        return a.view.x == b.view.x && a.view.y == b.view.y && a.view.z == b.view.z && a.view.w == b.view.w &&
               a.pixel_width == b.pixel_width && a.pixel_height == b.pixel_height;
    }
};

// A zoomed diagram redrawn sharp once the view has been still for a moment.
struct LightboxSharp {
    std::optional<SharpView> seen;
    double seen_at = 0.0;
    std::optional<SharpView> asked;
    std::optional<SharpView> shown;
};

struct Lightbox {
    std::vector<std::string> pictures;  // sources as written in the note
    std::vector<LightboxDiagram> diagrams;
    std::optional<std::filesystem::path> base;        // the folder relative sources are read from
    std::optional<std::filesystem::path> vault_root;
    std::optional<float> zoom;  // none: fitted
    std::size_t index = 0;
    ImVec2 pan{0, 0};  // of the item's centre from the window's, in points
    LightboxSharp sharp;
};

inline constexpr double kSharpDelay = 0.15;

// The sharp picture of the visible part of a diagram, and the part of the drawing it covers.
struct SharpRegion {
    std::shared_ptr<const IconTexture> texture;  // null headless
    ImVec4 view{0, 0, 0, 0};
};
// Asks the registry for the visible part of the item (its rectangle on screen at `zoom`) at the
// screen's pixels once the view has stayed the same for 0.15 s, and keeps showing the last
// sharp part meanwhile; `repaint_after` is asked to come back when time has to pass.
std::optional<SharpRegion> lightbox_sharp_region(Lightbox& box, DiagramRegistry& diagrams, const LightboxDiagram& d,
                                                 const EditorColors& colors, ImRect item, ImRect window, float zoom,
                                                 double now, float pixels_per_point,
                                                 const std::function<void(double)>& repaint_after);

inline constexpr float kLightboxSideMargin = 56.0f;
inline constexpr float kLightboxTopMargin = 64.0f;
inline constexpr float kLightboxZoomMin = 0.05f;
inline constexpr float kLightboxZoomMax = 12.0f;
inline constexpr std::string_view kLightboxLoading = "Loading\u2026";
inline constexpr std::string_view kDiagramCouldntBeDrawn = "This diagram couldn't be drawn";

// The number of items the arrows step through: the diagrams, or the pictures without any.
std::size_t lightbox_count(const Lightbox& box);
// One step back and/or forward (back first), wrapping; the zoom and pan reset. Nothing with
// fewer than two items.
void step_lightbox(Lightbox& box, bool back, bool forward);
// The zoom that fits the item in the window less its margins: never enlarged for a picture,
// at most 2× for a diagram.
float lightbox_fit_zoom(ImVec2 item, ImVec2 window, bool diagram);
// The wheel or pinch: the zoom times the factor within 5%..1200%, keeping the point under the
// pointer (its offset from the window centre) in place.
void zoom_lightbox(Lightbox& box, float fit, float factor, std::optional<ImVec2> pointer);
// A double click: 200% from a fit of 100%, else 100%; a second one from that zoom goes back
// to fitting.
void double_click_lightbox(Lightbox& box, float fit);
// A picture's title: its source after the last "/"; a diagram's: its language with a capital,
// or "Diagram".
std::string lightbox_picture_title(std::string_view source);
std::string lightbox_diagram_title(std::string_view language);
// The title, then with more than one item three spaces, "position / count".
std::string lightbox_caption(std::string_view title, std::size_t index, std::size_t count);

// Once a frame while open; false when it is to close.
// Escape, left arrow and right arrow pressed this frame without modifiers, consumed.
struct LightboxKeys {
    bool escape = false, back = false, forward = false;
};
LightboxKeys lightbox_keys();

// What is shown now: a texture and its size in points, "Loading…", or a failure text.
struct LightboxItem {
    enum class Kind : std::uint8_t { Ready, Loading, Failed };
    Kind kind = Kind::Loading;
    std::shared_ptr<const IconTexture> texture;
    ImVec2 size{0, 0};
    std::string message;
    bool animating = false;
    double wait = 0.0;  // seconds to the next frame while animating
};
// Draws the lightbox over the whole window; false once the close button or the backdrop was
// clicked.
bool lightbox_view(Lightbox& box, DiagramRegistry& diagrams, const LightboxItem& item, std::string_view title,
                   const Theme& theme, const FontFace& face);

bool show_lightbox(Lightbox& box, ImageStore& store, DiagramRegistry& diagrams, const Theme& theme,
                   const FontFace& face);

}  // namespace tavrik
