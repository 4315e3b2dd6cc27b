#include <algorithm>
#include <optional>

#include "core/commonmark/block_parser.h"
#include "core/commonmark/event.h"
#include "core/commonmark/event_queue.h"
#include "core/commonmark/inline_parser.h"
#include "core/commonmark/scanners.h"
#include "core/commonmark/source_map.h"
#include "core/commonmark/table_row.h"

namespace tavrik::commonmark {

using namespace detail;

class ParserImpl {
public:
    ParserImpl(std::string_view text, Options options, BrokenLinkCallback broken_link)
        : text_(text), options_(options), broken_link_(std::move(broken_link)) {
        tree_ = parse_blocks(text_, options_);
        cx_.source = text_;
        cx_.options = &options_;
        cx_.tree = &tree_;
        cx_.broken_link = &broken_link_;
        next_ = tree_.blocks[0].first_child;
        queue_.reserve(64);
        has_nul_ = text_.find('\0') != std::string_view::npos;
        if (has_nul_) {
            for (ReferenceDefinition& d : tree_.definitions) {
                replace_nul(d.label);
                replace_nul(d.dest);
                replace_nul(d.title);
            }
        }
    }

    Event* next() {
        while (qpos_ >= queue_.size()) {
            queue_.clear();
            qpos_ = 0;
            if (!produce()) return nullptr;
        }
        Event& event = queue_[qpos_++];
        if (has_nul_) {
            replace_nul(event.text);
            replace_nul(event.tag.info);
            replace_nul(event.tag.label);
            replace_nul(event.tag.dest);
            replace_nul(event.tag.title);
            replace_nul(event.tag.id);
        }
        return &event;
    }

    const std::vector<ReferenceDefinition>& definitions() const { return tree_.definitions; }

private:
    // U+0000 reaches no consumer: it becomes U+FFFD in every text (ranges are unchanged).
    static void replace_nul(Str& s) {
        if (s.view().find('\0') == std::string_view::npos) return;
        std::string out;
        out.reserve(s.size() + 8);
        for (char c : s.view()) {
            if (c == '\0')
                out += "\xEF\xBF\xBD";
            else
                out += c;
        }
        s = Str::owned(std::move(out));
    }

    const Block& block(std::uint32_t i) const { return tree_.blocks[i]; }

    // Events are made a batch at a time: a block's inline content, a table's cells and a code
    // block's lines are taken up where the last batch stopped, so that memory does not grow
    // with the size of one block.
    static constexpr std::size_t kBatch = 64;

    // Queues the next events; false at the end of the document.
    bool produce() {
        if (inline_active_) {
            if (inline_.emit(queue_, kBatch)) return true;
            inline_active_ = false;
            if (inline_tail_) {
                Event& end = push_event(queue_, EventKind::End, inline_tail_->range);
                end.tag.kind = inline_tail_->kind;
                end.tag.level = inline_tail_->level;
            }
            return true;
        }
        if (lines_block_ != kNone) {
            leaf_lines();
            return true;
        }
        if (table_.block != kNone) {
            table_step();
            return true;
        }
        return step();
    }

    // The End that follows a block's inline events: a paragraph's, a heading's or a cell's.
    struct InlineTail {
        TagKind kind;
        std::uint8_t level;
        ByteRange range;
    };

    // Parses the mapped inline content; its events follow, then `tail` if any.
    void start_inlines(bool task, std::optional<InlineTail> tail) {
        inline_.parse(cx_, map_, task);
        inline_tail_ = tail;
        inline_active_ = true;
    }

    // Emits the events of the next block boundary; false at the end.
    bool step() {
        if (next_ != kNone) {
            enter(next_);
            return true;
        }
        if (stack_.empty()) return false;
        std::uint32_t b = stack_.back();
        stack_.pop_back();
        leave(b);
        next_ = block(b).next;
        return true;
    }

    ByteRange range_of(const Block& b) const {
        return ByteRange{b.start, std::max(b.start, b.end)};
    }

    // A container's Start or End, written into its queue slot. Its End carries the scalar
    // fields only.
    void push_container(EventKind start_or_end, const Block& b) {
        Tag& t = push_event(queue_, start_or_end, range_of(b)).tag;
        switch (b.type) {
            case BlockType::BlockQuote:
                t.kind = TagKind::BlockQuote;
                break;
            case BlockType::List:
                t.kind = TagKind::List;
                if (b.ordered) t.start = b.list_start;
                break;
            case BlockType::Item:
                t.kind = TagKind::Item;
                break;
            case BlockType::FootnoteDefinition:
                t.kind = TagKind::FootnoteDefinition;
                if (start_or_end == EventKind::Start)
                    t.label = Str(text_.substr(b.info.start, b.info.end - b.info.start));
                break;
            default:
                break;
        }
    }

