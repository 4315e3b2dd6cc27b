#include "editor/drawing/drawing_preview.h"

#include "core/excalidraw/drawing_file.h"
#include "core/excalidraw/drawing_svg.h"
#include "core/excalidraw/element_edits.h"

namespace tavrik {

DrawingSvg drawing_preview_svg(std::string_view text, bool dark) {
    constexpr float margin = 16.0f;
    Result<DrawingRead> read = read_drawing_or_empty(text);
    if (!read) return {DrawingSvg::Kind::Unreadable, {}};
    if (!drawing_bounds(read->drawing)) return {DrawingSvg::Kind::Empty, {}};
    return {DrawingSvg::Kind::Svg, drawing_to_svg(read->drawing, dark, margin)};
}

}  // namespace tavrik
