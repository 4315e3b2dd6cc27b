#pragma once
// A deck of slides shown over the window: each slide is designed at 640 × 460 and scaled to the
// window, its clock runs while the window is in front, it moves on by itself after its time,
// Space pauses and resumes, Escape closes. The caller keeps the state and supplies the slides.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/gui/gui_context.h"
#include "ui/kit/paint/shapes.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {

inline constexpr float slide_design_width = 640.0f;
inline constexpr float slide_design_height = 460.0f;
// The largest step of a slide's clock in one frame, so a stalled window never skips slides.
inline constexpr double slide_clock_step = 0.1;

// Kept by the caller from frame to frame.
struct SlideDeckState {
    std::uint64_t index = 0;
    double elapsed = 0.0;    // seconds shown on the current slide
    double last_time = 0.0;  // the frame time seen last
    bool paused = false;
};

// Built by the caller every frame.
struct SlideDeckSpec {
    bool autoplay = false;  // the current slide moves on by itself
    double duration = 0.0;  // seconds the current slide stays before moving on
    std::string name;       // keys the deck's layer and memory
    std::size_t count = 0;
    bool advance = true;  // moving on by itself is allowed at all
    bool hold = false;    // the clock stands still
    float top = 0.0f;     // kept free above the deck: the window's own title bar
};

enum : std::uint8_t { deck_open = 0, deck_done = 1, deck_closed = 2 };

// This frame's page keys, as every deck (the welcome tour, the plugin wizard) reads them.
struct WizardKeys {
    bool next = false;
    bool back = false;
    bool close = false;
    bool pause = false;
    friend bool operator==(const WizardKeys&, const WizardKeys&) = default;
};
// Right arrow (else Enter) next, Left back, Escape close, Space pause; only Escape while a widget
// holds the keyboard.
WizardKeys wizard_keys(const GuiContext& g, bool keyboard_free);

// The zoom of a slide in a content area of w × h points: a comfortable 0.6 of the window, kept
// within 1 and 1.5, no larger than leaves a 24-point margin, at least 0.6, in steps of 0.05.
float deck_zoom(float w, float h);

// What one frame hands the slide contents, and what they answer.
struct SlideFrame {
    const SlideDeckState& state;
    const SlideDeckSpec& spec;
    const Theme& theme;
    ImRect card;  // the slide, at design size
    bool next = false;
    bool previous = false;
    std::optional<double> armed;  // the automatic advance's time while it is armed
    bool window_active = false;
    std::size_t last = 0;
    // Answers.
    std::optional<std::size_t> target = std::nullopt;
    bool toggle_pause = false;
    std::uint8_t result = deck_open;
};
using SlideContents = std::function<void(SlideFrame&)>;

// Draws a backdrop layer "<name>-backdrop" over the window, then a w × h area centred in it on
// the layer `name`, and runs `contents` there with the area's rectangle. The layer is drawn with
// `transform`; the pointer is carried into the layer's own coordinates while contents run.
void centred_overlay(GuiContext& g, std::string_view name, float w, float h, const Theme& theme,
                     LayerTransform transform, const std::function<void(const ImRect&)>& contents, float top = 0.0f);

// One frame of the deck; returns deck_open, deck_closed on Escape, or what the contents set.
std::uint8_t play_slide_deck(SlideDeckState& state, GuiContext& g, const SlideDeckSpec& spec,
                             const Theme& theme, double now, const SlideContents& contents);

}  // namespace tavrik
