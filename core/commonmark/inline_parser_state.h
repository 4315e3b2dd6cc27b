#pragma once
// The inline parser's records and working state, shared by the files of its steps: scanning
// a block into nodes (inline_parser.cpp), brackets into links (inline_links.cpp), delimiter
// runs into emphasis (inline_emphasis.cpp) and nodes into events (inline_emit.cpp).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/commonmark/event_queue.h"
#include "core/commonmark/inline_parser.h"
#include "core/commonmark/scanners.h"

namespace tavrik::commonmark::detail {
namespace inl {

// Plain text has no node: it is whatever lies between two nodes.
enum class NodeKind : std::uint8_t {
    Escaped,
    Entity,
    Code,
    Math,
    DisplayMath,
    Html,
    SoftBreak,
    HardBreak,
    Delim,
    Bracket,
    Open,
    Close,
    FootnoteRef,
};

// Records are kept small: a long block holds one node per construct until it is emitted.
// Buffer offsets are 32-bit; longer blocks are not parsed for inlines (see kMaxInline).
// Nodes form a singly linked list in text order.
struct Node {
    std::uint32_t next = kNone;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    // Open and Close of emphasis: the partner node; of a link: its LinkRecord. Code: the
    // backtick run length; math: the "$" count; breaks: the newline; entities: the string.
    std::uint32_t aux = 0;
    NodeKind kind = NodeKind::Delim;
    TagKind tag = TagKind::Emphasis;  // Open, Close
    // A delimiter run: its original length (modulo 3 for "*" and "_", 1 or 2 for "~") and
    // whether it can open (1) and close (2).
    std::uint8_t delim_count = 0;
    std::uint8_t delim_flags = 0;
};
static_assert(sizeof(Node) == 20);

// The delimiter stack: the delimiter-run nodes that can open or close, in text order. An
// entry's `prev` skips the entries taken out below it; entries above the one being processed
// are all still in, so the next entry is the next index.
struct DelimLink {
    std::uint32_t node = 0;
    std::uint32_t prev = kNone;
};

// A link until it is emitted: its texts as buffer ranges, or the definition or the resolver's
// answer that gives them.
struct LinkRecord {
    std::uint32_t start = 0;  // buffer range of the whole link
    std::uint32_t end = 0;
    std::uint32_t dest_start = 0;
    std::uint32_t dest_end = 0;
    std::uint32_t title_start = 0;
    std::uint32_t title_end = 0;
    std::uint32_t id_start = 0;
    std::uint32_t id_end = 0;
    std::uint32_t definition = kNone;  // reference definition giving dest and title
    std::uint32_t owned = kNone;       // dest and title in strings_[owned] and [owned + 1]
    TagKind kind = TagKind::Link;
    LinkType type = LinkType::Inline;
    bool alias = false;
    bool resolve = false;  // escapes and entities in dest and title are resolved
};

// A stack entry with its run's fields.
struct Delim {
    std::uint32_t node = 0;
    std::uint32_t prev = kNone;
    char ch = 0;
    std::uint8_t count = 0;
    bool can_open = false;
    bool can_close = false;
};

constexpr std::size_t kMaxInline = 0xFFFFFFF0;

// The positions of the backtick runs of one length, and a cursor into them.
struct TickRuns {
    std::vector<std::size_t> at;
    std::size_t cursor = 0;
};

struct Bracket {
    std::uint32_t node = 0;
    std::uint32_t delim_top = kNone;  // top of the delimiter stack when pushed
    bool image = false;
    bool active = true;
    bool wiki = false;
    std::size_t target_start = 0;
    std::size_t target_end = 0;
};

}  // namespace inl

using namespace inl;

// The members a single file calls are declared inline, defined in that file: the scanning
// loop and the emission keep them inlined as one file's code would.
class InlineParser {
public:
    // Parses one block's inline content; its events are then taken with emit(). Buffers keep
    // their capacity from block to block.
    void parse_block(const InlineContext& cx, const SourceMap& map, bool task_marker);

    // Appends the next events, about `max` of them; false once every event was given.
    inline bool emit(EventQueue& out, std::size_t max);

private:
    // Long blocks size their node lists once, by the runs of special characters, instead of
    // doubling past what they need.
    static constexpr std::size_t kReserveFrom = 16384;

    inline void reserve_nodes(std::size_t pos);

