#include "core/commonmark/inline_parser.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "core/commonmark/event_queue.h"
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

class InlineParser {
public:
    // Parses one block's inline content; its events are then taken with emit(). Buffers keep
    // their capacity from block to block.
    void parse_block(const InlineContext& cx, const SourceMap& map, bool task_marker) {
        cx_ = &cx;
        opt_ = cx.options;
        map_ = &map;
        buf_ = map.buf();
        reset();
        if (stops_for_ != opt_) {
            stops_for_ = opt_;
            plain_stop_.fill(0);
            for (char c : std::string_view("\\`*_[]!<&\n"))
                plain_stop_[static_cast<unsigned char>(c)] = 1;
            if (opt_->strikethrough) plain_stop_['~'] = 1;
            if (opt_->math) plain_stop_['$'] = 1;
        }

        n_ = buf_.size();
        while (n_ > 0 && is_space_or_tab(buf_[n_ - 1])) --n_;
        if (n_ >= kMaxInline) {
            // Beyond 32-bit offsets the content is plain text, a segment at a time.
            emit_text_from_ = 0;
            text_from_ = n_;
            return;
        }
        std::size_t pos = 0;
        // The blank after "]" is looked for before trailing blanks are cut: "[ ] " alone is
        // the task being typed.
        if (task_marker && buf_.size() >= 4 && buf_[0] == '[' && buf_[2] == ']' &&
            (buf_[1] == ' ' || buf_[1] == 'x' || buf_[1] == 'X') && is_ws(buf_[3])) {
            task_ = true;
            pos = 3;
            while (pos < n_ && is_ws(buf_[pos])) ++pos;
        }
        text_from_ = pos;
        if (n_ - pos >= kReserveFrom) reserve_nodes(pos);
        parse(pos);
        process_emphasis(kNone);
        cursor_ = first_;
        count_work(nodes_.size());
    }

    // Appends the next events, about `max` of them; false once every event was given.
    bool emit(EventQueue& out, std::size_t max) {
        out_ = &out;
        if (task_) {
            task_ = false;
            push_event(out, EventKind::TaskListMarker, range(0, 3)).checked = buf_[1] != ' ';
        }
        std::size_t limit = out.size() + max;
        if (emit_text_from_ < n_) {
            std::size_t seg = map_->segment_at(emit_text_from_);
            const Segment& g = map_->segments()[seg];
            std::size_t e = std::min(n_, g.buf + g.len + (g.newline ? 1 : 0));
            emit_text(emit_text_from_, e);
            emit_text_from_ = e;
            return emit_text_from_ < n_;
        }
        while (cursor_ != kNone && out.size() < limit) cursor_ = emit_node(cursor_);
        if (cursor_ == kNone && text_from_ < n_) {
            emit_text(text_from_, n_);
            text_from_ = n_;
        }
        return cursor_ != kNone;
    }

private:
    // Long blocks size their node lists once, by the runs of special characters, instead of
    // doubling past what they need.
    static constexpr std::size_t kReserveFrom = 16384;

    void reserve_nodes(std::size_t pos) {
        std::size_t runs = 0;
        std::size_t delims = 0;
        char prev = 0;
        for (std::size_t i = pos; i < n_; ++i) {
            char c = buf_[i];
            if (plain_stop_[static_cast<unsigned char>(c)] && c != prev) {
                ++runs;
                if (c == '*' || c == '_' || c == '~') ++delims;
            }
            prev = c;
        }
        nodes_.reserve(runs + 16);
        delims_.reserve(delims + 16);
    }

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

    // ---- scanning ----
    void parse(std::size_t pos) {
        count_work(n_);
        std::size_t text_start = pos;
        const auto* b = reinterpret_cast<const unsigned char*>(buf_.data());
        while (pos < n_) {
            // Plain text four bytes at a time.
            while (pos + 4 <= n_ && !(plain_stop_[b[pos]] | plain_stop_[b[pos + 1]] |
                                      plain_stop_[b[pos + 2]] | plain_stop_[b[pos + 3]]))
                pos += 4;
            if (pos >= n_) break;
            auto c = b[pos];
            if (!plain_stop_[c]) {
                ++pos;
                continue;
            }
            if (c == '!' && !(pos + 1 < n_ && buf_[pos + 1] == '[')) {
                ++pos;
                continue;
            }
            text(text_start, pos);
            pos = handle(pos);
            text_start = pos;
        }
        text(text_start, n_);
    }