    bool in_tight_item(const Block& b) const {
        if (b.parent == kNone) return false;
        const Block& p = block(b.parent);
        if (p.type != BlockType::Item) return false;
        return block(p.parent).tight;
    }

    void enter(std::uint32_t i) {
        const Block& b = block(i);
        switch (b.type) {
            case BlockType::BlockQuote:
            case BlockType::List:
            case BlockType::Item:
            case BlockType::FootnoteDefinition:
                push_container(EventKind::Start, b);
                stack_.push_back(i);
                next_ = b.first_child;
                return;
            case BlockType::Paragraph:
                paragraph(i);
                break;
            case BlockType::Heading:
                heading(b);
                break;
            case BlockType::ThematicBreak:
                push_event(queue_, EventKind::Rule, range_of(b));
                break;
            case BlockType::CodeBlock:
                code_block(i);
                break;
            case BlockType::HtmlBlock:
                html_block(i);
                break;
            case BlockType::Table:
                table(i);
                break;
            case BlockType::Document:
                break;
        }
        next_ = b.next;
    }

    void leave(std::uint32_t i) {
        const Block& b = block(i);
        push_container(EventKind::End, b);
    }

    void map_lines(const Block& b) {
        map_.clear();
        for (std::uint32_t k = 0; k < b.line_count; ++k) {
            const LineSlice& s = tree_.lines[b.first_line + k];
            map_.add(text_, s.start, s.end() - s.start, s.eol_end(), k + 1 < b.line_count);
        }
        map_.finish();
    }

    void paragraph(std::uint32_t i) {
        const Block& b = block(i);
        bool tight = in_tight_item(b);
        bool task = options_.tasklists && b.parent != kNone &&
                    block(b.parent).type == BlockType::Item && block(b.parent).first_child == i;
        map_lines(b);
        if (tight) {
            start_inlines(task, std::nullopt);
            return;
        }
        push_tag(queue_, EventKind::Start, TagKind::Paragraph, range_of(b));
        start_inlines(task, InlineTail{TagKind::Paragraph, 0, range_of(b)});
    }

    void push_heading(EventKind start_or_end, const Block& b) {
        Event& e = push_event(queue_, start_or_end, range_of(b));
        e.tag.kind = TagKind::Heading;
        e.tag.level = b.level;
    }

    void heading(const Block& b) {
        push_heading(EventKind::Start, b);
        if (b.line_count == 0) {
            push_heading(EventKind::End, b);
            return;
        }
        map_lines(b);
        start_inlines(false, InlineTail{TagKind::Heading, b.level, range_of(b)});
    }

    // A line of a code or HTML block as text ending in "\n".
    Str line_text(const LineSlice& s) const {
        bool lf = s.end() < text_.size() && text_[s.end()] == '\n';
        if (s.pad() == 0 && lf) return Str(text_.substr(s.start, s.end() - s.start + 1));
        std::string owned(s.pad(), ' ');
        owned.append(text_.substr(s.start, s.end() - s.start));
        owned += '\n';
        return Str::owned(std::move(owned));
    }

    void code_block(std::uint32_t i) {
        const Block& b = block(i);
        Tag& t = push_event(queue_, EventKind::Start, range_of(b)).tag;
        t.kind = TagKind::CodeBlock;
        t.code_kind = b.fenced ? CodeBlockKind::Fenced : CodeBlockKind::Indented;
        if (b.fenced) {
            std::string_view info = text_.substr(b.info.start, b.info.end - b.info.start);
            t.info = needs_unescape(info) ? Str::owned(unescape(info)) : Str(info);
        }
        lines_block_ = i;
        lines_next_ = 0;
    }

    void html_block(std::uint32_t i) {
        push_tag(queue_, EventKind::Start, TagKind::HtmlBlock, range_of(block(i)));
        lines_block_ = i;
        lines_next_ = 0;
    }

    // The next lines of the code or HTML block being emitted, then its end.
    void leaf_lines() {
        const Block& b = block(lines_block_);
        EventKind kind = b.type == BlockType::CodeBlock ? EventKind::Text : EventKind::Html;
        std::uint32_t stop = std::min<std::uint32_t>(b.line_count, lines_next_ + kBatch);
        for (; lines_next_ < stop; ++lines_next_) {
            const LineSlice& s = tree_.lines[b.first_line + lines_next_];
            push_text(queue_, kind, line_text(s), ByteRange{s.start, s.end()});
        }
        if (lines_next_ < b.line_count) return;
        Tag& t = push_event(queue_, EventKind::End, range_of(b)).tag;
        t.kind = b.type == BlockType::CodeBlock ? TagKind::CodeBlock : TagKind::HtmlBlock;
        t.code_kind = b.fenced ? CodeBlockKind::Fenced : CodeBlockKind::Indented;
        lines_block_ = kNone;
    }

