#pragma once
// Styled runs laid out as one line that never wraps, cut with "…" where it would pass the
// width.

#include <span>
#include <string>
#include <utility>

#include "ui/kit/text/galley.h"
#include "ui/kit/text/layout_job.h"

namespace tavrik {

struct TextRun {
    std::string text;
    TextFormat format;
};

GalleyPtr one_line_rich_text(std::span<const TextRun> runs, float max_width);
LayoutJob one_line_job(std::span<const TextRun> runs, float max_width);

}  // namespace tavrik