    std::size_t skip_line_start(std::size_t pos) const {
        while (pos < n_ && is_space_or_tab(buf_[pos])) ++pos;
        return pos;
    }

    std::size_t handle(std::size_t pos) {
        char c = buf_[pos];
        switch (c) {
            case '\n':
                return line_break(pos);
            case '\\':
                return backslash(pos);
            case '`':
                return code_span(pos);
            case '$':
                return math(pos);
            case '*':
            case '_':
            case '~':
                return delimiter_run(pos);
            case '[':
                return open_bracket(pos, false);
            case '!':
                return open_bracket(pos, true);
            case ']':
                return close_bracket(pos);
            case '<':
                return angle(pos);
            case '&':
                return entity(pos);
            default:
                text(pos, pos + 1);
                return pos + 1;
        }
    }

    // A break node covers the blanks around the line ending, which belong to no text; `aux`
    // is the newline.
    std::size_t line_break(std::size_t pos) {
        std::size_t spaces = 0;
        while (spaces < pos && buf_[pos - 1 - spaces] == ' ') ++spaces;
        std::size_t strip = 0;
        while (strip < pos && is_space_or_tab(buf_[pos - 1 - strip])) ++strip;
        std::size_t from = pos - strip;
        if (last_ != kNone) from = std::max<std::size_t>(from, nodes_[last_].end);
        std::size_t after = skip_line_start(pos + 1);
        append(spaces >= 2 ? NodeKind::HardBreak : NodeKind::SoftBreak, from, after,
               static_cast<std::uint32_t>(pos));
        return after;
    }

    std::size_t backslash(std::size_t pos) {
        if (pos + 1 < n_ && buf_[pos + 1] == '\n') {
            std::size_t after = skip_line_start(pos + 2);
            append(NodeKind::HardBreak, pos, after, static_cast<std::uint32_t>(pos + 1));
            return after;
        }
        if (pos + 1 < n_ && is_ascii_punct(buf_[pos + 1])) {
            append(NodeKind::Escaped, pos, pos + 2);
            return pos + 2;
        }
        text(pos, pos + 1);
        return pos + 1;
    }

    std::size_t run_length(std::size_t pos, char c) const {
        std::size_t i = pos;
        while (i < n_ && buf_[i] == c) ++i;
        count_work(i - pos);
        return i - pos;
    }

    // The next backtick run of exactly `len` at or after `from`. Each length keeps a cursor
    // into its own run list, so all searches together stay linear.
    std::size_t find_backtick_run(std::size_t from, std::size_t len) {
        if (!ticks_scanned_) {
            ticks_scanned_ = true;
            for (std::size_t i = buf_.find('`'); i < n_; i = buf_.find('`', i)) {
                std::size_t l = run_length(i, '`');
                ticks_of(l).at.push_back(i);
                i += l;
            }
        }
        TickRuns* runs = nullptr;
        if (len < short_ticks_.size()) {
            runs = &short_ticks_[len];
        } else {
            auto it = long_ticks_.find(len);
            if (it == long_ticks_.end()) return std::string_view::npos;
            runs = &it->second;
        }
        auto& [positions, cursor] = *runs;
        while (cursor < positions.size() && positions[cursor] < from) {
            ++cursor;
            count_work(1);
        }
        if (cursor >= positions.size()) return std::string_view::npos;
        return positions[cursor];
    }

    TickRuns& ticks_of(std::size_t len) {
        return len < short_ticks_.size() ? short_ticks_[len] : long_ticks_[len];
    }

    std::size_t code_span(std::size_t pos) {
        std::size_t len = run_length(pos, '`');
        std::size_t close = find_backtick_run(pos + len, len);
        if (close == std::string_view::npos) {
            text(pos, pos + len);
            return pos + len;
        }
        append(NodeKind::Code, pos, close + len, static_cast<std::uint32_t>(len));
        return close + len;
    }

    std::size_t math(std::size_t pos) {
        // Only "$" or "$$" matters here: measuring the whole run at every "$" of a long run
        // would make the run quadratic.
        if (pos + 1 < n_ && buf_[pos + 1] == '$') {
            auto close = scan_math(pos + 2, true);
            if (close) {
                append(NodeKind::DisplayMath, pos, *close + 2, 2);
                return *close + 2;
            }
            // The first "$" is text; the rest may still open inline math.
            text(pos, pos + 1);
            return pos + 1;
        }
        if (pos + 1 < n_ && !is_ws(buf_[pos + 1])) {
            auto close = scan_math(pos + 1, false);
            if (close && *close > pos + 1) {
                append(NodeKind::Math, pos, *close + 1, 1);
                return *close + 1;
            }
        }
        text(pos, pos + 1);
        return pos + 1;
    }

