#pragma once
// Where the note's text column lies in the editor's rectangle: the zoom from the font size,
// the side margins and scrollbar strip, and for a code file the gutter of line numbers left of
// the column.

#include <cstddef>

namespace tavrik {

struct TextColumnGeometry {
    float zoom = 1.0f;
    float left = 0.0f;          // L: the column's left edge
    float width = 120.0f;       // W
    float margin = 40.0f;       // m
    float strip = 12.0f;        // s: the scrollbar strip at the right
    float block_outset = 16.0f;
    float inner_margin = 44.0f; // the layout's inner margin
};

struct TextColumnInput {
    float rect_left = 0.0f;
    float rect_right = 0.0f;
    float font_size = 16.0f;
    float line_width = 720.0f;
    bool compact = false;
    bool code_file = false;
    std::size_t line_count = 1;  // of a code file, for its gutter
};

TextColumnGeometry text_column_geometry(const TextColumnInput& in);

}  // namespace tavrik
