#include "core/commonmark/block_parser.h"

#include <algorithm>
#include <cstring>

#include "core/commonmark/scanners.h"
#include "core/commonmark/source_map.h"
#include "core/commonmark/table_row.h"

namespace tavrik::commonmark::detail {
namespace {

// Containers nest at most this deep; deeper markers are read as text. Keeps the per-line
// container walk bounded on hostile input.
constexpr std::uint16_t kMaxDepth = 100;

bool accepts_lines(BlockType t) {
    return t == BlockType::Paragraph || t == BlockType::Heading || t == BlockType::CodeBlock ||
           t == BlockType::HtmlBlock || t == BlockType::Table || t == BlockType::ThematicBreak;
}

bool can_contain(BlockType parent, BlockType child) {
    switch (parent) {
        case BlockType::Document:
        case BlockType::BlockQuote:
        case BlockType::Item:
            return child != BlockType::Item;
        case BlockType::FootnoteDefinition:
            return child != BlockType::Item && child != BlockType::FootnoteDefinition;
        case BlockType::List:
            return child == BlockType::Item;
        default:
            return false;
    }
}

class BlockParser {
public:
    BlockParser(std::string_view text, const Options& options, BlockTree& tree)
        : text_(text), options_(options), t_(tree) {}

    void run() {
        // Reserved room is only touched as it is used, while growing copies every block: room
        // for short blocks (a note's list items and one-line paragraphs) costs nothing unused.
        t_.blocks.reserve(text_.size() / 32 + 4);
        t_.lines.reserve(text_.size() / 24 + 4);
        Block doc;
        doc.type = BlockType::Document;
        doc.end = text_.size();
        t_.blocks.push_back(doc);
        tip_ = 0;
        // A byte-order mark is not content; ranges still count from the first byte.
        std::size_t pos = text_.starts_with("\xEF\xBB\xBF") ? 3 : 0;
        // Carriage returns are rare: remember the next one instead of testing every byte.
        std::size_t next_cr = text_.find('\r');
        while (pos < text_.size()) {
            if (next_cr != std::string_view::npos && next_cr < pos) next_cr = text_.find('\r', pos);
            const void* nl = std::memchr(text_.data() + pos, '\n', text_.size() - pos);
            std::size_t end =
                nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - text_.data())
                   : text_.size();
            if (next_cr < end) end = next_cr;
            std::size_t eol = end;
            if (eol < text_.size()) {
                if (text_[eol] == '\r' && eol + 1 < text_.size() && text_[eol + 1] == '\n')
                    eol += 2;
                else
                    eol += 1;
            }
            process_line(pos, end, eol);
            pos = eol;
        }
        while (tip_ != kNone) tip_ = finalize(tip_);
    }

private:
    Block& b(std::uint32_t i) { return t_.blocks[i]; }
    char peek(std::size_t i) const { return i < line_end_ ? text_[i] : '\n'; }

    void find_first_nonspace() {
        std::size_t i = offset_;
        std::size_t col = column_;
        while (i < line_end_) {
            count_work(1);
            char c = text_[i];
            if (c == ' ') {
                ++i;
                ++col;
            } else if (c == '\t') {
                col += 4 - (col % 4);
                ++i;
            } else {
                break;
            }
        }
        first_nonspace_ = i;
        indent_ = col - column_;
        blank_ = i >= line_end_;
    }

    void advance_offset(std::size_t count, bool columns) {
        while (count > 0 && offset_ < line_end_) {
            char c = text_[offset_];
            if (c == '\t') {
                std::size_t to_tab = 4 - (column_ % 4);
                if (columns) {
                    partially_consumed_tab_ = to_tab > count;
                    std::size_t adv = std::min(count, to_tab);
                    column_ += adv;
                    if (!partially_consumed_tab_) ++offset_;
                    count -= adv;
                } else {
                    partially_consumed_tab_ = false;
                    column_ += to_tab;
                    ++offset_;
                    --count;
                }
            } else {
                partially_consumed_tab_ = false;
                ++offset_;
                ++column_;
                --count;
            }
        }
    }

