#pragma once
// A layout job: a text with styled sections and wrapping rules, the input of `layout`.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/fonts/font_registry.h"
#include "ui/kit/paint/color32.h"

namespace tavrik {

struct TextStroke {
    float width = 0.0f;
    Color32 color{};
    bool visible() const { return width > 0.0f && color.a > 0; }
    friend bool operator==(const TextStroke&, const TextStroke&) = default;
};

struct TextFormat {
    std::string family = std::string(family_proportional);
    float size = 14.0f;              // points
    float weight = 0.0f;             // `wght` axis value; 0: not set
    float opsz = 0.0f;               // `opsz` axis value; 0: not set
    Color32 color = Color32::placeholder();
    Color32 background = Color32::transparent();
    TextStroke underline{};
    TextStroke strikethrough{};
    float letter_spacing = 0.0f;
    std::optional<float> line_height{};  // points; none: the font's own
    bool slanted = false;

    friend bool operator==(const TextFormat&, const TextFormat&) = default;
};

struct LayoutSection {
    std::size_t byte_start = 0;
    std::size_t byte_end = 0;
    float leading_space = 0.0f;
    TextFormat format;
    friend bool operator==(const LayoutSection&, const LayoutSection&) = default;
};

inline constexpr std::size_t unlimited_rows = std::numeric_limits<std::size_t>::max();

struct TextWrapping {
    float max_width = std::numeric_limits<float>::infinity();
    std::size_t max_rows = unlimited_rows;
    // Break between any two characters instead of at word boundaries.
    bool break_anywhere = false;
    // Shown at the end of the last row when text was cut by max_rows; none: cut silently.
    std::optional<std::string> overflow_character = std::string("\u2026");
    friend bool operator==(const TextWrapping&, const TextWrapping&) = default;
};

enum class TextAlign : std::uint8_t { Left, Center, Right };

struct LayoutJob {
    std::string text;
    std::vector<LayoutSection> sections;
    TextWrapping wrap;
    TextAlign halign = TextAlign::Left;
    // Gui scale the job is laid out for (pixels per point).
    float pixels_per_point = 1.0f;

    void append(std::string_view piece, float leading_space, TextFormat format);
    static LayoutJob simple(std::string_view text, TextFormat format, float wrap_width);
    static LayoutJob single_row(std::string_view text, TextFormat format, float max_width);

    std::uint64_t hash() const;
    friend bool operator==(const LayoutJob&, const LayoutJob&) = default;
};

}  // namespace tavrik