    // The position of the closing "$" (inline) or "$$" (display): the first unescaped "$" at
    // the opener's brace depth, unless a "}" closes that depth first. One pass indexes every
    // "$" and "}" by depth, so each opener costs a lookup instead of a scan.
    std::optional<std::size_t> scan_math(std::size_t from, bool display) {
        if (!math_indexed_) index_math();
        if (from >= n_) return std::nullopt;
        int d = depth_at_[from];
        auto first_after = [&](const std::unordered_map<int, std::vector<std::size_t>>& m) {
            auto it = m.find(d);
            if (it == m.end()) return std::string_view::npos;
            auto p = std::lower_bound(it->second.begin(), it->second.end(), from);
            count_work(1);
            return p == it->second.end() ? std::string_view::npos : *p;
        };
        std::size_t dollar = first_after(dollars_);
        std::size_t brace = first_after(closers_);
        if (dollar == std::string_view::npos || brace < dollar) return std::nullopt;
        std::size_t i = dollar;
        if (display) {
            if (i + 1 < n_ && buf_[i + 1] == '$') return i;
            return std::nullopt;
        }
        // A closing "$" may not follow a blank or precede a digit ("$1$2").
        if (is_ws(buf_[i - 1])) return std::nullopt;
        if (i + 1 < n_ && is_ascii_digit(buf_[i + 1])) return std::nullopt;
        return i;
    }

    void index_math() {
        math_indexed_ = true;
        depth_at_.assign(n_ + 1, 0);
        int depth = 0;
        count_work(n_);
        for (std::size_t i = 0; i < n_; ++i) {
            depth_at_[i] = depth;
            char c = buf_[i];
            if (c == '\\' && i + 1 < n_) {
                depth_at_[i + 1] = depth;
                ++i;
                continue;
            }
            if (c == '{') {
                ++depth;
            } else if (c == '}') {
                closers_[depth].push_back(i);
                --depth;
            } else if (c == '$') {
                dollars_[depth].push_back(i);
            }
        }
        depth_at_[n_] = depth;
    }

    std::size_t delimiter_run(std::size_t pos) {
        char c = buf_[pos];
        std::size_t len = run_length(pos, c);
        char32_t before = decode_utf8_before(buf_, pos);
        char32_t after = '\n';
        if (pos + len < n_) {
            std::size_t l = 0;
            after = decode_utf8(buf_, pos + len, &l);
        }
        // U+0000 reads as the U+FFFD that replaces it.
        if (before == 0) before = 0xFFFD;
        if (after == 0) after = 0xFFFD;
        bool ws_before = is_unicode_whitespace(before);
        bool ws_after = is_unicode_whitespace(after);
        bool p_before = is_unicode_punct(before);
        bool p_after = is_unicode_punct(after);
        bool left = !ws_after && (!p_after || ws_before || p_before);
        bool right = !ws_before && (!p_before || ws_after || p_after);
        bool can_open;
        bool can_close;
        if (c == '*') {
            can_open = left;
            can_close = right;
        } else if (c == '_' || (c == '~' && len == 1)) {
            can_open = left && (!right || p_before);
            can_close = right && (!left || p_after);
        } else if (len == 2) {
            can_open = !ws_after;
            can_close = !ws_before;
        } else {
            can_open = can_close = false;
        }
        std::uint32_t node = append(NodeKind::Delim, pos, pos + len);
        if (can_open || can_close) {
            auto idx = static_cast<std::uint32_t>(delims_.size());
            nodes_[node].delim_count = static_cast<std::uint8_t>(c == '~' ? len : len % 3);
            nodes_[node].delim_flags =
                static_cast<std::uint8_t>((can_open ? 1 : 0) | (can_close ? 2 : 0));
            delims_.push_back(DelimLink{node, delim_top_});
            delim_top_ = idx;
        }
        return pos + len;
    }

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

