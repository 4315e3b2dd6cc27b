#pragma once
// One note line laid out: font size and row height by kind, Markdown markers hidden when the
// line is rendered, list bullets and task boxes, callout titles, hints, alignment and depth
// indentation, with the maps between source and shown columns.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/markdown/parsed_line.h"
#include "core/text/rope.h"
#include "editor/layout/laid_line.h"
#include "editor/layout/layout_context.h"
#include "editor/layout/style_runs.h"

namespace tavrik::note_layout {

LineLayout empty_line_layout(const LayoutContext& ctx);

// The theme's colour of a callout kind (0 note .. 12 quote); note for an unknown kind.
Color32 callout_colour(const Theme& theme, std::uint8_t type);

// The most bytes of one line laid out at once, so that a line of any length takes bounded
// memory. A longer line shows the stretch that holds the caret (the first one when the caret
// is elsewhere), with "…" standing for each hidden end: moving the caret there shows it.
inline constexpr std::size_t kLaidOutStretchBytes = 64 * 1024;

// `render`: no selection touches the line's block, so markers are hidden. `kept`: byte ranges
// of the line (inline style tags) laid out as runs of their own while it is not rendered.
// `caret_column`: the caret's character column when it is on the line.
LineLayout layout_blocks(const LayoutContext& ctx, const Rope& rope,
                         const std::vector<ParsedLine>& lines, std::uint64_t line, bool render,
                         const ByteRanges& kept, std::optional<std::uint64_t> caret_column = std::nullopt);

// The same for a line's text given directly.
LineLayout layout_line_text(const LayoutContext& ctx, std::string_view text,
                            const ParsedLine& parsed, std::uint64_t line, bool render,
                            const ByteRanges& kept, std::optional<std::uint64_t> caret_column = std::nullopt);

}  // namespace tavrik::note_layout
