#include "ui/kit/paint/color32.h"

#include <algorithm>
#include <cmath>

namespace tavrik {
namespace {

float linear_from_srgb(float v) {
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

float srgb_from_linear(float v) {
    return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

std::uint8_t byte_of(float v) {
    return static_cast<std::uint8_t>(std::clamp(std::floor(v + 0.5f), 0.0f, 255.0f));
}

}  // namespace

Color32 Color32::from_straight(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    if (a == 255) return {r, g, b, a};
    auto pm = [a](std::uint8_t c) { return static_cast<std::uint8_t>((c * a + 127) / 255); };
    return {pm(r), pm(g), pm(b), a};
}

Color32 Color32::scaled(float f) const {
    auto s = [f](std::uint8_t c) { return byte_of(static_cast<float>(c) * f); };
    return {s(r), s(g), s(b), s(a)};
}

Color32 Color32::opaque() const {
    if (a == 0) return {r, g, b, 255};
    float alpha = a / 255.0f;
    auto un = [alpha](std::uint8_t c) {
        float lin = linear_from_srgb(c / 255.0f) / alpha;
        return byte_of(srgb_from_linear(std::clamp(lin, 0.0f, 1.0f)) * 255.0f);
    };
    return {un(r), un(g), un(b), 255};
}

Color32 Color32::mix(Color32 to, float t) const {
    auto m = [t](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(std::clamp(x + (y - x) * t, 0.0f, 255.0f));
    };
    return {m(r, to.r), m(g, to.g), m(b, to.b), m(a, to.a)};
}

Color Color32::to_straight() const {
    if (a == 0) return {0, 0, 0, 0};
    if (a == 255) return {r, g, b, 255};
    auto un = [this](std::uint8_t c) {
        return static_cast<std::uint8_t>(std::min(255, (c * 255 + a / 2) / a));
    };
    return {un(r), un(g), un(b), a};
}

ImU32 Color32::to_imgui() const {
    Color s = to_straight();
    return IM_COL32(s.r, s.g, s.b, s.a);
}

}  // namespace tavrik
