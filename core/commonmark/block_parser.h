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

// Kept small: a note's tree holds a block for about every line or two.
struct Block {
    std::size_t start = 0;
    std::size_t end = 0;
    ByteRange info;  // fenced code info; footnote label
    std::uint32_t parent = kNone;
    std::uint32_t first_child = kNone;
    std::uint32_t last_child = kNone;
    std::uint32_t next = kNone;
    std::uint32_t first_line = 0;
    std::uint32_t line_count = 0;
    std::uint32_t aux = kNone;  // Table: index of its alignments
    std::uint32_t fence_len = 0;
    std::uint32_t list_start = 1;  // List: at most nine digits
    std::uint16_t depth = 0;       // containers above this block
    BlockType type = BlockType::Document;
    std::uint8_t level = 0;  // Heading
    char marker = 0;         // List: bullet or delimiter; fenced code: fence character
    std::uint8_t html_type = 0;
    std::uint8_t fence_offset = 0;   // fenced code: the fence's indentation, under 4
    std::uint8_t marker_offset = 0;  // Item: the marker's indentation, under 4
    std::uint8_t padding = 0;        // Item: marker and the spaces after it, at most 14
    bool open : 1 = true;
    bool last_line_blank : 1 = false;
    bool fenced : 1 = false;
    bool tight : 1 = true;    // List
    bool ordered : 1 = false;  // List
    bool setext : 1 = false;   // Heading
};
static_assert(sizeof(Block) <= 80);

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