    // ---- nodes ----
    std::uint32_t append(NodeKind kind, std::size_t start, std::size_t end, std::uint32_t aux = 0,
                         TagKind tag = TagKind::Emphasis) {
        auto idx = static_cast<std::uint32_t>(nodes_.size());
        nodes_.push_back(Node{kNone, static_cast<std::uint32_t>(start),
                              static_cast<std::uint32_t>(end), aux, kind, tag});
        if (last_ != kNone)
            nodes_[last_].next = idx;
        else
            first_ = idx;
        last_ = idx;
        return idx;
    }

    std::uint32_t insert_after(std::uint32_t at, NodeKind kind, std::size_t start, std::size_t end,
                               std::uint32_t aux, TagKind tag = TagKind::Emphasis) {
        auto idx = static_cast<std::uint32_t>(nodes_.size());
        nodes_.push_back(Node{nodes_[at].next, static_cast<std::uint32_t>(start),
                              static_cast<std::uint32_t>(end), aux, kind, tag});
        nodes_[at].next = idx;
        if (last_ == at) last_ = idx;
        return idx;
    }

    // Plain text needs no node.
    void text(std::size_t, std::size_t) {}

    // ---- ranges ----
    ByteRange range(std::size_t a, std::size_t b) const {
        std::size_t s = map_->src(a);
        std::size_t e = b > a ? map_->src(b - 1) + 1 : s;
        return ByteRange{s, e};
    }

    Str slice(std::size_t a, std::size_t b) const {
        if (map_->same_segment(a, b)) return Str(cx_->source.substr(map_->src(a), b - a));
        return Str::owned(std::string(buf_.substr(a, b - a)));
    }

    Str resolved(std::size_t a, std::size_t b) const {
        std::string_view raw = buf_.substr(a, b - a);
        if (needs_unescape(raw)) return Str::owned(unescape(raw));
        return slice(a, b);
    }

    // ---- scanning (inline_parser.cpp) ----
    inline void parse(std::size_t pos);

    std::size_t skip_line_start(std::size_t pos) const {
        while (pos < n_ && is_space_or_tab(buf_[pos])) ++pos;
        return pos;
    }

    inline std::size_t handle(std::size_t pos);

    // A break node covers the blanks around the line ending, which belong to no text; `aux`
    // is the newline.
    inline std::size_t line_break(std::size_t pos);

    inline std::size_t backslash(std::size_t pos);

    std::size_t run_length(std::size_t pos, char c) const {
        std::size_t i = pos;
        while (i < n_ && buf_[i] == c) ++i;
        count_work(i - pos);
        return i - pos;
    }

    // The next backtick run of exactly `len` at or after `from`. Each length keeps a cursor
    // into its own run list, so all searches together stay linear.
    inline std::size_t find_backtick_run(std::size_t from, std::size_t len);

    TickRuns& ticks_of(std::size_t len) {
        return len < short_ticks_.size() ? short_ticks_[len] : long_ticks_[len];
    }

    inline std::size_t code_span(std::size_t pos);

    inline std::size_t math(std::size_t pos);

    // The position of the closing "$" (inline) or "$$" (display): the first unescaped "$" at
    // the opener's brace depth, unless a "}" closes that depth first. One pass indexes every
    // "$" and "}" by depth, so each opener costs a lookup instead of a scan.
    inline std::optional<std::size_t> scan_math(std::size_t from, bool display);

    inline void index_math();

    inline std::size_t delimiter_run(std::size_t pos);

    // An autolink, or else raw HTML, at "<".
    inline std::size_t angle(std::size_t pos);

    inline std::size_t entity(std::size_t pos);

    Delim delim(std::uint32_t d) const {
        const DelimLink& l = delims_[d];
        const Node& n = nodes_[l.node];
        return Delim{l.node,
                     l.prev,
                     buf_[n.start],
                     n.delim_count,
                     (n.delim_flags & 1) != 0,
                     (n.delim_flags & 2) != 0};
    }

    // Takes entry d out of the stack; `after` is the entry above it, if any.
    void remove_delim(std::uint32_t d, std::uint32_t after) {
        if (after != kNone)
            delims_[after].prev = delims_[d].prev;
        else
            delim_top_ = delims_[d].prev;
    }

    std::uint32_t delim_after(std::uint32_t d) const {
        return d + 1 < delims_.size() ? d + 1 : kNone;
    }

    bool bracket_active(std::size_t i) const {
        const Bracket& b = brackets_[i];
        return b.active && (b.image || i >= deactivated_below_);
    }

