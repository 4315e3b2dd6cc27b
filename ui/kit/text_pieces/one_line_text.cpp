#include "ui/kit/text_pieces/one_line_text.h"

#include "ui/kit/text/galley_cache.h"

namespace tavrik {

LayoutJob one_line_job(std::span<const TextRun> runs, float max_width) {
    LayoutJob job;
    for (const TextRun& run : runs) job.append(run.text, 0.0f, run.format);
    job.wrap.max_width = max_width;
    job.wrap.max_rows = 1;
    job.wrap.break_anywhere = true;
    job.wrap.overflow_character = std::string("\u2026");
    return job;
}

GalleyPtr one_line_rich_text(std::span<const TextRun> runs, float max_width) {
    return layout_job(one_line_job(runs, max_width));
}

}  // namespace tavrik