    void add_line(std::uint32_t block, std::size_t from) {
        std::size_t start = from;
        std::uint32_t pad = 0;
        if (partially_consumed_tab_ && from == offset_) {
            start = from + 1;
            pad = static_cast<std::uint32_t>(4 - (column_ % 4));
        }
        LineSlice s = LineSlice::make(start, line_end_, eol_end_, pad);
        Block& bl = b(block);
        if (bl.line_count == 0) {
            bl.first_line = static_cast<std::uint32_t>(t_.lines.size());
            // A paragraph whose lines all became definitions starts again at its next line.
            if (bl.type == BlockType::Paragraph) bl.start = start;
        }
        t_.lines.push_back(s);
        ++bl.line_count;
        bl.end = line_end_;
    }

    std::uint32_t add_child(std::uint32_t parent, BlockType type, std::size_t start) {
        close_unmatched();
        while (!can_contain(b(parent).type, type)) parent = finalize(parent);
        auto idx = static_cast<std::uint32_t>(t_.blocks.size());
        Block child;
        child.type = type;
        child.parent = parent;
        child.start = start;
        child.end = line_end_;
        child.depth = static_cast<std::uint16_t>(b(parent).depth + 1);
        t_.blocks.push_back(child);
        Block& p = b(parent);
        if (p.last_child != kNone) {
            b(p.last_child).next = idx;
            prev_.resize(t_.blocks.size(), kNone);
            prev_[idx] = p.last_child;
        } else {
            p.first_child = idx;
        }
        p.last_child = idx;
        tip_ = idx;
        return idx;
    }

    void unlink(std::uint32_t idx) {
        prev_.resize(t_.blocks.size(), kNone);
        Block& bl = b(idx);
        Block& p = b(bl.parent);
        std::uint32_t before = prev_[idx];
        if (before != kNone)
            b(before).next = bl.next;
        else
            p.first_child = bl.next;
        if (bl.next != kNone)
            prev_[bl.next] = before;
        else
            p.last_child = before;
    }

    void close_unmatched() {
        if (unmatched_closed_) return;
        while (tip_ != last_matched_) tip_ = finalize(tip_);
        unmatched_closed_ = true;
    }

    // Whether a block's last line was blank, looking through trailing lists and items. Answers
    // are kept: nested lists are closed innermost first, so every level asks only once.
    bool ends_with_blank_line(std::uint32_t i) {
        if (blank_end_.size() < t_.blocks.size()) blank_end_.resize(t_.blocks.size(), -1);
        std::uint32_t start = i;
        bool result = false;
        while (i != kNone) {
            count_work(1);
            if (blank_end_[i] >= 0) {
                result = blank_end_[i] == 1;
                break;
            }
            const Block& bl = t_.blocks[i];
            if (bl.last_line_blank) {
                result = true;
                break;
            }
            if (bl.type == BlockType::List || bl.type == BlockType::Item)
                i = bl.last_child;
            else
                break;
        }
        blank_end_[start] = result ? 1 : 0;
        return result;
    }

