#pragma once
// What the line layout is given each frame: fonts, theme, the column width and the zoom that
// every computed size already includes.

#include <vector>

#include "ui/fonts/font_registry.h"
#include "ui/theme/theme.h"

namespace tavrik {
struct HighlightBlock;
class CodeHighlighter;
}  // namespace tavrik

namespace tavrik::note_layout {

class PictureSource;
struct TableLayoutCache;

struct LayoutContext {
    FontRegistry* fonts = nullptr;
    const Theme* theme = nullptr;
    float available_width = 700.0f;
    float zoom = 1.0f;
    float first_line_top_space = 0.0f;
    // Where pictures come from; none: picture lines stay text.
    PictureSource* pictures = nullptr;
    // Measured tables kept across frames; none: every row measures its table.
    TableLayoutCache* tables = nullptr;
    // The note's code blocks and the highlighter that colours them; none: code lines are plain.
    const std::vector<HighlightBlock>* code_blocks = nullptr;
    CodeHighlighter* highlighter = nullptr;
};

}  // namespace tavrik::note_layout