    std::size_t open_bracket(std::size_t pos, bool image) {
        std::size_t at = image ? pos + 1 : pos;
        if (opt_->wikilinks && at + 1 < n_ && buf_[at + 1] == '[') {
            auto end = wiki_link(pos, image);
            if (end) return *end;
        }
        if (opt_->footnotes && at + 1 < n_ && buf_[at + 1] == '^') {
            if (std::size_t end = footnote_reference_end(at)) {
                // "![^1]" is a "!" before the reference.
                if (image) text(pos, at);
                append(NodeKind::FootnoteRef, at, end);
                return end;
            }
        }
        std::size_t end = image ? pos + 2 : pos + 1;
        deactivated_below_ = std::min(deactivated_below_, brackets_.size());
        std::uint32_t node = append(NodeKind::Bracket, pos, end);
        Bracket b;
        b.node = node;
        b.delim_top = delim_top_;
        b.image = image;
        brackets_.push_back(b);
        return end;
    }

    // The end of a footnote reference "[^label]" at pos, or 0. A label followed by an inline
    // link's "(dest)" or by a defined reference label, "[^a][b]", is link text instead.
    std::size_t footnote_reference_end(std::size_t pos) {
        std::size_t i = pos + 2;
        while (i < n_ && buf_[i] != ']' && buf_[i] != '[' && !is_ws(buf_[i]) && i - pos < 1000) ++i;
        if (i == pos + 2 || i >= n_ || buf_[i] != ']') return 0;
        std::string key = normalize_label(buf_.substr(pos + 2, i - pos - 2));
        if (cx_->tree->footnotes.find(key) == cx_->tree->footnotes.end()) return 0;
        if (inline_link_tail(i + 1)) return 0;
        if (i + 1 < n_ && buf_[i + 1] == '[') {
            auto lab = scan_link_label(buf_, i + 1);
            if (lab && *lab > i + 3) {
                std::string ref = normalize_label(buf_.substr(i + 2, *lab - 1 - (i + 2)));
                if (cx_->tree->definition_index.count(ref)) return 0;
            }
        }
        return i + 1;
    }

    // "[[target]]" is made at once; "[[target|" opens a bracket closed by "]]".
    std::optional<std::size_t> wiki_link(std::size_t pos, bool image) {
        std::size_t open = image ? pos + 1 : pos;
        std::size_t from = open + 2;
        std::size_t close = find_memo(buf_, from, "]]", memo_close_);
        if (close == std::string_view::npos) return std::nullopt;
        std::size_t bar = find_memo(buf_, from, "|", memo_bar_);
        std::size_t target_end = std::min(close, bar);
        std::size_t lb = find_memo(buf_, from, "[", memo_lbracket_);
        std::size_t rb = find_memo(buf_, from, "]", memo_rbracket_);
        std::size_t nl = find_memo(buf_, from, "\n", memo_newline_);
        if (lb < target_end || rb < target_end || nl < target_end) return std::nullopt;
        std::size_t ts = from;
        std::size_t te = target_end;
        while (ts < te && is_ws(buf_[ts])) ++ts;
        while (te > ts && is_ws(buf_[te - 1])) --te;
        if (ts == te) return std::nullopt;
        if (bar < close) {
            deactivated_below_ = std::min(deactivated_below_, brackets_.size());
            std::uint32_t node = append(NodeKind::Bracket, pos, bar + 1);
            Bracket b;
            b.node = node;
            b.delim_top = delim_top_;
            b.image = image;
            b.wiki = true;
            b.target_start = ts;
            b.target_end = te;
            brackets_.push_back(b);
            return bar + 1;
        }
        LinkRecord link = new_link(image, LinkType::WikiLink);
        set_dest(link, ts, te);
        std::uint32_t idx = add_link(link, pos, close + 2);
        append(NodeKind::Open, pos, ts, idx, image ? TagKind::Image : TagKind::Link);
        append(NodeKind::Close, te, close + 2, idx, image ? TagKind::Image : TagKind::Link);
        if (!image) deactivated_below_ = brackets_.size();
        return close + 2;
    }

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
    std::optional<InlineTail> inline_link_tail(std::size_t pos) {
        if (pos >= n_ || buf_[pos] != '(') return std::nullopt;
        InlineTail t;
        std::size_t i = skip_ws(pos + 1);
        t.dest_start = t.dest_end = i;
        if (i < n_ && buf_[i] != ')') {
            auto d = scan_link_destination(buf_, i);
            if (!d) return std::nullopt;
            t.dest_start = d->content_start;
            t.dest_end = d->content_end;
            i = d->end;
        }
        std::size_t j = skip_ws(i);
        if (j > i && j < n_ && (buf_[j] == '"' || buf_[j] == '\'' || buf_[j] == '(')) {
            t.title = find_title(j);
            if (t.title) j = skip_ws(t.title->end);
        }
        if (j >= n_ || buf_[j] != ')') return std::nullopt;
        t.end = j + 1;
        return t;
    }

