#pragma once
// Markdown drawn read-only with the kit's look: headings, paragraphs with inline styles, lists,
// tasks, quotes, rules, code blocks and column blocks. The parse of a text is kept in a small
// per-thread cache, so a text shown every frame is parsed once.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "core/markdown/parsed_line.h"
#include "core/vault/column_groups.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/text/galley.h"

namespace tavrik {

void markdown_view(const KitContext& kit, std::string_view text);
void render_markdown_lines(const KitContext& kit, std::span<const ParsedLine> lines,
                           std::span<const std::string_view> texts,
                           std::span<const BlockGroup> groups, std::size_t skip, std::size_t count);
void code_block_view(const KitContext& kit, std::span<const std::string_view> code_lines);
void paint_galley_at(ImDrawList* painter, const GalleyPtr& galley, ImVec2 pos, Color32 color);

// How many parses the calling thread keeps, and how many times it parsed (for tests).
std::size_t parsed_text_cache_size();
std::size_t parsed_text_cache_misses();

}  // namespace tavrik
