#pragma once
// The editor's text for screen readers: every row of the laid-out lines on screen becomes text
// runs of at most 255 characters under the editor's node, the primary selection is set on the
// editor's node as places in those runs, and a place a screen reader picks maps back to a line
// and a source column (past hidden Markdown markers).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/text/rope.h"
#include "editor/layout/laid_line.h"
#include "ui/kit/gui/access_tree.h"
#include "ui/kit/gui/id.h"

namespace tavrik {

inline constexpr std::size_t access_run_length = 255;

// One visible line: its layout, its source line and where its shaped text starts on screen.
struct AccessLine {
    const note_layout::LineLayout* layout = nullptr;
    std::uint64_t line = 0;
    float x = 0.0f;
    float y = 0.0f;
};

// The lines in the walk order of the placed lines (column lines after their block's line).
std::vector<AccessLine> access_lines(const std::vector<note_layout::PlacedLine>& placed, float origin_x);

// The characters of one row: the shaped row's glyphs, and after the line's last row a line feed
// at the row's right edge.
struct AccessRow {
    std::string text;
    std::vector<std::uint8_t> lengths;
    std::vector<float> positions;  // from the row's left edge
    std::vector<float> widths;
    std::vector<std::size_t> word_starts;
    float left = 0.0f, top = 0.0f, bottom = 0.0f;  // relative to the shaped text
    std::size_t first_char = 0;  // the shaped text's character index of the row's first glyph
    bool ends_line = false;
};
std::vector<AccessRow> access_rows(const note_layout::LineLayout& line);

// Runs of a row: ⌈n ÷ 255⌉, at least one.
std::size_t access_chunk_count(std::size_t chars);
std::vector<std::uint8_t> chunk_word_starts(const std::vector<std::size_t>& word_starts, std::size_t first,
                                            std::size_t end);

Id access_run_id(Id editor, std::uint64_t line, std::size_t row, std::size_t chunk);

// A selection end as (source line, source column).
struct AccessCaret {
    std::uint64_t line = 0;
    std::size_t column = 0;
    friend bool operator==(const AccessCaret&, const AccessCaret&) = default;
};

// The run and index of a source place; none when its line is not shown.
std::optional<AccessTextPosition> access_position_of(Id editor, const std::vector<AccessLine>& lines,
                                                     const AccessCaret& caret);

// One text run's node: its id, bounds on screen, text and per-character data.
struct AccessRun {
    Id id = 0;
    AccessRect bounds;
    std::string text;
    AccessTextRun data;
};
// False when the tree keeps no node for the run (no tree is being built).
bool fill_text_run(AccessTree& tree, AccessRun run);
void set_access_selection(AccessTree& tree, Id editor, const AccessTextPosition& anchor,
                          const AccessTextPosition& focus);

// Fills the runs under the editor's node and sets its text selection (anchor, head). Does
// nothing while no accessibility tree is built.
void build_access_nodes(AccessTree& tree, Id editor, const std::vector<AccessLine>& lines, const AccessCaret& anchor,
                        const AccessCaret& head);

std::optional<AccessCaret> source_of_access_position(Id editor, const std::vector<AccessLine>& lines,
                                                     const AccessTextPosition& position);

// A place a screen reader names, as a character of the note: the line's start plus the
// column, at most the line's end (a line the text no longer has is its last line). None for
// a run the editor does not know.
std::optional<CharIdx> access_position_to_char(const Rope& rope, Id editor, const std::vector<AccessLine>& lines,
                                               const AccessTextPosition& position);

}  // namespace tavrik
