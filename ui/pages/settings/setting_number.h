#pragma once
// Numbers of the settings, session and workspace files: 32-bit floats written as the shortest
// decimal that reads back to the same value, without exponent (16, 0.25); never the locale.

#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

std::string setting_number_text(float value);
// The whole text as a float ("+" allowed, "inf" and "nan" too); none for anything else.
// Too large reads as infinity, too small as zero.
std::optional<float> read_setting_number(std::string_view text);
// read_setting_number of a finite value, clamped to [low, high]; none for "nan", "inf" and
// anything not a number. Every number a settings, session or workspace file gives passes here
// or through a range check of its own.
std::optional<float> read_finite_setting_number(std::string_view text, float low, float high);
// No screen is wider or taller: larger window sizes and positions in a file are cut to it.
inline constexpr float kLargestWindowSide = 16384.0f;
// An unsigned decimal with an optional "+"; none for anything else.
std::optional<std::size_t> read_setting_index(std::string_view text);

}  // namespace tavrik
