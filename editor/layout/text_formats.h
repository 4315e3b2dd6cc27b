#pragma once
// The one rule that turns a style run's mask, with its line's kind and heading level, into a
// text format, and the clipping of runs to one table cell.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/markdown/parsed_line.h"
#include "editor/layout/layout_context.h"
#include "ui/kit/text/layout_job.h"

namespace tavrik::note_layout {

// Base size (before zoom) and line-height factor of a line kind.
float base_font_size(LineKind kind, std::uint8_t level);
float line_height_factor(LineKind kind);

struct ChosenFamily {
    std::string family;
    bool slanted = false;
};

// The text family for a weight and italic: a variable face takes the weight as its axis,
// a static one picks its bold face from 600 up; an italic without a face of its own slants.
ChosenFamily choose_text_family(FontRegistry& fonts, float weight, bool italic);

TextFormat text_format_for(const LayoutContext& ctx, LineKind kind, std::uint8_t level,
                           StyleMask mask);

// A run inside an HTML style span: the span's switches join the run's mask, then its colours
// apply. A colour is "#" hex, a theme key, a colour word (darkened on a light theme) or bare
// hex; a background word or bare hex becomes a see-through tint. What reads as none of these
// leaves the format's colour.
TextFormat span_text_format(const LayoutContext& ctx, LineKind kind, std::uint8_t level,
                            StyleMask mask, const InlineMark& span);

// The background a code span's box is painted in: "#" hex or a theme key only.
std::optional<Color32> span_code_background(const Theme& theme, const InlineMark& span);

// Keeps a smaller run inside the row of the text around it.
void fit_run_to_row(const LayoutContext& ctx, TextFormat& format, float base_size,
                    float row_height);

struct RunContext {
    std::string_view line;
    const LayoutContext* layout = nullptr;
    std::size_t start = 0;
    std::size_t end = 0;
    float row_height = 0.0f;
    std::uint8_t extra_mask = 0;
};

struct RunSection {
    std::size_t start = 0;
    std::size_t end = 0;
    TextFormat format;
};

std::optional<RunSection> run_section(const RunContext& rc, const StyleRun& run);

}  // namespace tavrik::note_layout
