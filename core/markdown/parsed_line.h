#pragma once
// The engine's main product: one ParsedLine per source line of a note. All positions are
// UTF-8 byte offsets relative to the start of the record's own line.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/markdown/syntax.h"

namespace tavrik {

using StyleMask = std::uint32_t;

inline constexpr StyleMask STRONG = 0x1;
inline constexpr StyleMask EMPHASIS = 0x2;
inline constexpr StyleMask STRIKE = 0x4;
inline constexpr StyleMask CODE = 0x8;
inline constexpr StyleMask HIGHLIGHT = 0x10;
inline constexpr StyleMask LINK = 0x20;
inline constexpr StyleMask URL = 0x40;
inline constexpr StyleMask WIKILINK = 0x80;
inline constexpr StyleMask TAG = 0x100;
inline constexpr StyleMask SYNTAX = 0x200;
inline constexpr StyleMask MARKER = 0x400;
inline constexpr StyleMask DONE = 0x800;
inline constexpr StyleMask INFO = 0x1000;
inline constexpr StyleMask PROPERTY_KEY = 0x2000;
inline constexpr StyleMask UNDERLINE = 0x4000;
inline constexpr StyleMask MARK = 0x8000;
inline constexpr StyleMask MATH = 0x10000;
inline constexpr StyleMask FOOTNOTE = 0x20000;

struct StyleRun {
    std::size_t start = 0;
    std::size_t end = 0;
    StyleMask mask = 0;

    friend bool operator==(const StyleRun&, const StyleRun&) = default;
};

// Appends a non-empty run, merged into the last one when it continues it with the same mask.
inline void append_run(std::vector<StyleRun>& runs, std::size_t start, std::size_t end, StyleMask mask) {
    if (start >= end) return;
    if (!runs.empty() && runs.back().mask == mask && runs.back().end == start) {
        runs.back().end = end;
        return;
    }
    runs.push_back({start, end, mask});
}

enum class LineKind : std::uint8_t {
    Plain = 0,
    Heading = 1,
    Quote = 2,
    ListItem = 3,
    Rule = 4,
    Fence = 5,
    Code = 6,
    FrontMatterLine = 7,
    TableLine = 8,
    SetextUnderline = 9,
};

// Fence, code and front-matter lines: shown as written, in the code font.
constexpr bool is_verbatim_kind(LineKind kind) {
    return kind == LineKind::Fence || kind == LineKind::Code || kind == LineKind::FrontMatterLine;
}

// Role codes. ColumnOpen is code 0 (no width) or 1 (width in `arg`); 12 is never used.
enum class RoleCode : std::uint8_t {
    ColumnOpen = 0,
    ColumnOpenWidth = 1,
    NoRole = 2,
    FenceOpen = 3,
    FenceBody = 4,
    FenceClose = 5,
    PropertyLine = 6,
    PropertyItem = 7,
    SetextText = 8,
    SetextUnderline = 9,
    IndentedCode = 10,
    ColumnsOpen = 11,
    ColumnClose = 13,
    ColumnsClose = 14,
    AlignOpen = 15,
    AlignClose = 16,
    DisplayMath = 17,
};

struct LineRole {
    RoleCode code = RoleCode::NoRole;
    std::uint8_t arg = 0;

    static constexpr LineRole NoRole() { return {RoleCode::NoRole, 0}; }
    static constexpr LineRole of(RoleCode c, std::uint8_t a = 0) { return {c, a}; }
    static constexpr LineRole ColumnOpen(std::optional<std::uint8_t> width) {
        return width ? LineRole{RoleCode::ColumnOpenWidth, *width} : LineRole{RoleCode::ColumnOpen, 0};
    }
    constexpr bool is_column_open() const { return static_cast<std::uint8_t>(code) < 2; }

    friend bool operator==(const LineRole&, const LineRole&) = default;
};

inline constexpr std::uint8_t NO_CALLOUT = 0xFF;

struct QuoteInfo {
    bool callout_start = false;
    std::uint8_t fold = 2;  // 0 "+" open, 1 "-" folded, 2 none
    std::array<std::uint8_t, 4> callouts{NO_CALLOUT, NO_CALLOUT, NO_CALLOUT, NO_CALLOUT};
    std::uint8_t depth = 0;

    friend bool operator==(const QuoteInfo&, const QuoteInfo&) = default;
};

// What a link points at: an address to open outside the application, or a note as written.
struct LinkTarget {
    enum class Kind : std::uint8_t { Url, Note };
    Kind kind = Kind::Note;
    std::string text;

    static LinkTarget Url(std::string t) { return {Kind::Url, std::move(t)}; }
    static LinkTarget Note(std::string t) { return {Kind::Note, std::move(t)}; }
    bool is_url() const { return kind == Kind::Url; }

    friend bool operator==(const LinkTarget&, const LinkTarget&) = default;
};

struct LineLink {
    LinkTarget target;
    std::size_t start = 0;
    std::size_t end = 0;

    friend bool operator==(const LineLink&, const LineLink&) = default;
};

// A named pseudo link on one line ("tavrik/entity", "tavrik/color", or a plugin rule's name).
struct InlineMark {
    std::shared_ptr<const std::string> target;
    std::shared_ptr<const SyntaxStyle> style;
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t inner_start = 0;
    std::size_t inner_end = 0;
    std::shared_ptr<const std::string> text;

    friend bool operator==(const InlineMark& a, const InlineMark& b) {
        auto same = [](const auto& x, const auto& y) { return x == y || (x && y && *x == *y); };
        return same(a.target, b.target) && same(a.style, b.style) && a.start == b.start &&
               a.end == b.end && a.inner_start == b.inner_start && a.inner_end == b.inner_end &&
               same(a.text, b.text);
    }
};

inline constexpr const char* ENTITY_MARK = "tavrik/entity";
inline constexpr const char* COLOR_MARK = "tavrik/color";

struct MathSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t content_start = 0;
    std::size_t content_end = 0;
    bool display = false;

    friend bool operator==(const MathSpan&, const MathSpan&) = default;
};

struct ParsedLine {
    std::vector<StyleRun> runs;
    std::vector<LineLink> links;
    std::vector<InlineMark> inline_marks;
    std::vector<MathSpan> math_spans;
    LineKind kind = LineKind::Plain;
    std::uint8_t level = 0;
    LineRole role;
    QuoteInfo quote;
    std::uint8_t align = 0;  // 0, or 1 left, 2 center, 3 right
    // A line CommonMark reads as a lazy continuation of a list item's paragraph: how many
    // columns it stands left of the item's text, which the editor indents it by.
    std::uint16_t lazy_columns = 0;
    // How many list items hold the line: on an item's own line, itself included; on its other
    // lines, only outside quotes.
    std::uint8_t list_depth = 0;
    // On the other lines of an item outside quotes: the display column (tabs to stops of four)
    // where the innermost item's text starts, and how many lines above stands its own line.
    std::uint16_t item_column = 0;
    std::uint32_t item_above = 0;

    friend bool operator==(const ParsedLine&, const ParsedLine&) = default;
};

}  // namespace tavrik
