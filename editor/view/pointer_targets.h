#pragma once
// What reacts to the pointer in the laid-out note besides its text: fold handles and toggles,
// callout chevrons, task boxes, a drawn figure's open button, PDF page bars, embeds, linked
// figures, player strips and pictures. The queries only look; the first line in walk order
// that answers wins. Coordinates are those of the placed lines; bounds are inclusive.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/layout/laid_line.h"
#include "editor/model/derived_lists.h"

namespace tavrik {

struct PointerPoint {
    float x = 0.0f, y = 0.0f;
};

enum class PdfStripTarget : std::uint8_t { Previous = 0, Next = 1, Reveal = 2, Page = 255, Nothing = 254 };

// Which button of a PDF page's strip (left, top, right, bottom) the pointer is on: previous
// and next page while the pager is shown and there is a page that way, else the reveal
// button; Nothing (255 as a byte, Page's value) when none.
std::uint8_t pdf_strip_target(bool shown, std::uint64_t page_count, std::uint64_t page_index, float left,
                              float top, float right, float bottom, float x, float y);

struct PdfStripHit {
    const note_layout::PdfPageLayout* page = nullptr;
    PdfStripTarget target = PdfStripTarget::Nothing;
};

using PlacedLines = std::vector<note_layout::PlacedLine>;

std::optional<std::uint64_t> hit_fold_handle(const PlacedLines& lines, float origin_x, PointerPoint p,
                                             const std::vector<FoldEntry>& folds);
std::optional<std::uint64_t> hit_marker_toggle(const PlacedLines& lines, float origin_x, PointerPoint p);
std::optional<std::uint64_t> hit_task_box(const PlacedLines& lines, float origin_x, PointerPoint p);
std::optional<std::pair<std::uint64_t, note_layout::DrawnSource>> hit_drawn_block_button(
    const PlacedLines& lines, float origin_x, PointerPoint p);
PdfStripHit hit_pdf_strip(const PlacedLines& lines, float origin_x, PointerPoint p);
std::optional<std::string> hit_embed(const PlacedLines& lines, float origin_x, PointerPoint p);
std::optional<std::string> hit_figure_link(const PlacedLines& lines, float origin_x, PointerPoint p);
bool hit_player(const PlacedLines& lines, float origin_x, PointerPoint p);
std::optional<std::uint64_t> hit_picture(const PlacedLines& lines, float origin_x, PointerPoint p);

// The fold handle's centre of a visited line's marker frame; the painter draws its chevron
// there.
struct HandleCentre {
    float x = 0.0f, y = 0.0f;
};
HandleCentre fold_handle_centre(const note_layout::LineLayout& layout, float mx, float my);

// The open button of a figure at (left, top) of this size; none below 40 by 40.
struct ButtonRect {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};
std::optional<ButtonRect> figure_button(float left, float top, float width, float height);

}  // namespace tavrik
