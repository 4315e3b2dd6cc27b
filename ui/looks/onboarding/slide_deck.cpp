#include "ui/looks/onboarding/slide_deck.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "ui/kit/paint/layers.h"
#include "ui/kit/text_pieces/scaled_layer.h"
#include "ui/kit/widgets/overlays.h"

namespace tavrik {
namespace {

constexpr float deck_margin = 48.0f;  // kept around the design, 24 per side
constexpr float backdrop_strength = 0.92f;

bool pressed(const GuiContext& g, Key key) {
    for (const InputEvent& e : g.events())
        if (e.is_key_press(key) && e.modifiers.none()) return true;
    return false;
}

}  // namespace

WizardKeys wizard_keys(const GuiContext& g, bool keyboard_free) {
    WizardKeys keys;
    if (keyboard_free) {
        keys.next = pressed(g, Key::ArrowRight) || pressed(g, Key::Enter);
        keys.back = pressed(g, Key::ArrowLeft);
        keys.pause = pressed(g, Key::Space);
    }
    keys.close = pressed(g, Key::Escape);
    return keys;
}

float deck_zoom(float w, float h) {
    const float comfortable =
        std::clamp(std::min(0.6f * w / slide_design_width, 0.6f * h / slide_design_height), 1.0f, 1.5f);
    const float fits = std::min({comfortable, (w - deck_margin) / slide_design_width,
                                 (h - deck_margin) / slide_design_height});
    const float zoom = std::max(fits, 0.6f);
    return std::round(zoom * 20.0f) / 20.0f;
}

void centred_overlay(GuiContext& g, std::string_view name, float w, float h, const Theme& theme,
                     LayerTransform transform, const std::function<void(const ImRect&)>& contents, float top) {
    modal_backdrop(std::string(name) + "-backdrop", theme, Layer::Foreground, backdrop_strength, top);
    const ImVec2 screen = g.screen_size();
    const std::string window = "##" + std::string(name);
    top = std::clamp(top, 0.0f, screen.y);
    ImGui::SetNextWindowPos(ImVec2(0, top));
    ImGui::SetNextWindowSize(ImVec2(screen.x, screen.y - top));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    ImGui::Begin(window.c_str(), nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoScrollbar |
                     ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());

    // The overlay's window and the tooltip layer above it (popups its widgets open) are drawn
    // at design size, recorded, and painted again scaled, texts laid out at the scaled size.
    ImDrawList* own = ImGui::GetWindowDrawList();
    ImDrawList* drawn = layer_painter(Layer::Tooltip);
    const Id layer = make_id(window);
    const PaintLayer own_source{layer, Layer::Middle};
    const PaintLayer drawn_source{layer, Layer::Tooltip};
    const PaintLayer own_shown{id_with(layer, "scaled"), Layer::Middle};
    const PaintLayer drawn_shown{id_with(layer, "scaled"), Layer::Tooltip};

    const ImRect area(ImVec2((screen.x - w) / 2.0f, (screen.y - h) / 2.0f),
                      ImVec2((screen.x + w) / 2.0f, (screen.y + h) / 2.0f));
    // Widgets lay themselves out at design size; the pointer is carried to match. A pointer
    // outside the drawn card (the window's title bar among others) is over none of them.
    ImGuiIO& io = ImGui::GetIO();
    const ImVec2 pointer = io.MousePos;
    const bool pointer_valid = ImGui::IsMousePosValid(&pointer);
    if (pointer_valid) {
        const ImVec2 carried = (pointer - transform.translation) / transform.scale;
        ImRect reach = area;
        reach.Expand(32.0f);
        io.MousePos = reach.Contains(carried) && pointer.y >= top ? carried : ImVec2(-FLT_MAX, -FLT_MAX);
    }
    ImGui::SetCursorScreenPos(area.Min);
    {
        const LayerRecording own_recording(own_source, own);
        const LayerRecording drawn_recording(drawn_source, drawn);
        // Paint beyond the window is kept: scaled down, it comes into view.
        own->PushClipRect(ImVec2(-8192.0f, -8192.0f), ImVec2(8192.0f, 8192.0f), false);
        drawn->PushClipRect(ImVec2(-8192.0f, -8192.0f), ImVec2(8192.0f, 8192.0f), false);
        if (contents) contents(area);
        drawn->PopClipRect();
        own->PopClipRect();
    }
    if (pointer_valid) io.MousePos = pointer;
    paint_layer_scaled(own_source, own_shown, transform);
    paint_layer_scaled(drawn_source, drawn_shown, transform);
    paint_layer(own_shown, own);
    paint_layer(drawn_shown, drawn);
    ImGui::End();
    ImGui::PopStyleVar(3);
}

std::uint8_t play_slide_deck(SlideDeckState& state, GuiContext& g, const SlideDeckSpec& spec,
                             const Theme& theme, double now, const SlideContents& contents) {
    const std::size_t last = spec.count == 0 ? 0 : spec.count - 1;
    std::uint8_t result = deck_open;

    const bool keyboard_free = !g.focused().has_value();
    const WizardKeys keys = wizard_keys(g, keyboard_free);

    const ImVec2 area = g.screen_size();
    const float zoom = deck_zoom(area.x, area.y);
    const LayerTransform transform{ImVec2(area.x / 2.0f, area.y / 2.0f) * (1.0f - zoom), zoom};

    const bool active = g.window_focused();
    if (active && !spec.hold && !state.paused)
        state.elapsed += std::clamp(now - state.last_time, 0.0, slide_clock_step);
    state.last_time = now;

    const bool armed = spec.autoplay && spec.advance && !spec.hold && state.index < last;

    SlideFrame frame{.state = state,
                     .spec = spec,
                     .theme = theme,
                     .card = {},
                     .next = keys.next,
                     .previous = keys.back,
                     .armed = armed ? std::optional<double>(spec.duration) : std::nullopt,
                     .window_active = active,
                     .last = last};
    centred_overlay(
        g, spec.name, slide_design_width, slide_design_height, theme, transform,
        [&](const ImRect& card) {
            frame.card = card;
            if (contents) contents(frame);
        },
        spec.top);
    result = frame.result;

    if (armed && (frame.toggle_pause || keys.pause)) state.paused = !state.paused;

    std::optional<std::size_t> target = frame.target;
    if (!target && armed && result == deck_open && !state.paused && state.elapsed >= spec.duration)
        target = static_cast<std::size_t>(state.index) + 1;

    if (keys.close) result = deck_closed;

    if (target && *target <= last && *target != state.index) {
        state.index = *target;
        state.elapsed = 0.0;
        state.paused = false;
    }
    return result;
}

}  // namespace tavrik