    // Closes a block; returns its parent.
    std::uint32_t finalize(std::uint32_t idx) {
        Block& bl = b(idx);
        bl.open = false;
        std::uint32_t parent = bl.parent;
        switch (bl.type) {
            case BlockType::Paragraph:
                extract_definitions(idx);
                if (b(idx).line_count == 0) unlink(idx);
                break;
            case BlockType::CodeBlock:
                if (!bl.fenced) {
                    while (bl.line_count > 0) {
                        const LineSlice& s = t_.lines[bl.first_line + bl.line_count - 1];
                        bool blank = true;
                        for (std::size_t i = s.start; i < s.end(); ++i)
                            if (!is_space_or_tab(text_[i])) blank = false;
                        if (!blank) break;
                        --bl.line_count;
                    }
                    if (bl.line_count > 0)
                        bl.end = t_.lines[bl.first_line + bl.line_count - 1].end();
                }
                break;
            case BlockType::List: {
                bool tight = true;
                for (std::uint32_t item = bl.first_child; item != kNone && tight;
                     item = b(item).next) {
                    if (b(item).last_line_blank && b(item).next != kNone) tight = false;
                    for (std::uint32_t sub = b(item).first_child; sub != kNone && tight;
                         sub = b(sub).next) {
                        if (ends_with_blank_line(sub) &&
                            (b(item).next != kNone || b(sub).next != kNone))
                            tight = false;
                    }
                }
                b(idx).tight = tight;
                break;
            }
            default:
                break;
        }
        Block& fin = b(idx);
        if (fin.last_child != kNone) fin.end = std::max(fin.end, b(fin.last_child).end);
        if (parent != kNone) b(parent).end = std::max(b(parent).end, fin.end);
        return parent;
    }

    // Link reference definitions at the start of a paragraph become definitions.
    void extract_definitions(std::uint32_t idx) {
        Block& bl = b(idx);
        if (bl.line_count == 0 || text_[t_.lines[bl.first_line].start] != '[') return;
        SourceMap map;
        for (std::uint32_t i = 0; i < bl.line_count; ++i) {
            const LineSlice& s = t_.lines[bl.first_line + i];
            map.add(text_, s.start, s.end() - s.start, s.eol_end(), i + 1 < bl.line_count);
        }
        map.finish();
        std::string_view buf = map.buf();
        std::size_t pos = 0;
        while (pos < buf.size() && buf[pos] == '[') {
            auto end = parse_definition(map, buf, pos);
            if (!end) break;
            pos = *end;
        }
        if (pos == 0) return;
        // pos is at a line start or the end of the buffer.
        std::uint32_t consumed = 0;
        if (pos >= buf.size()) {
            consumed = bl.line_count;
        } else {
            consumed = static_cast<std::uint32_t>(map.segment_at(pos));
        }
        bl.first_line += consumed;
        bl.line_count -= consumed;
        if (bl.line_count > 0) bl.start = t_.lines[bl.first_line].start;
    }

    Str slice(const SourceMap& map, std::size_t a, std::size_t b) {
        if (map.same_segment(a, b)) return Str(text_.substr(map.src(a), b - a));
        return Str::owned(std::string(map.buf().substr(a, b - a)));
    }

    Str resolved(const SourceMap& map, std::size_t a, std::size_t b) {
        std::string_view raw = map.buf().substr(a, b - a);
        if (needs_unescape(raw)) return Str::owned(unescape(raw));
        return slice(map, a, b);
    }

    // One definition at pos; returns the position after its line, or none.
    std::optional<std::size_t> parse_definition(const SourceMap& map, std::string_view buf,
                                                std::size_t pos) {
        auto label_end = scan_link_label(buf, pos);
        if (!label_end || *label_end >= buf.size() || buf[*label_end] != ':') return std::nullopt;
        auto skip_ws_one_newline = [&](std::size_t i) {
            while (i < buf.size() && is_space_or_tab(buf[i])) ++i;
            if (i < buf.size() && buf[i] == '\n') {
                ++i;
                while (i < buf.size() && is_space_or_tab(buf[i])) ++i;
            }
            return i;
        };
        std::size_t i = skip_ws_one_newline(*label_end + 1);
        auto dest = scan_link_destination(buf, i);
        if (!dest) return std::nullopt;
        std::size_t after_dest = dest->end;
        auto line_end_from = [&](std::size_t j) -> std::optional<std::size_t> {
            while (j < buf.size() && is_space_or_tab(buf[j])) ++j;
            if (j >= buf.size()) return j;
            if (buf[j] == '\n') return j + 1;
            return std::nullopt;
        };
        std::optional<std::size_t> end;
        std::optional<Title> title;
        std::size_t t = skip_ws_one_newline(after_dest);
        if (t > after_dest && t < buf.size()) {
            title = scan_link_title(buf, t);
            if (title) {
                end = line_end_from(title->end);
                if (!end) title.reset();
            }
        }
        if (!end) {
            end = line_end_from(after_dest);
            if (!end) return std::nullopt;
        }
        std::string_view label = buf.substr(pos + 1, *label_end - 1 - (pos + 1));
        std::string key = normalize_label(label);
        if (key.empty()) return std::nullopt;
        ReferenceDefinition def;
        def.label = slice(map, pos + 1, *label_end - 1);
        def.dest = resolved(map, dest->content_start, dest->content_end);
        if (title) def.title = resolved(map, title->content_start, title->content_end);
        // The span ends with the definition's last byte, before its line ending.
        std::size_t last = *end;
        if (last > 0 && buf[last - 1] == '\n') --last;
        def.span = ByteRange{map.src(pos), map.src(last - 1) + 1};
        auto index = static_cast<std::uint32_t>(t_.definitions.size());
        t_.definitions.push_back(std::move(def));
        t_.definition_index.emplace(std::move(key), index);
        return *end;
    }