    // ---- links (inline_links.cpp) ----
    std::size_t open_bracket(std::size_t pos, bool image);

    // The end of a footnote reference "[^label]" at pos, or 0. A label followed by an inline
    // link's "(dest)" or by a defined reference label, "[^a][b]", is link text instead.
    inline std::size_t footnote_reference_end(std::size_t pos);

    // "[[target]]" is made at once; "[[target|" opens a bracket closed by "]]".
    inline std::optional<std::size_t> wiki_link(std::size_t pos, bool image);

    std::size_t skip_ws(std::size_t i) const {
        while (i < n_ && is_ws(buf_[i])) ++i;
        return i;
    }

    struct InlineTail {
        std::size_t dest_start = 0;
        std::size_t dest_end = 0;
        std::optional<Title> title;
        std::size_t end = 0;  // after ")"
    };

    // The "(dest title)" of an inline link at pos.
    inline std::optional<InlineTail> inline_link_tail(std::size_t pos);

    std::size_t close_bracket(std::size_t pos);

    inline std::optional<Title> find_title(std::size_t j);

    static LinkRecord new_link(bool image, LinkType type) {
        LinkRecord link;
        link.kind = image ? TagKind::Image : TagKind::Link;
        link.type = type;
        return link;
    }

    static void set_dest(LinkRecord& link, std::size_t a, std::size_t b) {
        link.dest_start = static_cast<std::uint32_t>(a);
        link.dest_end = static_cast<std::uint32_t>(b);
    }

    std::uint32_t add_link(LinkRecord link, std::size_t start, std::size_t end) {
        link.start = static_cast<std::uint32_t>(start);
        link.end = static_cast<std::uint32_t>(end);
        auto idx = static_cast<std::uint32_t>(links_.size());
        links_.push_back(link);
        return idx;
    }

    inline std::size_t make_link(const Bracket& br, LinkRecord link, std::size_t close_start,
                          std::size_t end);

    // ---- emphasis (inline_emphasis.cpp) ----
    void process_emphasis(std::uint32_t bottom);

    // ---- emission (inline_emit.cpp) ----
    inline void emit_text(std::size_t a, std::size_t b);

    inline Str code_content(std::size_t a, std::size_t b) const;

    // The tag of a link record, its texts made now.
    inline Tag link_tag(const LinkRecord& link, bool texts) const;

    // Emits the text before node i and the node's events; returns the next node. Leftover
    // delimiters and brackets are text.
    inline std::uint32_t emit_node(std::uint32_t i);

    // ---- between blocks (inline_parser.cpp) ----
    inline void reset();

    // ---- state ----
    const InlineContext* cx_ = nullptr;
    const Options* opt_ = nullptr;
    const SourceMap* map_ = nullptr;
    std::string_view buf_;
    EventQueue* out_ = nullptr;
    std::uint32_t cursor_ = kNone;                         // next node to emit
    std::size_t text_from_ = 0;                            // start of the text not yet emitted
    bool task_ = false;                                    // a task marker comes first
    std::size_t emit_text_from_ = std::string_view::npos;  // a block too long to parse
    std::size_t n_ = 0;
    std::array<std::uint8_t, 256> plain_stop_{};  // 1 where plain text stops; bytes, so four can be or-ed at once
    const Options* stops_for_ = nullptr;  // the options plain_stop_ was made for

    std::vector<Node> nodes_;
    std::uint32_t first_ = kNone;
    std::uint32_t last_ = kNone;
    std::vector<LinkRecord> links_;
    std::vector<std::string> strings_;
    std::vector<DelimLink> delims_;
    std::uint32_t delim_top_ = kNone;
    std::vector<Bracket> brackets_;
    std::size_t deactivated_below_ = 0;

    bool ticks_scanned_ = false;
    // Backtick runs by length; short runs, the usual ones, are found by index.
    std::array<TickRuns, 16> short_ticks_;
    std::unordered_map<std::size_t, TickRuns> long_ticks_;
    bool math_indexed_ = false;
    std::vector<int> depth_at_;
    std::unordered_map<int, std::vector<std::size_t>> dollars_, closers_;
    HtmlMemo html_memo_;
    FindMemo memo_close_, memo_bar_, memo_lbracket_, memo_rbracket_, memo_newline_;
    FindMemo memo_dq_, memo_sq_, memo_paren_;
};

}  // namespace tavrik::commonmark::detail
