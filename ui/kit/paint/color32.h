#pragma once
// Colours as the kit stores them: 8-bit channels with premultiplied alpha. ImGui blends
// straight alpha, so colours are converted once, when they are handed to a draw list.

#include <cstdint>

#include <imgui.h>

#include "shared/color.h"

namespace tavrik {

struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    friend bool operator==(const Color32&, const Color32&) = default;

    static constexpr Color32 transparent() { return {0, 0, 0, 0}; }
    static constexpr Color32 rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r, g, b, 255}; }
    // From straight (unmultiplied) channels.
    static Color32 from_straight(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
    static Color32 from_color(Color straight) { return from_straight(straight.r, straight.g, straight.b, straight.a); }
    // Stands for "the painter's colour": replaced when a galley is painted.
    static constexpr Color32 placeholder() { return {64, 254, 0, 128}; }

    // Every stored channel times f, rounded half up and limited to 255.
    Color32 scaled(float f) const;
    // Fully opaque: un-premultiplied in linear light; alpha 0 keeps its channels.
    Color32 opaque() const;
    // Channel by channel toward `to`, truncated.
    Color32 mix(Color32 to, float t) const;

    Color to_straight() const;
    // Straight-alpha ImU32 for ImGui draw lists.
    ImU32 to_imgui() const;
};

}  // namespace tavrik