    // Returns the deepest container the line continues, or kNone when the line is used up.
    std::uint32_t check_open_blocks(bool* all_matched) {
        std::uint32_t container = 0;
        *all_matched = true;
        while (b(container).last_child != kNone && b(b(container).last_child).open) {
            count_work(1);
            container = b(container).last_child;
            find_first_nonspace();
            Block& bl = b(container);
            bool indented = indent_ >= 4;
            bool matched = true;
            switch (bl.type) {
                case BlockType::BlockQuote:
                    if (!indented && peek(first_nonspace_) == '>') {
                        advance_offset(indent_ + 1, true);
                        if (is_space_or_tab(peek(offset_))) advance_offset(1, true);
                        bl.end = line_end_;
                    } else {
                        matched = false;
                    }
                    break;
                case BlockType::Item:
                    if (blank_) {
                        if (bl.first_child == kNone)
                            matched = false;
                        else
                            advance_offset(first_nonspace_ - offset_, false);
                    } else if (indent_ >= bl.marker_offset + bl.padding) {
                        advance_offset(bl.marker_offset + bl.padding, true);
                        bl.end = line_end_;
                    } else {
                        matched = false;
                    }
                    break;
                case BlockType::FootnoteDefinition:
                    if (blank_) {
                        advance_offset(first_nonspace_ - offset_, false);
                    } else if (indented) {
                        advance_offset(4, true);
                        bl.end = line_end_;
                    } else {
                        matched = false;
                    }
                    break;
                case BlockType::CodeBlock:
                    if (bl.fenced) {
                        if (!indented && peek(first_nonspace_) == bl.marker) {
                            std::size_t i = first_nonspace_;
                            while (i < line_end_ && text_[i] == bl.marker) ++i;
                            std::size_t run = i - first_nonspace_;
                            while (i < line_end_ && is_space_or_tab(text_[i])) ++i;
                            if (run >= bl.fence_len && i >= line_end_) {
                                bl.end = line_end_;
                                tip_ = finalize(container);
                                return kNone;
                            }
                        }
                        std::size_t n = bl.fence_offset;
                        while (n > 0 && is_space_or_tab(peek(offset_))) {
                            advance_offset(1, true);
                            --n;
                        }
                    } else if (indented) {
                        advance_offset(4, true);
                    } else if (blank_) {
                        advance_offset(first_nonspace_ - offset_, false);
                    } else {
                        matched = false;
                    }
                    break;
                case BlockType::HtmlBlock:
                    if (bl.html_type >= 6 && blank_) matched = false;
                    break;
                case BlockType::Paragraph:
                    if (blank_) matched = false;
                    break;
                case BlockType::Table:
                    if (blank_ || is_lone_pipe()) matched = false;
                    break;
                case BlockType::List:
                    break;
                default:
                    matched = false;
                    break;
            }
            if (!matched) {
                *all_matched = false;
                return b(container).parent;
            }
        }
        return container;
    }

