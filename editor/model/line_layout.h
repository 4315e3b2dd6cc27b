#pragma once
// How the editor sees one note line laid out: its visual rows with the x of every caret stop,
// and, when the shown text hides markup, the maps between source and shown columns. Caret
// moves by rows, Home and End read it; the layout pass supplies it through LineLayout.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "editor/model/column_map.h"
#include "shared/units.h"

namespace tavrik {

struct NoteEditor;
class FontRegistry;
struct Galley;

struct LaidRow {
    std::size_t first = 0;        // shown column where the row starts
    std::size_t count = 0;        // characters on the row, its own line break not included
    bool ends_with_newline = false;
    std::vector<float> caret_x;   // count + 1 entries: x before each character and after the last
    float top = 0.0f;
    float height = 0.0f;
};

struct LaidLine {
    std::vector<LaidRow> rows;    // never empty
    // Both empty when the shown text is the source text.
    ColumnMap source_to_shown;
    ColumnMap shown_to_source;
};

// A source column through a map: the last entry past its end, 0 for an empty map, the column
// itself when the line has no maps.
std::size_t map_column(const ColumnMap& map, std::size_t column);
std::size_t shown_of(const LaidLine& line, std::size_t source_column);
std::size_t source_of(const LaidLine& line, std::size_t shown_column);

// The row holding a shown column: the first row with first <= c <= first + count that ends
// with a line break or has c before its end; the last row when none does.
std::size_t row_of_column(const LaidLine& line, std::size_t shown_column);
float x_of_column(const LaidLine& line, std::size_t shown_column);
// The shown column on a row nearest to x.
std::size_t column_at_x(const LaidRow& row, float x);

class LineLayout {
public:
    virtual ~LineLayout() = default;
    // The line as the editor lays it out this frame.
    virtual std::shared_ptr<const LaidLine> lay_out(const NoteEditor& editor, LineIdx line) = 0;
};

// The raw line (live preview off) laid out by the toolkit in the body font, wrapped at a width.
class GalleyLineLayout final : public LineLayout {
public:
    GalleyLineLayout(FontRegistry& fonts, float font_size, float wrap_width);
    std::shared_ptr<const LaidLine> lay_out(const NoteEditor& editor, LineIdx line) override;

private:
    FontRegistry& fonts_;
    float font_size_;
    float wrap_width_;
};

// The rows and caret stops of a shaped text; no maps.
std::shared_ptr<LaidLine> laid_line_of(const Galley& galley);

// The line's text without its line break.
std::shared_ptr<const LaidLine> lay_out_text(FontRegistry& fonts, std::string_view text,
                                             float font_size, float wrap_width);

}  // namespace tavrik
