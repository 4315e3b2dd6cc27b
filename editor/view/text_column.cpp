#include "editor/view/text_column.h"

#include <algorithm>
#include <cmath>

namespace tavrik {

TextColumnGeometry text_column_geometry(const TextColumnInput& in) {
    TextColumnGeometry g;
    g.zoom = in.font_size / 16.0f;
    float min_width = 120.0f;
    if (in.compact) {
        g.block_outset = std::min(std::max(14.0f * g.zoom - 4.0f, 2.0f), 16.0f);
        g.margin = 14.0f * g.zoom;
        g.strip = 0.0f;
        g.inner_margin = 14.0f * g.zoom;
        min_width = 1.0f;
    }
    if (!in.code_file) {
        const float width = in.rect_right - in.rect_left;
        g.width = std::max(std::min(width - 2.0f * g.margin - g.strip, in.line_width), min_width);
        g.left = std::round((in.rect_left + in.rect_right) / 2.0f - g.width / 2.0f);
        return g;
    }
    std::size_t digits = 1;
    for (std::size_t n = in.line_count; n >= 10; n /= 10) ++digits;
    digits = std::max<std::size_t>(digits, 3);
    g.left = std::round(static_cast<float>(digits) * in.font_size * 0.78f * 0.62f + 28.0f +
                        in.rect_left);
    g.width = std::max(in.rect_right - g.margin / 2.0f - g.strip - g.left, 120.0f);
    return g;
}

}  // namespace tavrik
