#pragma once
// A layout context over the harness fonts and the light theme, and helpers that parse a note
// and lay out one of its lines.

#include <string>
#include <string_view>
#include <vector>

#include "core/markdown/parse.h"
#include "editor/layout/layout_blocks.h"
#include "ui/kit/harness/harness.h"

namespace tavrik::note_layout::test {

struct LayoutFixture {
    Harness harness;
    Theme theme = Theme::base_light();
    LayoutContext ctx;

    LayoutFixture() {
        ctx.fonts = &harness.fonts();
        ctx.theme = &theme;
        ctx.available_width = 700.0f;
        ctx.first_line_top_space = 30.0f;
    }

    // Builds the faces asked for so far, as the app does between frames.
    void build_fonts() {
        if (harness.fonts().needs_rebuild()) (void)harness.fonts().rebuild();
    }

    LineLayout lay(std::string_view note, std::uint64_t line, bool render = true,
                   const ByteRanges& kept = {}) {
        std::vector<ParsedLine> lines = parse_markdown(note, default_parse_options());
        return layout_blocks(ctx, Rope(note), lines, line, render, kept);
    }
};

inline std::string shown_text(const LineLayout& l) { return l.shaped->job->text; }

// x of the caret before shown character i.
inline float shown_x(const LineLayout& l, std::size_t i) {
    return l.shaped->pos_from_char(CharIdx(i)).Min.x;
}

}  // namespace tavrik::note_layout::test
