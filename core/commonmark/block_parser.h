#pragma once
// The block pass: reads the text line by line into a tree of blocks. Leaf blocks keep the
// source slices of their lines; inline content is parsed later, when the events reach it.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/commonmark/event.h"

namespace tavrik::commonmark::detail {

enum class BlockType : std::uint8_t {
    Document,
    BlockQuote,
    List,
    Item,
    FootnoteDefinition,
    Paragraph,
    Heading,
    ThematicBreak,
    CodeBlock,
    HtmlBlock,
    Table,
};

// One line's share of a leaf block: the source bytes [start, end) (without the line ending,
// which runs to eol_end), preceded by `pad` spaces left over from a partly used tab. Kept in
// 16 bytes: the line ending's length and the pad ride in the top bits of the end.
struct LineSlice {
    std::size_t start = 0;

    static LineSlice make(std::size_t start, std::size_t end, std::size_t eol_end,
                          std::uint32_t pad) {
        LineSlice s;
        s.start = start;
        s.bits_ = end | (static_cast<std::size_t>(eol_end - end) << 58) |
                  (static_cast<std::size_t>(pad) << 60);
        return s;
    }
    std::size_t end() const { return bits_ & ((std::size_t{1} << 58) - 1); }
    std::size_t eol_end() const { return end() + ((bits_ >> 58) & 3); }
    std::uint32_t pad() const { return static_cast<std::uint32_t>(bits_ >> 60); }

private:
    std::size_t bits_ = 0;
};
static_assert(sizeof(LineSlice) == 16);

constexpr std::uint32_t kNone = 0xFFFFFFFF;

struct Block {
    BlockType type = BlockType::Document;
    bool open = true;
    bool last_line_blank = false;
    bool fenced = false;
    bool tight = true;       // List
    bool ordered = false;    // List
    bool setext = false;     // Heading
    std::uint8_t level = 0;  // Heading
    char marker = 0;         // List: bullet or delimiter; fenced code: fence character
    std::uint8_t html_type = 0;
    std::uint16_t depth = 0;  // containers above this block
    std::uint32_t fence_len = 0;
    std::uint32_t fence_offset = 0;
    std::uint32_t marker_offset = 0;  // Item
    std::uint32_t padding = 0;        // Item
    std::uint64_t list_start = 1;
    std::uint32_t parent = kNone;
    std::uint32_t first_child = kNone;
    std::uint32_t last_child = kNone;
    std::uint32_t next = kNone;
    std::uint32_t first_line = 0;
    std::uint32_t line_count = 0;
    std::uint32_t aux = kNone;  // Table: index of its alignments
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t line_no = 0;  // line the block started on
    ByteRange info;           // fenced code info; footnote label
};

struct BlockTree {
    std::vector<Block> blocks;  // blocks[0] is the document
    std::vector<LineSlice> lines;
    std::vector<std::vector<Alignment>> alignments;
    std::vector<ReferenceDefinition> definitions;
    std::unordered_map<std::string, std::uint32_t> definition_index;  // normalised label
    std::unordered_map<std::string, std::uint32_t> footnotes;         // normalised label
};

BlockTree parse_blocks(std::string_view text, const Options& options);

}  // namespace tavrik::commonmark::detail