    std::size_t close_bracket(std::size_t pos) {
        if (brackets_.empty()) {
            text(pos, pos + 1);
            return pos + 1;
        }
        std::size_t bi = brackets_.size() - 1;
        Bracket br = brackets_[bi];
        if (br.wiki) {
            if (pos + 1 < n_ && buf_[pos + 1] == ']') {
                brackets_.pop_back();
                if (!bracket_active(bi)) {
                    text(pos, pos + 2);
                    return pos + 2;
                }
                LinkRecord link = new_link(br.image, LinkType::WikiLink);
                link.alias = true;
                set_dest(link, br.target_start, br.target_end);
                return make_link(br, link, pos, pos + 2);
            }
            text(pos, pos + 1);
            return pos + 1;
        }
        if (!bracket_active(bi)) {
            brackets_.pop_back();
            text(pos, pos + 1);
            return pos + 1;
        }
        std::size_t label_text_start = nodes_[br.node].end;
        LinkRecord link = new_link(br.image, LinkType::Inline);
        std::size_t after = pos + 1;
        if (auto tail = inline_link_tail(after)) {
            link.resolve = true;
            set_dest(link, tail->dest_start, tail->dest_end);
            if (tail->title) {
                link.title_start = static_cast<std::uint32_t>(tail->title->content_start);
                link.title_end = static_cast<std::uint32_t>(tail->title->content_end);
            }
            brackets_.pop_back();
            return make_link(br, link, pos, tail->end);
        }
        // Reference forms.
        std::size_t end = pos + 1;
        std::size_t ls = label_text_start;
        std::size_t le = pos;
        LinkType type = LinkType::Shortcut;
        bool footnote_follows = opt_->footnotes && after + 1 < n_ && buf_[after + 1] == '^';
        if (after < n_ && buf_[after] == '[' && !footnote_follows) {
            auto lab = scan_link_label(buf_, after);
            if (lab) {
                end = *lab;
                if (*lab == after + 2) {
                    type = LinkType::Collapsed;
                } else {
                    type = LinkType::Reference;
                    ls = after + 1;
                    le = *lab - 1;
                }
            } else if (after + 1 < n_ && buf_[after + 1] == ']') {
                end = after + 2;
                type = LinkType::Collapsed;
            }
        }
        std::string_view label = buf_.substr(ls, le - ls);
        bool found = false;
        // With no definitions and no resolver, no label can match: it need not be normalised.
        const bool can_resolve =
            !cx_->tree->definition_index.empty() || (cx_->broken_link && *cx_->broken_link);
        if (can_resolve && le - ls <= 999 && !label.empty()) {
            std::string key = normalize_label(label);
            if (!key.empty()) {
                auto it = cx_->tree->definition_index.find(key);
                if (it != cx_->tree->definition_index.end()) {
                    link.definition = it->second;
                    found = true;
                } else if (cx_->broken_link && *cx_->broken_link) {
                    BrokenLink bl{range(nodes_[br.node].start, end), type, label};
                    auto res = (*cx_->broken_link)(bl);
                    if (res) {
                        link.owned = static_cast<std::uint32_t>(strings_.size());
                        strings_.push_back(std::move(res->dest));
                        strings_.push_back(std::move(res->title));
                        type = type == LinkType::Reference   ? LinkType::ReferenceUnknown
                               : type == LinkType::Collapsed ? LinkType::CollapsedUnknown
                                                             : LinkType::ShortcutUnknown;
                        found = true;
                    }
                }
            }
        }
        if (!found) {
            brackets_.pop_back();
            text(pos, pos + 1);
            return pos + 1;
        }
        link.type = type;
        link.id_start = static_cast<std::uint32_t>(ls);
        link.id_end = static_cast<std::uint32_t>(le);
        brackets_.pop_back();
        return make_link(br, link, pos, end);
    }