    // A table is emitted a cell at a time.
    struct TableState {
        std::uint32_t block = kNone;
        std::uint32_t line = 0;  // the row being emitted, or the next one
        bool in_row = false;
        std::size_t columns = 0;
        std::size_t cell = 0;  // next cell of the row
        std::vector<TableCell> cells;
        std::size_t padding_budget = 0;
    };

    void table(std::uint32_t i) {
        const Block& b = block(i);
        Tag& t = push_event(queue_, EventKind::Start, range_of(b)).tag;
        t.kind = TagKind::Table;
        t.alignments = tree_.alignments[b.aux];
        table_.block = i;
        table_.line = 0;
        table_.in_row = false;
        table_.columns = t.alignments.size();
        // Short rows are padded with empty cells, within a budget: a wide header over many
        // one-cell rows must not multiply into a quadratic output.
        table_.padding_budget = std::max<std::size_t>(4096, 4 * (b.end - b.start));
    }

    void table_step() {
        const Block& b = block(table_.block);
        TableState& ts = table_;
        const TagKind row = ts.line == 0 ? TagKind::TableHead : TagKind::TableRow;
        if (!ts.in_row) {
            if (ts.line >= b.line_count) {
                push_tag(queue_, EventKind::End, TagKind::Table, range_of(b));
                ts.block = kNone;
                return;
            }
            const LineSlice& s = tree_.lines[b.first_line + ts.line];
            push_tag(queue_, EventKind::Start, row, ByteRange{s.start, s.end()});
            split_table_row(text_.substr(s.start, s.end() - s.start), ts.cells);
            ts.cell = 0;
            ts.in_row = true;
            return;
        }
        const LineSlice& s = tree_.lines[b.first_line + ts.line];
        while (ts.cell < ts.columns && queue_.size() < kBatch) {
            std::size_t c = ts.cell++;
            if (c >= ts.cells.size()) {
                if (ts.padding_budget == 0) {
                    ts.cell = ts.columns;
                    break;
                }
                --ts.padding_budget;
                ByteRange r{s.end(), s.end()};
                push_tag(queue_, EventKind::Start, TagKind::TableCell, r);
                push_tag(queue_, EventKind::End, TagKind::TableCell, r);
                continue;
            }
            const TableCell& tc = ts.cells[c];
            ByteRange r{s.start + tc.start, s.start + tc.end};
            push_tag(queue_, EventKind::Start, TagKind::TableCell, r);
            if (tc.end > tc.start) {
                map_.clear();
                std::size_t from = tc.start;
                for (std::size_t d : tc.dropped) {
                    if (d > from) map_.add(text_, s.start + from, d - from, s.eol_end(), false);
                    from = d + 1;
                }
                map_.add(text_, s.start + from, tc.end - from, s.eol_end(), false);
                map_.finish();
                start_inlines(false, InlineTail{TagKind::TableCell, 0, r});
                return;
            }
            push_tag(queue_, EventKind::End, TagKind::TableCell, r);
        }
        if (ts.cell < ts.columns) return;
        push_tag(queue_, EventKind::End, row, ByteRange{s.start, s.end()});
        ts.in_row = false;
        ts.line = ts.line == 0 ? 2 : ts.line + 1;  // the delimiter row is not emitted
    }

    std::string_view text_;
    Options options_;
    BrokenLinkCallback broken_link_;
    BlockTree tree_;
    InlineContext cx_;
    SourceMap map_;
    EventQueue queue_;
    std::size_t qpos_ = 0;
    std::vector<std::uint32_t> stack_;
    std::uint32_t next_ = kNone;
    bool has_nul_ = false;
    InlineEvents inline_;
    bool inline_active_ = false;
    std::optional<InlineTail> inline_tail_;   // what follows the inline events: their element's end
    std::uint32_t lines_block_ = kNone;  // code or HTML block whose lines are being emitted
    std::uint32_t lines_next_ = 0;
    TableState table_;
};

Parser::Parser(std::string_view text, Options options, BrokenLinkCallback broken_link)
    : impl_(std::make_unique<ParserImpl>(text, options, std::move(broken_link))) {}
Parser::~Parser() = default;
Parser::Parser(Parser&&) noexcept = default;
Parser& Parser::operator=(Parser&&) noexcept = default;

std::optional<Event> Parser::next() {
    Event* e = impl_->next();
    if (!e) return std::nullopt;
    return std::move(*e);
}

bool Parser::next(Event& event) {
    Event* e = impl_->next();
    if (!e) return false;
    event = std::move(*e);
    return true;
}

const Event* Parser::next_in_place() {
    return impl_->next();
}

const std::vector<ReferenceDefinition>& Parser::reference_definitions() const {
    return impl_->definitions();
}

std::vector<Event> parse_all(std::string_view text, Options options,
                             BrokenLinkCallback broken_link) {
    Parser p(text, options, std::move(broken_link));
    std::vector<Event> events;
    Event e;
    while (p.next(e)) events.push_back(std::move(e));
    return events;
}

}  // namespace tavrik::commonmark
