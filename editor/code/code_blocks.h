#pragma once
// The code blocks of a note that can be highlighted: language, shared code text and content
// key of each, and the key of an earlier version whose colours are shown while the new ones
// are made. Rebuilt on a re-parse, carried over a small edit.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/code/code_highlighter.h"
#include "editor/code/language.h"
#include "shared/units.h"

namespace tavrik {

class Rope;
struct ParsedLine;

struct HighlightBlock {
    bool has_previous = false;
    std::uint64_t previous_key = 0;
    Language language;
    SharedText text;  // the lines without breaks, joined with "\n"
    std::uint64_t first_line = 0;
    std::uint64_t line_count = 0;
    std::uint64_t key = 0;
};

using HighlightBlocks = std::vector<HighlightBlock>;

// `highlighter` may be null (highlighting off): previous keys are then only carried.
HighlightBlocks collect_code_blocks(const std::vector<ParsedLine>& lines, const Rope& rope,
                                    const HighlightBlocks& previous, CodeHighlighter* highlighter,
                                    const LanguageRegistry& registry);

// A code file (or an embedded one): one block of the whole text; empty when the language text
// names no language.
HighlightBlocks code_file_block(const Rope& rope, std::string_view language_text,
                                const HighlightBlocks& previous, CodeHighlighter* highlighter,
                                const LanguageRegistry& registry);

// The highlight list of a whole text in a language named by text (a code file, an embedded
// listing), reusing what still fits from the previous list; empty for an unknown name.
HighlightBlocks highlight_document(const Rope& rope, std::string_view language_text,
                                   const HighlightBlocks& previous, CodeHighlighter& highlighter);

// Lines c..d of the old text became lines c..e of the new one. None: rebuild.
std::optional<HighlightBlocks> carry_code_blocks(const HighlightBlocks& previous, std::uint64_t c,
                                                 std::uint64_t d, std::uint64_t e);

// The previous block's text when given, else the lines first..first+count joined.
SharedText code_block_text(const HighlightBlock* same_key, std::uint64_t first_line,
                           std::uint64_t line_count, const Rope& rope);

// The key of rope lines first..first+count, fed line by line.
std::uint64_t rope_lines_key(Language language, const Rope& rope, std::uint64_t first_line,
                             std::uint64_t line_count);

// A code line's spans as the layout reads them: the block's (or, while they are being made,
// its previous version's) spans and the line's place in them.
struct CodeLineSpans {
    HighlightSpans spans;
    std::size_t index = 0;
    // Null when the spans have no such line. Draw them only through code_line_pieces, which
    // stops at a span that does not fit the line (a previous version's spans may not).
    const std::vector<HighlightSpan>* line() const {
        return spans && index < spans->size() ? &(*spans)[index] : nullptr;
    }
};
std::optional<CodeLineSpans> code_line_spans(const HighlightBlocks& blocks, LineIdx line,
                                             CodeHighlighter& highlighter);

}  // namespace tavrik
