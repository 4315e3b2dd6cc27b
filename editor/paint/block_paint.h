#pragma once
// The layers of the laid-out blocks: backgrounds spanning runs of blocks (code panels, rules,
// quote and callout bars), one block's marker, inline backgrounds, picture part and text, and
// the card of an embedded note.

#include <cstdint>
#include <vector>

#include <imgui.h>

#include "editor/layout/laid_line.h"
#include "editor/model/note_editor.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {

struct BlockColumn {
    float left = 0.0f;   // the text column's left edge
    float width = 0.0f;
};

// Run backgrounds of the blocks about to be drawn (y in screen points).
void paint_block_backgrounds(const NoteEditor& editor, ImDrawList* painter,
                             const std::vector<note_layout::PlacedLine>& blocks, const Theme& theme,
                             BlockColumn column);

// One block's marker, inline backgrounds, picture part and text, its origin at (x, y): the
// column's left edge plus the block's indent, and its top plus its top space.
// `fold_state`: 0 heads an open fold region, 1 a folded one, 2 none.
void paint_block(ImDrawList* painter, const note_layout::LineLayout& block, const Theme& theme,
                 FontRegistry* fonts, std::uint8_t fold_state, float x, float y,
                 std::optional<ImVec2> pointer = std::nullopt);

// A picture part at (x, y) + its offset: the loaded picture, or a rounded box with its label;
// the corner button while the pointer is over a part of at least 40 by 40.
// A PDF page under a line: its picture, or its box with why it is not shown.
void paint_pdf_page(ImDrawList* painter, const note_layout::PdfPageLayout& page, const Theme& theme, FontRegistry* fonts,
                    float x, float y);
void paint_picture_part(ImDrawList* painter, const note_layout::FigureLayout& figure, const Theme& theme,
                        FontRegistry* fonts, Color32 label_colour, Color32 fill, float x, float y,
                        std::optional<ImVec2> pointer);

// The card of the block's embed, if it has one: its title row, then "Not found", its message,
// its picture part or its lines (cut at the card, fading out when truncated).
void paint_embedded_note(ImDrawList* painter, const note_layout::LineLayout& block, const Theme& theme,
                         FontRegistry* fonts, float x, float y);

// The columns of a column-block line, its origin as for `paint_block`: a separator between
// columns, then each column's blocks clipped to it (no fold chevrons). With the editor, the
// columns' blocks get their run backgrounds; inside an embed there is none.
void paint_column_group(ImDrawList* painter, const NoteEditor* editor, const note_layout::LineLayout& block,
                        const Theme& theme, FontRegistry* fonts, float x, float y,
                        std::optional<ImVec2> pointer = std::nullopt);

// The icon and default title of a callout kind (0 note .. 12 quote).
struct CalloutLook {
    const char* icon;
    const char* title;
};
CalloutLook callout_look(std::uint8_t kind);

}  // namespace tavrik