    bool is_lone_pipe() const {
        std::size_t e = line_end_;
        while (e > first_nonspace_ && is_space_or_tab(text_[e - 1])) --e;
        return e == first_nonspace_ + 1 && text_[first_nonspace_] == '|';
    }

    // "#" run of an ATX heading at first_nonspace_; level or 0.
    int atx_level() const {
        std::size_t i = first_nonspace_;
        while (i < line_end_ && text_[i] == '#') ++i;
        std::size_t n = i - first_nonspace_;
        if (n == 0 || n > 6) return 0;
        if (i < line_end_ && !is_space_or_tab(text_[i])) return 0;
        return static_cast<int>(n);
    }

    int setext_level() const {
        char c = peek(first_nonspace_);
        if (c != '=' && c != '-') return 0;
        std::size_t i = first_nonspace_;
        while (i < line_end_ && text_[i] == c) ++i;
        while (i < line_end_ && is_space_or_tab(text_[i])) ++i;
        if (i < line_end_) return 0;
        return c == '=' ? 1 : 2;
    }

    bool thematic_break() const {
        char c = peek(first_nonspace_);
        if (c != '*' && c != '-' && c != '_') return false;
        int count = 0;
        for (std::size_t i = first_nonspace_; i < line_end_; ++i) {
            if (text_[i] == c)
                ++count;
            else if (!is_space_or_tab(text_[i]))
                return false;
        }
        return count >= 3;
    }

    // A list marker at first_nonspace_: its length, with the list fields filled.
    std::size_t list_marker(bool interrupts_paragraph, bool* ordered, char* marker,
                            std::uint64_t* start) const {
        std::size_t i = first_nonspace_;
        char c = peek(i);
        std::size_t len = 0;
        if (c == '-' || c == '+' || c == '*') {
            *ordered = false;
            *marker = c;
            len = 1;
        } else if (is_ascii_digit(c)) {
            std::uint64_t n = 0;
            std::size_t j = i;
            while (j < line_end_ && is_ascii_digit(text_[j]) && j - i < 10) {
                n = n * 10 + static_cast<std::uint64_t>(text_[j] - '0');
                ++j;
            }
            if (j - i > 9) return 0;
            char d = peek(j);
            if (d != '.' && d != ')') return 0;
            if (interrupts_paragraph && n != 1) return 0;
            *ordered = true;
            *marker = d;
            *start = n;
            len = j - i + 1;
        } else {
            return 0;
        }
        char after = peek(i + len);
        if (!(after == '\n' || is_space_or_tab(after))) return 0;
        if (interrupts_paragraph) {
            std::size_t j = i + len;
            while (j < line_end_ && is_space_or_tab(text_[j])) ++j;
            if (j >= line_end_) return 0;
        }
        return len;
    }

    // "[^label]:" at first_nonspace_; returns the position after ":".
    std::size_t footnote_definition(ByteRange* label) const {
        std::size_t i = first_nonspace_;
        if (peek(i) != '[' || peek(i + 1) != '^') return 0;
        std::size_t j = i + 2;
        while (j < line_end_ && text_[j] != ']' && text_[j] != '[' && !is_ws(text_[j]) &&
               j - i < 1000)
            ++j;
        if (j == i + 2 || peek(j) != ']' || peek(j + 1) != ':') return 0;
        *label = ByteRange{i + 2, j};
        return j + 2;
    }