    std::optional<Title> find_title(std::size_t j) {
        char open = buf_[j];
        // An unclosed title delimiter stays unclosed for every later attempt too.
        FindMemo& memo = open == '"' ? memo_dq_ : open == '\'' ? memo_sq_ : memo_paren_;
        if (memo.from != std::string_view::npos && memo.found == std::string_view::npos &&
            j >= memo.from)
            return std::nullopt;
        auto t = scan_link_title(buf_, j);
        if (!t && open != '(') {
            memo.from = j;
            memo.found = std::string_view::npos;
        }
        return t;
    }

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

    // An End's tag: the scalar fields of the link's Start.
    static void end_tag(Tag& t, const LinkRecord& link) {
        t.kind = link.kind;
        t.link_type = link.type;
        t.has_alias = link.alias;
    }

    // The tag of a link record, its texts made now.
    Tag link_tag(const LinkRecord& link, bool texts) const {
        Tag t;
        t.kind = link.kind;
        t.link_type = link.type;
        t.has_alias = link.alias;
        if (!texts) return t;
        if (link.definition != kNone) {
            const ReferenceDefinition& def = cx_->tree->definitions[link.definition];
            t.dest = def.dest;
            t.title = def.title;
        } else if (link.owned != kNone) {
            t.dest = Str::owned(strings_[link.owned]);
            t.title = Str::owned(strings_[link.owned + 1]);
        } else if (link.resolve) {
            t.dest = resolved(link.dest_start, link.dest_end);
            t.title = resolved(link.title_start, link.title_end);
        } else {
            t.dest = slice(link.dest_start, link.dest_end);
        }
        if (link.id_end > link.id_start) t.id = slice(link.id_start, link.id_end);
        return t;
    }

    std::size_t make_link(const Bracket& br, LinkRecord link, std::size_t close_start,
                          std::size_t end) {
        TagKind kind = link.kind;
        std::uint32_t idx = add_link(link, nodes_[br.node].start, end);
        Node& open = nodes_[br.node];
        open.kind = NodeKind::Open;
        open.tag = kind;
        open.aux = idx;
        process_emphasis(br.delim_top);
        append(NodeKind::Close, close_start, end, idx, kind);
        if (!br.image) deactivated_below_ = brackets_.size();
        return end;
    }

    std::size_t angle(std::size_t pos) {
        bool email = false;
        auto end = scan_autolink(buf_, pos, &email);
        if (end) {
            LinkRecord link = new_link(false, email ? LinkType::Email : LinkType::Autolink);
            set_dest(link, pos + 1, *end - 1);
            std::uint32_t idx = add_link(link, pos, *end);
            append(NodeKind::Open, pos, pos + 1, idx, TagKind::Link);
            append(NodeKind::Close, *end - 1, *end, idx, TagKind::Link);
            return *end;
        }
        auto html = scan_inline_html(buf_, pos, html_memo_);
        if (html && *html <= n_) {
            append(NodeKind::Html, pos, *html);
            return *html;
        }
        text(pos, pos + 1);
        return pos + 1;
    }

    std::size_t entity(std::size_t pos) {
        std::size_t end = 0;
        std::string decoded;
        if (scan_entity(buf_, pos, &end, &decoded) && end <= n_) {
            auto idx = static_cast<std::uint32_t>(strings_.size());
            strings_.push_back(std::move(decoded));
            append(NodeKind::Entity, pos, end, idx);
            return end;
        }
        text(pos, pos + 1);
        return pos + 1;
    }

