#include "core/commonmark/inline_parser_state.h"

#include <algorithm>

namespace tavrik::commonmark::detail {

namespace {

// An End's tag: the scalar fields of the link's Start.
void end_tag(Tag& t, const LinkRecord& link) {
    t.kind = link.kind;
    t.link_type = link.type;
    t.has_alias = link.alias;
}

}  // namespace

bool InlineParser::emit(EventQueue& out, std::size_t max) {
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

Tag InlineParser::link_tag(const LinkRecord& link, bool texts) const {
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

void InlineParser::emit_text(std::size_t a, std::size_t b) {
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

Str InlineParser::code_content(std::size_t a, std::size_t b) const {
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

std::uint32_t InlineParser::emit_node(std::uint32_t i) {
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

bool InlineEvents::emit(EventQueue& out, std::size_t max) {
    return impl_->emit(out, max);
}

}  // namespace tavrik::commonmark::detail