    // The delimiter row of a table under the paragraph's last line.
    bool try_table(std::uint32_t para) {
        if (!options_.tables) return false;
        Block& p = b(para);
        if (p.line_count == 0) return false;
        std::string_view row = text_.substr(first_nonspace_, line_end_ - first_nonspace_);
        if (row.find('|') == std::string_view::npos) return false;
        std::vector<Alignment> aligns;
        if (!parse_delimiter_row(row, &aligns)) return false;
        const LineSlice header = t_.lines[p.first_line + p.line_count - 1];
        std::string_view head = text_.substr(header.start, header.end() - header.start);
        if (p.line_count > 1 && (head.empty() || head[0] != '|')) return false;
        // Under a header ending in a backslash, a delimiter row that also reads as a list item
        // ("- | -") starts the list.
        std::size_t h = head.size();
        while (h > 0 && is_space_or_tab(head[h - 1])) --h;
        if (h > 0 && head[h - 1] == '\\') {
            bool ordered = false;
            char marker = 0;
            std::uint64_t start = 0;
            if (list_marker(true, &ordered, &marker, &start) > 0) return false;
        }
        if (count_table_cells(head) != aligns.size()) return false;

        // The header line leaves the paragraph.
        t_.lines.pop_back();
        --p.line_count;
        std::uint32_t table;
        if (p.line_count == 0) {
            table = para;
            b(table).type = BlockType::Table;
            b(table).start = header.start;
        } else {
            b(para).end = t_.lines[b(para).first_line + b(para).line_count - 1].end();
            unmatched_closed_ = true;
            tip_ = para;
            std::uint32_t parent = finalize(para);
            unmatched_closed_ = true;
            table = add_child(parent, BlockType::Table, header.start);
        }
        Block& tb = b(table);
        tb.first_line = static_cast<std::uint32_t>(t_.lines.size());
        tb.line_count = 1;
        t_.lines.push_back(header);
        tb.aux = static_cast<std::uint32_t>(t_.alignments.size());
        t_.alignments.push_back(std::move(aligns));
        add_line(table, first_nonspace_);
        tip_ = table;
        return true;
    }