    // ---- emphasis ----
    void process_emphasis(std::uint32_t bottom) {
        // openers_bottom per delimiter character, run length mod 3 and can_open.
        std::array<std::uint32_t, 3 * 3 * 2> openers_bottom;
        openers_bottom.fill(bottom);
        std::uint32_t closer =
            bottom == kNone ? (delims_.empty() ? kNone : 0) : delim_after(bottom);
        while (closer != kNone) {
            const Delim cd = delim(closer);
            if (!cd.can_close) {
                closer = delim_after(closer);
                continue;
            }
            int ci = cd.ch == '*' ? 0 : cd.ch == '_' ? 1 : 2;
            std::size_t slot = static_cast<std::size_t>(
                ci * 6 + static_cast<int>(cd.count % 3) * 2 + (cd.can_open ? 1 : 0));
            std::uint32_t opener = cd.prev;
            bool found = false;
            while (opener != bottom && opener != openers_bottom[slot] && opener != kNone) {
                count_work(1);
                const Delim od = delim(opener);
                if (od.ch == cd.ch && od.can_open) {
                    if (cd.ch == '~') {
                        if (od.count == cd.count) {
                            found = true;
                            break;
                        }
                    } else {
                        bool odd = (od.can_close || cd.can_open) &&
                                   (od.count + cd.count) % 3 == 0 &&
                                   !(od.count % 3 == 0 && cd.count % 3 == 0);
                        if (!odd) {
                            found = true;
                            break;
                        }
                    }
                }
                opener = od.prev;
            }
            std::uint32_t next = delim_after(closer);
            if (found) {
                Node& on = nodes_[delims_[opener].node];
                Node& cn = nodes_[cd.node];
                std::size_t olen = on.end - on.start;
                std::size_t clen = cn.end - cn.start;
                std::size_t use = cd.ch == '~' ? clen : (olen >= 2 && clen >= 2 ? 2 : 1);
                TagKind kind = cd.ch == '~' ? TagKind::Strikethrough
                               : use == 2   ? TagKind::Strong
                                            : TagKind::Emphasis;
                std::uint32_t onode = delims_[opener].node;
                std::uint32_t cnode = cd.node;
                // The opener gives its last `use` characters to an Open node, the closer its
                // first to a Close node; a run used up becomes that node itself.
                std::uint32_t open_node = onode;
                if (olen == use) {
                    nodes_[onode].kind = NodeKind::Open;
                } else {
                    nodes_[onode].end -= static_cast<std::uint32_t>(use);
                    open_node = insert_after(onode, NodeKind::Open, nodes_[onode].end,
                                             nodes_[onode].end + use, 0);
                }
                if (clen > use) {
                    std::uint32_t rest = insert_after(
                        cnode, NodeKind::Delim, nodes_[cnode].start + use, nodes_[cnode].end, 0);
                    nodes_[rest].delim_count = nodes_[cnode].delim_count;
                    nodes_[rest].delim_flags = nodes_[cnode].delim_flags;
                    nodes_[cnode].end = nodes_[cnode].start + static_cast<std::uint32_t>(use);
                    delims_[closer].node = rest;
                }
                nodes_[cnode].kind = NodeKind::Close;
                nodes_[open_node].tag = nodes_[cnode].tag = kind;
                nodes_[open_node].aux = cnode;
                nodes_[cnode].aux = open_node;
                // Delimiters between the pair are no longer candidates.
                delims_[closer].prev = opener;
                if (olen == use) remove_delim(opener, closer);
                if (clen == use) {
                    remove_delim(closer, next);
                    closer = next;
                }
                // Otherwise the same closer is tried again with what is left of it.
            } else {
                openers_bottom[slot] = cd.prev;
                if (!cd.can_open) remove_delim(closer, next);
                closer = next;
            }
        }
        // Everything above the bottom is done.
        delims_.resize(bottom == kNone ? 0 : bottom + 1);
        delim_top_ = bottom;
    }

    // ---- emission ----
    void emit_text(std::size_t a, std::size_t b) {
        while (a < b) {
            std::size_t p = map_->segment_at(a);
            const Segment& seg = map_->segments()[p];
            std::size_t e = std::min(b, seg.buf + seg.len);
            if (e <= a) {
                // A joiner position: never text.
                ++a;
                continue;
            }
            // [a, e) lies within the segment: its source is one slice, found without looking
            // the segment up again.
            const std::size_t from = seg.src + (a - seg.buf);
            push_text(*out_, EventKind::Text, Str(cx_->source.substr(from, e - a)),
                      ByteRange{from, from + (e - a)});
            a = e;
        }
    }

    Str code_content(std::size_t a, std::size_t b) const {
        std::string_view raw = buf_.substr(a, b - a);
        bool has_nl = raw.find('\n') != std::string_view::npos;
        bool strip = raw.size() >= 2 && (raw.front() == ' ' || raw.front() == '\n') &&
                     (raw.back() == ' ' || raw.back() == '\n') &&
                     raw.find_first_not_of(" \n") != std::string_view::npos;
        if (strip) {
            ++a;
            --b;
        }
        if (!has_nl) return slice(a, b);
        std::string s(buf_.substr(a, b - a));
        for (char& c : s)
            if (c == '\n') c = ' ';
        return Str::owned(std::move(s));
    }

