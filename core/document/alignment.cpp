#include "core/document/alignment.h"

#include <vector>

#include "core/document/document.h"
#include "core/document/edit_text.h"
#include "core/document/line_commands.h"
#include "core/markdown/columns.h"

namespace tavrik {

namespace {

struct OpenFence {
    LineIdx line;
    bool align;
    Alignment alignment;
};

// Applies one line to the stack of open ":::" blocks.
void step(const Rope& rope, LineIdx line, std::vector<OpenFence>& stack) {
    std::string text = line_text(rope, line);
    if (!text.starts_with(":::")) return;
    auto fence = read_colon_fence(text);
    if (!fence) return;
    switch (fence->kind) {
        case ColonFence::Kind::Align:
            stack.push_back({line, true, static_cast<Alignment>(fence->alignment)});
            break;
        case ColonFence::Kind::Columns:
        case ColonFence::Kind::Column:
            stack.push_back({line, false, Alignment::None});
            break;
        case ColonFence::Kind::Close:
            if (!stack.empty()) stack.pop_back();
            break;
        case ColonFence::Kind::Other:
            break;
    }
}

}  // namespace

std::string_view alignment_header(Alignment alignment) {
    switch (alignment) {
        case Alignment::Left:
            return "::: left";
        case Alignment::Right:
            return "::: right";
        default:
            return "::: center";
    }
}

std::optional<AlignmentBlock> alignment_block_at(const Document& doc, LineIdx line) {
    const Rope& rope = doc.rope();
    std::size_t lines = rope.len_lines();
    if (line.value >= lines) return std::nullopt;
    std::vector<OpenFence> stack;
    for (LineIdx l(0); l <= line; ++l) step(rope, l, stack);
    std::size_t depth = stack.size();
    while (depth > 0 && !stack[depth - 1].align) --depth;
    if (depth == 0) return std::nullopt;
    OpenFence open = stack[depth - 1];
    for (LineIdx l(line.value + 1); l.value < lines; ++l) {
        step(rope, l, stack);
        if (stack.size() < depth) return AlignmentBlock{open.line, l, open.alignment};
    }
    return std::nullopt;
}

void Document::set_alignment(Alignment alignment) {
    if (alignment == Alignment::None) return;
    auto lines = selected_lines();
    if (lines.empty()) return;
    LineIdx first = lines.front(), last = lines.back();
    std::string header(alignment_header(alignment));
    std::vector<TextChange> changes;
    auto whole_line = [&](LineIdx l) {
        CharIdx to =
            l.value + 1 < rope_.len_lines() ? line_start(LineIdx(l.value + 1)) : len_chars();
        return TextChange{"", line_start(l), to};
    };
    auto block = alignment_block_at(*this, first);
    if (!block) {
        changes.push_back(TextChange{header + line_ending_, line_start(first), line_start(first)});
        CharIdx n =
            last.value + 1 < rope_.len_lines() ? line_start(LineIdx(last.value + 1)) : len_chars();
        CharIdx e = line_content_end(last);
        std::string closing = n > e ? ":::" + line_ending_ : line_ending_ + ":::";
        changes.push_back(TextChange{std::move(closing), n, n});
    } else if (block->alignment == alignment) {
        changes.push_back(whole_line(block->open_line));
        changes.push_back(whole_line(block->close_line));
    } else {
        changes.push_back(
            TextChange{header, line_start(block->open_line), line_content_end(block->open_line)});
    }
    commit_line_changes(*this, std::move(changes));
}

}  // namespace tavrik