    void open_new_blocks(std::uint32_t* container, bool all_matched) {
        bool maybe_lazy = b(tip_).type == BlockType::Paragraph;
        while (b(*container).type != BlockType::CodeBlock &&
               b(*container).type != BlockType::HtmlBlock) {
            count_work(1);
            find_first_nonspace();
            bool indented = indent_ >= 4;
            char c = peek(first_nonspace_);
            BlockType ct = b(*container).type;
            int level = 0;
            int html = 0;
            ByteRange label;
            std::size_t after_label = 0;
            bool ordered = false;
            char marker = 0;
            std::uint64_t start = 1;
            std::size_t marker_len = 0;
            bool room = b(*container).depth < kMaxDepth;
            if (!indented && c == '>' && room) {
                std::size_t at = first_nonspace_;
                advance_offset(first_nonspace_ + 1 - offset_, false);
                if (is_space_or_tab(peek(offset_))) advance_offset(1, true);
                *container = add_child(*container, BlockType::BlockQuote, at);
            } else if (!indented && c == '#' && (level = atx_level()) > 0) {
                std::size_t at = first_nonspace_;
                *container = add_child(*container, BlockType::Heading, at);
                Block& h = b(*container);
                h.level = static_cast<std::uint8_t>(level);
                // Content: after the "#" run and blanks, before an optional closing run.
                std::size_t s = first_nonspace_ + static_cast<std::size_t>(level);
                while (s < line_end_ && is_space_or_tab(text_[s])) ++s;
                std::size_t e = line_end_;
                while (e > s && is_space_or_tab(text_[e - 1])) --e;
                std::size_t k = e;
                while (k > s && text_[k - 1] == '#') --k;
                if (k == s || is_space_or_tab(text_[k - 1])) {
                    e = k;
                    while (e > s && is_space_or_tab(text_[e - 1])) --e;
                }
                h.first_line = static_cast<std::uint32_t>(t_.lines.size());
                h.line_count = 1;
                t_.lines.push_back(LineSlice::make(s, std::max(s, e), eol_end_, 0));
                h.end = line_end_;
                line_done_ = true;
                break;
            } else if (!indented && (c == '`' || c == '~') && open_fence(container)) {
                break;
            } else if (!indented && c == '<' &&
                       (html = html_block_start(std::string_view(text_.data(), line_end_),
                                                first_nonspace_, ct != BlockType::Paragraph)) > 0) {
                // The block's lines keep their indentation, so the block starts with it.
                *container = add_child(*container, BlockType::HtmlBlock, offset_);
                b(*container).html_type = static_cast<std::uint8_t>(html);
                break;
            } else if (!indented && ct == BlockType::Paragraph && (level = setext_level()) > 0 &&
                       setext_heading(*container, level)) {
                line_done_ = true;
                break;
            } else if (!indented && ct == BlockType::Paragraph && all_matched &&
                       tip_ == *container && try_table(*container)) {
                *container = tip_;
                line_done_ = true;
                break;
            } else if (!indented && !(ct == BlockType::Paragraph && !all_matched) &&
                       thematic_break()) {
                *container = add_child(*container, BlockType::ThematicBreak, first_nonspace_);
                line_done_ = true;
                break;
            } else if (options_.footnotes && !indented && c == '[' && room &&
                       (after_label = footnote_definition(&label)) > 0) {
                std::size_t at = first_nonspace_;
                advance_offset(after_label - offset_, false);
                while (is_space_or_tab(peek(offset_))) advance_offset(1, true);
                *container = add_child(*container, BlockType::FootnoteDefinition, at);
                b(*container).info = label;
                t_.footnotes.emplace(
                    normalize_label(text_.substr(label.start, label.end - label.start)),
                    *container);
            } else if (!indented && b(*container).depth + 1 < kMaxDepth &&
                       (marker_len = list_marker(ct == BlockType::Paragraph, &ordered, &marker,
                                                 &start)) > 0) {
                std::size_t at = first_nonspace_;
                auto marker_offset = static_cast<std::uint8_t>(indent_);
                advance_offset(first_nonspace_ + marker_len - offset_, false);
                std::size_t save_offset = offset_;
                std::size_t save_column = column_;
                bool save_partial = partially_consumed_tab_;
                while (column_ - save_column <= 5 && is_space_or_tab(peek(offset_)))
                    advance_offset(1, true);
                std::size_t spaces = column_ - save_column;
                std::uint8_t padding;
                if (spaces >= 5 || spaces < 1 || peek(offset_) == '\n') {
                    padding = static_cast<std::uint8_t>(marker_len + 1);
                    offset_ = save_offset;
                    column_ = save_column;
                    partially_consumed_tab_ = save_partial;
                    if (is_space_or_tab(peek(offset_))) advance_offset(1, true);
                } else {
                    padding = static_cast<std::uint8_t>(marker_len + spaces);
                }
                Block& cur = b(*container);
                if (cur.type != BlockType::List || cur.ordered != ordered || cur.marker != marker) {
                    *container = add_child(*container, BlockType::List, at);
                    Block& list = b(*container);
                    list.ordered = ordered;
                    list.marker = marker;
                    list.list_start = static_cast<std::uint32_t>(start);
                }
                *container = add_child(*container, BlockType::Item, at);
                Block& item = b(*container);
                item.marker_offset = marker_offset;
                item.padding = padding;
            } else if (indented && !maybe_lazy && !blank_) {
                advance_offset(4, true);
                *container = add_child(*container, BlockType::CodeBlock, offset_);
            } else {
                break;
            }
            if (accepts_lines(b(*container).type)) break;
            maybe_lazy = false;
        }
    }

    bool open_fence(std::uint32_t* container) {
        char c = peek(first_nonspace_);
        std::size_t i = first_nonspace_;
        while (i < line_end_ && text_[i] == c) ++i;
        std::size_t run = i - first_nonspace_;
        if (run < 3) return false;
        std::size_t info_start = i;
        while (info_start < line_end_ && is_space_or_tab(text_[info_start])) ++info_start;
        std::size_t info_end = line_end_;
        while (info_end > info_start && is_space_or_tab(text_[info_end - 1])) --info_end;
        if (c == '`' && text_.substr(i, line_end_ - i).find('`') != std::string_view::npos)
            return false;
        std::size_t at = first_nonspace_;
        auto fence_offset = static_cast<std::uint8_t>(indent_);
        *container = add_child(*container, BlockType::CodeBlock, at);
        Block& cb = b(*container);
        cb.fenced = true;
        cb.marker = c;
        cb.fence_len = static_cast<std::uint32_t>(run);
        cb.fence_offset = fence_offset;
        cb.info = ByteRange{info_start, info_end};
        cb.end = line_end_;
        line_done_ = true;
        return true;
    }

