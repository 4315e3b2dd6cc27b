#pragma once
// Small drawing pieces of the welcome tour and the hello screen: a line of formatted sample
// text, fading card labels, a sample drawing's text elements and colours, and the hello
// screen's gradient.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "core/excalidraw/drawing.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/color32.h"
#include "ui/kit/text/galley.h"

namespace tavrik {

enum class SampleStyle : std::uint8_t { Plain = 0, Bold = 1, Link = 2, Code = 3 };

struct SampleRun {
    std::string text;
    SampleStyle style = SampleStyle::Plain;
};

struct SampleLook {
    Color32 plain;
    Color32 bold;
    Color32 link;
    Color32 code_background;
};

// Draws the runs left to right from `at`; returns where the line ends.
float sample_text_line(const KitContext& kit, ImDrawList* painter, ImVec2 at,
                       const SampleLook& look, std::span<const SampleRun> runs);
// A board card's title, centred in the card, its opacity times min(alpha, 1); nothing at 0.
void fade_label(const KitContext& kit, ImDrawList* painter, std::string_view text, float alpha,
                const ImRect& card);

// An element of the tour's sample drawing: a new element of the kind at (x, y) whose id is
// "welcome-{x}-{y}", whose seed is 31 × x + 7 × y and whose text is the given one.
DrawingElement sample_drawing_text(std::string_view kind, float x, float y, std::string_view text);

// The colour a sample drawing element is painted in: on a dark look first the drawing's dark
// colour; a "#" colour made opaque, else grey.
Color32 drawing_colour(bool dark, std::string_view colour);

// The hello screen's horizontal gradient from B at `start` to A at `end`, times `strength`.
Color32 gradient_colour(float start, float end, Color32 a, Color32 b, float strength,
                        float position);

// A plugin's card inside a hover card: the look the hover card gives it, and the plugin view
// that draws the card itself at the width it is handed.
struct PluginCardLook {
    std::optional<Color32> colour;
    float margin = 14.0f;
};
using PluginCardView = std::function<void(const KitContext& kit, float width)>;
// Draws nothing without a view.
void plugin_card_body(const KitContext& kit, const PluginCardLook& look,
                      const PluginCardView& card);

}  // namespace tavrik
