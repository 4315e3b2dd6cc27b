#pragma once
// The laid-out form of one note line: its shaped text, what it shows besides the text
// (figure, task box, bullet, callout icon, table rules, columns), the sizes the editor stacks
// it by, and the maps between source and shown columns. Shaped texts and table column
// positions are shared and never changed after layout.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/model/column_map.h"
#include "ui/kit/paint/icon_kind.h"
#include "ui/kit/text/galley.h"

namespace tavrik {
class IconTexture;
}

namespace tavrik::note_layout {

// What the picture store or the diagram registry answered for a figure.
struct PictureState {
    enum class Kind : std::uint8_t { Ready, Pending, Failed };
    Kind kind = Kind::Pending;
    float width = 0.0f;   // of a ready picture, in pixels
    float height = 0.0f;
    std::string error;    // of a failed one
    std::shared_ptr<const IconTexture> texture;  // of a ready picture, when one was made
};

struct DrawnSource {
    std::string language;
    std::string source;
    float requested_width = 0.0f;
    float zoom = 1.0f;
    friend bool operator==(const DrawnSource&, const DrawnSource&) = default;
};

struct FigureLayout {
    PictureState picture;
    std::optional<std::string> link;
    std::optional<std::string> message;
    std::optional<DrawnSource> drawn_block;
    float width = 0.0f;
    float height = 0.0f;
    float top = 0.0f;
    float left = 0.0f;
    std::uint8_t drawn = 0;
    // An animated picture: when its next frame is due (seconds on the toolkit's clock).
    std::optional<double> next_frame;
};

enum class MarkerKind : std::uint8_t {
    FoldToggle = 0,
    Bullet = 1,
    TaskBox = 2,
    Callout = 3,
    TableRow = 4,
    None = 255,
};

struct LineMarker {
    MarkerKind kind = MarkerKind::None;
    float x = 0.0f, y = 0.0f;                 // fold toggle, bullet, callout icon: the centre
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;  // task box
    std::uint8_t checked = 0;
    std::uint8_t callout_type = 0;
    std::uint8_t untitled = 0;
    std::uint8_t foldable = 0;
    float chevron_x = 0.0f, chevron_y = 0.0f;
    std::uint8_t header = 0;                  // table row
    float rule_height = 0.0f;
    std::shared_ptr<const std::vector<float>> column_x;
    float column_inset = 0.0f;                // table row: how far in from the text column it stands
};

struct InlineFormula {
    std::optional<PictureState> render;
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};

struct ColumnsLayout;
struct PlacedLine;

// A PDF page shown under a line: its picture and, with the header flag, the 36-point page bar
// below it.
struct PdfPageLayout {
    PictureState picture;
    std::optional<std::string> message;  // why the page can't be shown
    std::uint8_t shown = 0;
    std::uint32_t page_count = 0;
    std::uint8_t has_picture = 0;
    float width = 0.0f, height = 0.0f;
    std::uint32_t page_index = 0;
    float top = 0.0f;
    float picture_height = 0.0f;
    std::uint8_t header = 0;
    std::string path;  // the document's vault path, as the layout resolved it
};

// The strip of a sound or video player under a line.
struct PlayerLayout {
    float width = 0.0f, height = 0.0f, top = 0.0f;
    // The linked file: its name, its vault path as the layout resolved it (none when the file
    // does not exist), its size when known, and whether it is a video (else a sound).
    std::string title;
    std::optional<std::string> path;
    std::optional<std::uint64_t> size;
    bool video = false;
};

// The card of an embedded note, section, board card, picture or file under a line: a title
// row, then the embedded lines, a picture, a message or nothing.
struct EmbedLayout {
    std::optional<FigureLayout> figure;  // pictures, drawings and boards shown as pictures
    std::string target;                  // what a click on the card opens
    std::vector<PlacedLine> lines;       // the embedded lines, y from the top of the content area
    std::optional<std::string> message;  // drawn instead of content
    Icon icon;
    GalleyPtr title;
    float width = 0.0f, height = 0.0f;
    float top = 0.0f;                    // below the top of the line's text
    std::uint8_t truncated = 0;          // content cut off at the height limit
    std::uint8_t empty = 1;              // given no content
    std::uint8_t found = 1;              // 0: the target, or the part of it named, is missing
};

struct LineLayout {
    std::optional<FigureLayout> figure;
    std::optional<PdfPageLayout> pdf_page;
    std::optional<PlayerLayout> player;
    std::shared_ptr<const EmbedLayout> embed;
    // Sections of the shaped text that come from a code style span with a background, and that colour.
    std::vector<std::pair<std::uint64_t, Color32>> section_colours;
    std::vector<InlineFormula> inline_formulas;
    // One entry per source character plus one, and one per shown character plus one; both
    // empty when the shown text is the source text.
    ColumnMap source_to_shown;
    ColumnMap shown_to_source;
    std::shared_ptr<const ColumnsLayout> columns;
    LineMarker marker;
    GalleyPtr shaped;
    GalleyPtr hint;
    float top_space = 0.0f;
    float text_offset = 0.0f;
    float row_height = 0.0f;
    float text_height = 0.0f;
    float indent = 0.0f;
    // Where the text of a quote's outermost level starts, from the column's left: 0, or past
    // the text of the list item holding the quote; its bars stand left of it as at 0.
    float quote_left = 0.0f;
    std::uint8_t kind = 0;
    std::uint8_t level = 0;
    std::uint8_t role = 2;
    std::uint8_t attr = 0;
};

struct PlacedLine {
    LineLayout layout;
    std::uint64_t line = 0;
    float y = 0.0f;
};

struct ColumnLayout {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    std::vector<PlacedLine> lines;
};

struct ColumnsLayout {
    std::vector<ColumnLayout> columns;
    float width = 0.0f;
    float height = 0.0f;
    float top = 0.0f;
    std::uint8_t stacked = 0;
};

struct LineHeights {
    float full = 0.0f;
    float without_columns = 0.0f;
};

LineHeights line_layout_height(const LineLayout& line);

struct ColumnHit {
    const PlacedLine* line = nullptr;
    float x_origin = 0.0f;
    float y_origin = 0.0f;
};

// The line of a column block nearest to a point given relative to the columns' origin.
std::optional<ColumnHit> hit_columns(const ColumnsLayout& columns, float x, float y);

}  // namespace tavrik::note_layout