    bool setext_heading(std::uint32_t para, int level) {
        extract_definitions(para);
        Block& p = b(para);
        if (p.line_count == 0) return false;
        p.type = BlockType::Heading;
        p.setext = true;
        p.level = static_cast<std::uint8_t>(level);
        p.end = line_end_;
        return true;
    }

    void add_text(std::uint32_t container) {
        find_first_nonspace();
        Block& c = b(container);
        if (blank_ && c.last_child != kNone) b(c.last_child).last_line_blank = true;
        bool last_blank =
            blank_ && c.type != BlockType::BlockQuote && c.type != BlockType::Heading &&
            c.type != BlockType::ThematicBreak && !(c.type == BlockType::CodeBlock && c.fenced) &&
            !(c.type == BlockType::Item && c.first_child == kNone && c.start >= line_start_);
        c.last_line_blank = last_blank;
        for (std::uint32_t p = c.parent; p != kNone; p = b(p).parent) b(p).last_line_blank = false;

        if (line_done_) return;
        if (tip_ != last_matched_ && container == last_matched_ && !blank_ &&
            b(tip_).type == BlockType::Paragraph) {
            // Lazy continuation line.
            add_line(tip_, first_nonspace_);
            return;
        }
        close_unmatched();
        switch (c.type) {
            case BlockType::CodeBlock:
                add_line(container, offset_);
                break;
            case BlockType::HtmlBlock: {
                add_line(container, offset_);
                int type = b(container).html_type;
                if (type <= 5 && html_block_ends(type, text_.substr(first_nonspace_,
                                                                    line_end_ - first_nonspace_)))
                    tip_ = finalize(container);
                break;
            }
            case BlockType::Paragraph:
            case BlockType::Table:
                if (!blank_) add_line(container, first_nonspace_);
                break;
            case BlockType::Heading:
            case BlockType::ThematicBreak:
                break;
            default:
                if (!blank_) {
                    std::uint32_t p = add_child(container, BlockType::Paragraph, first_nonspace_);
                    add_line(p, first_nonspace_);
                }
                break;
        }
    }

    void process_line(std::size_t start, std::size_t end, std::size_t eol) {
        count_work(eol - start + 1);
        line_start_ = start;
        line_end_ = end;
        eol_end_ = eol;
        offset_ = start;
        column_ = 0;
        partially_consumed_tab_ = false;
        line_done_ = false;
        unmatched_closed_ = false;
        bool all_matched = true;
        std::uint32_t container = check_open_blocks(&all_matched);
        if (container == kNone) return;
        last_matched_ = container;
        open_new_blocks(&container, all_matched);
        add_text(container);
    }

    std::string_view text_;
    const Options& options_;
    BlockTree& t_;
    std::vector<std::uint32_t> prev_;
    std::vector<std::int8_t> blank_end_;
    std::uint32_t tip_ = 0;
    std::uint32_t last_matched_ = 0;
    std::size_t line_start_ = 0;
    std::size_t line_end_ = 0;
    std::size_t eol_end_ = 0;
    std::size_t offset_ = 0;
    std::size_t column_ = 0;
    bool partially_consumed_tab_ = false;
    std::size_t first_nonspace_ = 0;
    std::size_t indent_ = 0;
    bool blank_ = false;
    bool line_done_ = false;
    bool unmatched_closed_ = false;
};

}  // namespace

BlockTree parse_blocks(std::string_view text, const Options& options) {
    BlockTree tree;
    BlockParser(text, options, tree).run();
    return tree;
}

}  // namespace tavrik::commonmark::detail
