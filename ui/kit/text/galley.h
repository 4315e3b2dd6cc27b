#pragma once
// A laid-out text: rows of glyphs with their character indices, ready to paint, hit-test and
// place carets on. Character indices count code points of the job's text; caret positions are
// grapheme boundaries (a base character with its combining marks, and CR LF, are one unit).

#include <cstdint>
#include <memory>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "shared/units.h"
#include "ui/kit/text/layout_job.h"

namespace tavrik {

struct Glyph {
    char32_t codepoint = 0;
    CharIdx char_index{0};     // the ellipsis carries the index of the first character cut
    std::uint32_t section = 0;
    float x = 0.0f;            // left edge, relative to the row's left
    float advance = 0.0f;
    // Quad relative to the row origin (row left, row top), and atlas coordinates.
    ImVec2 quad_min, quad_max, uv_min, uv_max;
    bool visible = false;
    bool slanted = false;
    bool coloured = false;     // drawn in its own colours (colour emoji)
    float baseline = 0.0f;     // relative to the row top
};

struct GalleyRow {
    ImRect rect;               // relative to the galley origin
    float baseline = 0.0f;     // from rect top
    std::uint32_t glyph_begin = 0;
    std::uint32_t glyph_end = 0;
    CharIdx char_begin{0};
    CharIdx char_end{0};       // one past the row's last character (its line break included)
    bool ends_with_newline = false;
};

struct Galley {
    std::shared_ptr<const LayoutJob> job;
    std::vector<GalleyRow> rows;
    std::vector<Glyph> glyphs;
    ImRect rect;               // from (0, 0); width of the widest row
    std::size_t char_count = 0;
    // True when max_rows cut some of the text.
    bool elided = false;
    std::uint64_t font_generation = 0;
    // Caret boundaries: is_boundary[c] for c in 0..char_count.
    std::vector<bool> is_boundary;
    // Glyph index of each character; no_glyph for characters not shown.
    std::vector<std::uint32_t> char_glyph;
    static constexpr std::uint32_t no_glyph = 0xFFFFFFFFu;

    ImVec2 size() const { return rect.GetSize(); }
    std::size_t row_of(CharIdx c) const;
    // The caret rectangle (zero width, row height) before character c.
    ImRect pos_from_char(CharIdx c) const;
    // The caret position nearest to a point, relative to the galley origin.
    CharIdx char_at(ImVec2 pos) const;
    // The glyph index drawing character c, or none when the character is not shown.
    std::optional<std::size_t> glyph_of_char(CharIdx c) const;
};

using GalleyPtr = std::shared_ptr<const Galley>;

// Lays the job out with the registry's fonts; their glyphs are rasterised as it meets them.
GalleyPtr layout(FontRegistry& fonts, LayoutJob job);

}  // namespace tavrik
