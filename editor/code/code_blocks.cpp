#include "editor/code/code_blocks.h"

#include <algorithm>

#include "core/document/edit_text.h"
#include "core/markdown/parsed_line.h"
#include "core/text/rope.h"
#include "editor/code/highlight_key.h"
#include "editor/code/line_lists.h"

namespace tavrik {

namespace {

bool same_language(const Language& a, const Language& b) { return a == b; }

// Step 5 of building a block: which earlier version's colours it may show.
void link_previous(HighlightBlock& block, const HighlightBlock* old, CodeHighlighter* highlighter) {
    block.has_previous = false;
    block.previous_key = 0;
    if (!old || !same_language(old->language, block.language)) return;
    if (old->key == block.key) {
        block.has_previous = old->has_previous;
        block.previous_key = old->previous_key;
        return;
    }
    const HighlightEntry* entry = highlighter ? highlighter->touch(old->key) : nullptr;
    if (entry && entry->state == HighlightState::Ready) {
        block.has_previous = true;
        block.previous_key = old->key;
        return;
    }
    block.has_previous = old->has_previous;
    block.previous_key = old->previous_key;
}

const HighlightBlock* find_key(const HighlightBlocks& blocks, std::uint64_t key) {
    for (const auto& b : blocks)
        if (b.key == key) return &b;
    return nullptr;
}

}  // namespace

std::uint64_t rope_lines_key(Language language, const Rope& rope, std::uint64_t first_line,
                             std::uint64_t line_count) {
    HighlightKeyHasher hasher(language);
    for (std::uint64_t i = 0; i < line_count; ++i)
        hasher.line(strip_line_break(rope.line(LineIdx(first_line + i))));
    return hasher.finish();
}

SharedText code_block_text(const HighlightBlock* same_key, std::uint64_t first_line,
                           std::uint64_t line_count, const Rope& rope) {
    if (same_key) return same_key->text;
    auto text = std::make_shared<std::string>();
    for (std::uint64_t i = 0; i < line_count; ++i) {
        if (i > 0) text->push_back('\n');
        text->append(strip_line_break(rope.line(LineIdx(first_line + i))));
    }
    return text;
}

HighlightBlocks collect_code_blocks(const std::vector<ParsedLine>& lines, const Rope& rope,
                                    const HighlightBlocks& previous, CodeHighlighter* highlighter,
                                    const LanguageRegistry& registry) {
    HighlightBlocks blocks;
    const std::size_t rope_lines = rope.len_lines();
    for (std::size_t i = 0; i < lines.size() && i < rope_lines;) {
        if (lines[i].role.code != RoleCode::FenceOpen) {
            ++i;
            continue;
        }
        std::size_t n = 0;
        while (i + 1 + n < lines.size() && i + 1 + n < rope_lines &&
               lines[i + 1 + n].role.code == RoleCode::FenceBody)
            ++n;
        std::string fence = rope.line(LineIdx(i));
        std::string_view info = strip_line_break(fence);
        std::size_t skip = 0;
        while (skip < info.size() && (info[skip] == ' ' || info[skip] == '\t')) ++skip;
        while (skip < info.size() && (info[skip] == '`' || info[skip] == '~')) ++skip;
        info.remove_prefix(skip);
        const auto language = resolve_language(registry, info);
        if (!language) {
            i += 1 + n;
            continue;
        }
        HighlightBlock block;
        block.language = *language;
        block.first_line = i + 1;
        block.line_count = n;
        block.key = rope_lines_key(*language, rope, block.first_line, n);
        const std::size_t k = blocks.size();
        const HighlightBlock* at_k = k < previous.size() ? &previous[k] : nullptr;
        const HighlightBlock* same =
            at_k && at_k->key == block.key ? at_k : find_key(previous, block.key);
        block.text = code_block_text(same, block.first_line, n, rope);
        link_previous(block, at_k, highlighter);
        blocks.push_back(std::move(block));
        i += 1 + n;
    }
    return blocks;
}

HighlightBlocks code_file_block(const Rope& rope, std::string_view language_text,
                                const HighlightBlocks& previous, CodeHighlighter* highlighter,
                                const LanguageRegistry& registry) {
    const auto language = resolve_language(registry, language_text);
    if (!language) return {};
    HighlightBlock block;
    block.language = *language;
    block.first_line = 0;
    block.line_count = rope.len_line_breaks() + 1;
    block.key = rope_lines_key(*language, rope, 0, block.line_count);
    const HighlightBlock* first = previous.empty() ? nullptr : &previous.front();
    block.text = code_block_text(first && first->key == block.key ? first : nullptr, 0,
                                 block.line_count, rope);
    link_previous(block, first, highlighter);
    return {std::move(block)};
}

HighlightBlocks highlight_document(const Rope& rope, std::string_view language_text,
                                   const HighlightBlocks& previous, CodeHighlighter& highlighter) {
    return code_file_block(rope, language_text, previous, &highlighter, highlighter.registry());
}

std::optional<HighlightBlocks> carry_code_blocks(const HighlightBlocks& previous, std::uint64_t c,
                                                 std::uint64_t d, std::uint64_t e) {
    HighlightBlocks out = previous;
    for (auto& block : out) {
        const std::uint64_t f = block.first_line;
        if (f + block.line_count < c) continue;
        if (f >= 1 && f - 1 >= d) {
            const auto moved = shift_line(f, LineShift{c, d, e});
            if (!moved) return std::nullopt;
            block.first_line = *moved;
            continue;
        }
        return std::nullopt;
    }
    return out;
}

std::optional<CodeLineSpans> code_line_spans(const HighlightBlocks& blocks, LineIdx line,
                                             CodeHighlighter& highlighter) {
    const auto it = std::upper_bound(
        blocks.begin(), blocks.end(), line.value,
        [](std::uint64_t l, const HighlightBlock& b) { return l < b.first_line; });
    if (it == blocks.begin()) return std::nullopt;
    const HighlightBlock& block = *(it - 1);
    if (line.value >= block.first_line + block.line_count) return std::nullopt;
    HighlightSpans spans = highlighter.request_highlight(block.key, block.language, block.text);
    if (!spans && block.has_previous) spans = highlighter.cached_highlight(block.previous_key);
    if (!spans) return std::nullopt;
    return CodeLineSpans{std::move(spans), static_cast<std::size_t>(line.value - block.first_line)};
}

}  // namespace tavrik