    // Emits the text before node i and the node's events; returns the next node. Leftover
    // delimiters and brackets are text.
    std::uint32_t emit_node(std::uint32_t i) {
        const Node& n = nodes_[i];
        if (n.kind == NodeKind::Delim || n.kind == NodeKind::Bracket) return n.next;
        if (n.start > text_from_) emit_text(text_from_, n.start);
        text_from_ = std::max<std::size_t>(text_from_, n.end);
        switch (n.kind) {
            case NodeKind::Delim:
            case NodeKind::Bracket:
                break;
            case NodeKind::Escaped:
                push_text(*out_, EventKind::Text, slice(n.start + 1, n.end), range(n.start + 1, n.end));
                break;
            case NodeKind::Entity:
                push_text(*out_, EventKind::Text, Str::owned(strings_[n.aux]), range(n.start, n.end));
                break;
            case NodeKind::Code:
                push_text(*out_, EventKind::Code, code_content(n.start + n.aux, n.end - n.aux),
                          range(n.start, n.end));
                break;
            case NodeKind::Math:
            case NodeKind::DisplayMath:
                push_text(*out_, n.kind == NodeKind::Math ? EventKind::InlineMath : EventKind::DisplayMath,
                          slice(n.start + n.aux, n.end - n.aux), range(n.start, n.end));
                break;
            case NodeKind::Html:
                push_text(*out_, EventKind::InlineHtml, slice(n.start, n.end), range(n.start, n.end));
                break;
            case NodeKind::SoftBreak:
            case NodeKind::HardBreak: {
                std::size_t nl = n.aux;
                const Segment& seg = map_->segments()[map_->segment_at(nl)];
                std::size_t from = nl;
                if (n.kind == NodeKind::HardBreak) {
                    if (buf_[n.start] == '\\') {
                        from = n.start;
                    } else {
                        while (from > n.start && buf_[from - 1] == ' ') --from;
                    }
                }
                push_event(*out_, n.kind == NodeKind::SoftBreak ? EventKind::SoftBreak : EventKind::HardBreak,
                           ByteRange{map_->src(from), seg.eol_end});
                break;
            }
            case NodeKind::FootnoteRef:
                push_text(*out_, EventKind::FootnoteReference, slice(n.start + 2, n.end - 1),
                          range(n.start, n.end));
                break;
            case NodeKind::Open:
            case NodeKind::Close: {
                bool open = n.kind == NodeKind::Open;
                if (n.tag == TagKind::Link || n.tag == TagKind::Image) {
                    const LinkRecord& link = links_[n.aux];
                    ByteRange r = range(link.start, link.end);
                    if (open)
                        push_event(*out_, EventKind::Start, r).tag = link_tag(link, true);
                    else
                        end_tag(push_event(*out_, EventKind::End, r).tag, link);
                } else {
                    ByteRange r = open ? range(n.start, nodes_[n.aux].end)
                                       : range(nodes_[n.aux].start, n.end);
                    push_tag(*out_, open ? EventKind::Start : EventKind::End, n.tag, r);
                }
                break;
            }
        }
        return n.next;
    }

    void reset() {
        nodes_.clear();
        first_ = last_ = cursor_ = kNone;
        links_.clear();
        strings_.clear();
        delims_.clear();
        delim_top_ = kNone;
        brackets_.clear();
        deactivated_below_ = 0;
        task_ = false;
        emit_text_from_ = std::string_view::npos;
        // Clearing a hash table that held entries once costs its whole bucket array.
        if (ticks_scanned_) {
            for (TickRuns& r : short_ticks_) {
                r.at.clear();
                r.cursor = 0;
            }
            if (!long_ticks_.empty()) long_ticks_.clear();
        }
        ticks_scanned_ = false;
        if (math_indexed_) {
            depth_at_.clear();
            dollars_.clear();
            closers_.clear();
        }
        math_indexed_ = false;
        html_memo_ = HtmlMemo{};
        memo_close_ = memo_bar_ = memo_lbracket_ = memo_rbracket_ = memo_newline_ = FindMemo{};
        memo_dq_ = memo_sq_ = memo_paren_ = FindMemo{};
    }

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

InlineEvents::InlineEvents() : impl_(std::make_unique<InlineParser>()) {}
InlineEvents::~InlineEvents() = default;

void InlineEvents::parse(const InlineContext& context, const SourceMap& map, bool task_marker) {
    impl_->parse_block(context, map, task_marker);
}

bool InlineEvents::emit(EventQueue& out, std::size_t max) {
    return impl_->emit(out, max);
}

}  // namespace tavrik::commonmark::detail
