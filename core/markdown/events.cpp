#include "core/markdown/events.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/markdown/html_tags.h"
#include "core/markdown/line_scanners.h"
#include "core/markdown/link_targets.h"
#include "core/markdown/unicode_text.h"

namespace tavrik {

using namespace mdtext;

namespace cm = commonmark;

commonmark::Options markdown_parser_options(bool math) {
    cm::Options o;
    o.tables = true;
    o.footnotes = true;
    o.strikethrough = true;
    o.tasklists = true;
    o.wikilinks = true;
    o.math = math;
    return o;
}

namespace {

// Display columns of a line's first `bytes` bytes, tabs to stops of four.
std::size_t columns_of(std::string_view line, std::size_t bytes) {
    std::size_t col = 0;
    for (std::size_t i = 0; i < bytes && i < line.size(); ++i) col = line[i] == '\t' ? (col / 4 + 1) * 4 : col + 1;
    return col;
}

// The column where the text of the list item whose marker starts at byte `marker` begins:
// behind the marker and one to four blanks; one column behind the marker when the item's
// line holds nothing more or five blanks or more follow (indented code then starts there).
std::size_t item_text_column(std::string_view line, std::size_t marker) {
    std::size_t end = marker;
    while (end < line.size() && is_ascii_digit(line[end])) ++end;
    end = std::min(end + 1, line.size());
    std::size_t text = end;
    while (text < line.size() && (line[text] == ' ' || line[text] == '\t')) ++text;
    const std::size_t after = columns_of(line, end);
    if (text == line.size()) return after + 1;
    const std::size_t col = columns_of(line, text);
    return col - after >= 5 || col == after ? after + 1 : col;
}

struct PendingLink {
    std::optional<LinkTarget> target;
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t text_end = 0;
    cm::LinkType link_type = cm::LinkType::Inline;
};

struct OpenSpan {
    std::string name;
    std::size_t open_start = 0;
    std::size_t open_end = 0;
    SyntaxStyle style;
};

struct EventContext {
    std::optional<LineRange> paragraph;
    std::vector<StyleMask> inline_stack;
    std::vector<PendingLink> link_stack;
    std::vector<StyleMask> tag_stack;
    std::vector<OpenSpan> span_stack;
    std::size_t quote_depth = 0;
    bool task_done = false;
    // Open block elements, innermost last.
    std::vector<cm::TagKind> blocks;
    // A tight list item holds its text without paragraph events: whether such text is open,
    // and display math that began it, placed once it is known whether the math was all of it.
    bool item_text = false;
    std::optional<LineRange> item_math;
};

bool is_block(cm::TagKind k) {
    switch (k) {
        case cm::TagKind::Paragraph:
        case cm::TagKind::Heading:
        case cm::TagKind::BlockQuote:
        case cm::TagKind::CodeBlock:
        case cm::TagKind::HtmlBlock:
        case cm::TagKind::List:
        case cm::TagKind::Item:
        case cm::TagKind::FootnoteDefinition:
        case cm::TagKind::Table: return true;
        default: return false;
    }
}

bool is_inline(const cm::Event& ev) {
    switch (ev.kind) {
        case cm::EventKind::Start:
        case cm::EventKind::End: return !is_block(ev.tag.kind) && ev.tag.kind != cm::TagKind::TableHead &&
                                        ev.tag.kind != cm::TagKind::TableRow && ev.tag.kind != cm::TagKind::TableCell;
        case cm::EventKind::Html:
        case cm::EventKind::Rule: return false;
        default: return true;
    }
}

class Converter {
public:
    Converter(ParseState& state) : st_(state), text_(state.text) {}

    void event(const cm::Event& ev, std::size_t s, std::size_t e) {
        for (PendingLink& l : ctx_.link_stack) {
            if (!(l.start == s && l.end == e) && l.end >= e) l.text_end = std::max(l.text_end, e);
        }
        // The text of a tight item ends where the item's next block starts or the item ends, as
        // a paragraph would in a loose one: a line's styles must not depend on whether a blank
        // line elsewhere in the list makes it loose.
        const bool in_item = !ctx_.blocks.empty() && ctx_.blocks.back() == cm::TagKind::Item;
        const bool inline_event = is_inline(ev);
        if (in_item && ctx_.item_text) {
            if (!inline_event) {
                end_item_text();
            } else if (ctx_.item_math) {
                place_math(*ctx_.item_math, false);
                ctx_.item_math.reset();
            }
        }
        const bool starts_item_text = in_item && inline_event && !ctx_.item_text;
        if (starts_item_text) ctx_.item_text = true;
        switch (ev.kind) {
            case cm::EventKind::Start: start_tag(ev, s, e); break;
            case cm::EventKind::End: end_tag(ev.tag.kind, ev.tag.link_type); break;
            case cm::EventKind::Text: text(ev, s, e); break;
            case cm::EventKind::Code: code(s, e); break;
            case cm::EventKind::InlineMath:
            case cm::EventKind::DisplayMath: mark_math(s, e, starts_item_text); break;
            case cm::EventKind::Html: html_block(ev, s, e); break;
            case cm::EventKind::InlineHtml: inline_html(s, e); break;
            case cm::EventKind::FootnoteReference:
                if (e >= s + 3) {
                    add_style(st_, s, s + 2, SYNTAX);
                    add_style(st_, s + 2, e - 1, LINK | FOOTNOTE);
                    add_style(st_, e - 1, e, SYNTAX);
                }
                st_.protect(s, e);
                break;
            case cm::EventKind::SoftBreak: break;
            case cm::EventKind::HardBreak:
                if (s < text_.size() && text_[s] == '\\') {
                    add_style(st_, s, s + 1, SYNTAX);
                    st_.protect(s, e);
                }
                break;
            case cm::EventKind::Rule:
                for (std::size_t l = st_.line_of(s), last = st_.last_line_of(s, e); l <= last; ++l) {
                    set_kind(l, LineKind::Rule, LineRole::NoRole());
                }
                add_style(st_, s, e, SYNTAX);
                break;
            case cm::EventKind::TaskListMarker:
                if (e < text_.size() && text_[e] == ' ') ++e;
                add_style(st_, s, e, MARKER);
                st_.protect(s, e);
                ctx_.task_done = ev.checked;
                break;
        }
        if (ev.kind == cm::EventKind::Start && is_block(ev.tag.kind)) ctx_.blocks.push_back(ev.tag.kind);
        if (ev.kind == cm::EventKind::End && is_block(ev.tag.kind) && !ctx_.blocks.empty()) ctx_.blocks.pop_back();
    }

    void finish(cm::Parser& parser, std::size_t base) {
        for (const cm::ReferenceDefinition& def : parser.reference_definitions()) {
            std::size_t line = st_.line_of(def.span.start + base);
            if (auto runs = link_reference_runs(st_.line_text(line))) apply_line_runs(st_, line, *runs);
        }
    }

private:
    StyleMask active() const {
        StyleMask m = 0;
        for (StyleMask b : ctx_.inline_stack) m |= b;
        for (StyleMask b : ctx_.tag_stack) m |= b;
        if (ctx_.task_done) m |= DONE;
        return m;
    }

    bool set_kind(std::size_t line, LineKind kind, LineRole role, std::uint8_t level = 0) {
        if (st_.kind[line] != LineKind::Plain) return false;
        st_.kind[line] = kind;
        st_.role[line] = role;
        if (kind == LineKind::Heading) st_.level[line] = level;
        return true;
    }

    void text(const cm::Event& ev, std::size_t s, std::size_t e) {
        if (s > 0 && s < text_.size() && text_[s - 1] == '\\' && !st_.marked[s - 1]) st_.protect(s, s + 1);
        add_style(st_, s, e, active());
        std::string_view source = text_.substr(s, e - s);
        if (source.size() >= 3 && source.front() == '&' && source.back() == ';' &&
            ev.text.view() != source) {
            add_entity_mark(st_, s, e, ev.text.str());
        }
    }

    void code(std::size_t s, std::size_t e) {
        std::size_t n = 0;
        while (s + n < e && text_[s + n] == '`') ++n;
        StyleMask a = active();
        if (2 * n <= e - s) {
            add_style(st_, s, s + n, a | CODE | SYNTAX);
            add_style(st_, e - n, e, a | CODE | SYNTAX);
            add_style(st_, s + n, e - n, a | CODE);
        } else {
            add_style(st_, s, e, a | CODE | SYNTAX);
        }
        st_.protect(s, e);
    }

    void html_block(const cm::Event& ev, std::size_t s, std::size_t e) {
        std::string_view src = trim_white_start(text_.substr(s, e - s));
        add_style(st_, s, e, !src.empty() && src[0] == '<' ? SYNTAX : 0);
        std::string_view html = ev.text.view();
        if (auto range = summary_range(html)) {
            // Offsets of the event text map onto the source when the parser borrowed it.
            bool in_tag = false;
            for (std::size_t i = 0; i < html.size() && s + i < e; ++i) {
                char c = html[i];
                if (c == '<') in_tag = true;
                bool inside = i >= range->first && i < range->second;
                if (inside && !in_tag) st_.mask[s + i] = STRONG;
                if (c == '>') in_tag = false;
            }
        }
        st_.protect(s, e);
    }

    void inline_html(std::size_t s, std::size_t e) {
        add_style(st_, s, e, SYNTAX);
        st_.protect(s, e);
        std::string_view tag = text_.substr(s, e - s);
        if (auto st = read_style_tag(tag)) {
            ctx_.span_stack.push_back({st->name, s, e, std::move(st->style)});
        } else {
            std::string_view t = trim_white(tag);
            if (t.size() >= 3 && t.substr(0, 2) == "</" && t.back() == '>') {
                std::string name = lower_ascii(trim_white(t.substr(2, t.size() - 3)));
                for (std::size_t k = ctx_.span_stack.size(); k-- > 0;) {
                    if (ctx_.span_stack[k].name == name) {
                        OpenSpan open = std::move(ctx_.span_stack[k]);
                        ctx_.span_stack.erase(ctx_.span_stack.begin() + static_cast<long>(k));
                        add_color_mark(st_, open.open_start, e, open.open_end, s, std::move(open.style));
                        break;
                    }
                }
            }
        }
        auto [bits, edge] = simple_tag_style(tag);
        if (edge == TagEdge::Opening) {
            ctx_.tag_stack.push_back(bits);
        } else if (edge == TagEdge::Closing) {
            for (std::size_t k = ctx_.tag_stack.size(); k-- > 0;) {
                if (ctx_.tag_stack[k] == bits) {
                    ctx_.tag_stack.erase(ctx_.tag_stack.begin() + static_cast<long>(k));
                    break;
                }
            }
        }
    }

    void mark_math(std::size_t s, std::size_t e, bool starts_item_text) {
        std::string_view src = text_.substr(s, e - s);
        std::size_t c = 1;
        bool display = false;
        if (src.size() > 3 && src.substr(0, 2) == "$$" && src.substr(src.size() - 2) == "$$") {
            c = 2;
            display = true;
        } else {
            bool digit_after = e < text_.size() && is_ascii_digit(text_[e]);
            if (!st_.options->dollar_math || digit_after || src.size() < 2) {
                add_style(st_, s, e, active());
                return;
            }
        }
        add_style(st_, s, s + c, MATH | SYNTAX);
        add_style(st_, e - c, e, MATH | SYNTAX);
        add_style(st_, s + c, e - c, MATH);
        st_.protect(s, e);
        if (display && starts_item_text) {
            // Whether it is all of the item's text shows at the next event.
            ctx_.item_math = LineRange{s, e};
            return;
        }
        place_math(LineRange{s, e}, display && ctx_.paragraph &&
                                        trim_white(text_.substr(ctx_.paragraph->start, ctx_.paragraph->end - ctx_.paragraph->start)) == src);
    }

    // Display math that is a whole paragraph makes its lines display-math lines when they are
    // still plain; other math is a span on its line.
    void place_math(LineRange m, bool whole_paragraph) {
        std::string_view src = text_.substr(m.start, m.end - m.start);
        const bool display = src.size() > 3 && src.substr(0, 2) == "$$" && src.substr(src.size() - 2) == "$$";
        const std::size_t c = display ? 2 : 1;
        if (display && whole_paragraph) {
            std::size_t first = st_.line_of(m.start), last = st_.last_line_of(m.start, m.end);
            bool all_plain = true;
            for (std::size_t l = first; l <= last; ++l) {
                if (st_.kind[l] != LineKind::Plain || !(st_.role[l] == LineRole::NoRole())) all_plain = false;
            }
            if (all_plain) {
                for (std::size_t l = first; l <= last; ++l) st_.role[l] = LineRole::of(RoleCode::DisplayMath);
                return;
            }
        }
        const std::size_t s = m.start, e = m.end;
        std::size_t line = st_.line_of(s);
        if (st_.last_line_of(s, e) != line) return;
        std::size_t ls = st_.lines[line].start;
        MathSpan span{s - ls, e - ls, s + c - ls, e - c - ls, display};
        auto& spans = st_.math_spans[line];
        if (std::find(spans.begin(), spans.end(), span) == spans.end()) spans.push_back(span);
    }

    void end_item_text() {
        if (ctx_.item_math) place_math(*ctx_.item_math, true);
        ctx_.item_math.reset();
        ctx_.item_text = false;
        end_block_text();
    }

    void end_block_text() {
        ctx_.paragraph.reset();
        ctx_.tag_stack.clear();
        ctx_.span_stack.clear();
        ctx_.task_done = false;
    }

    void start_tag(const cm::Event& ev, std::size_t s, std::size_t e) {
        const cm::Tag& tag = ev.tag;
        switch (tag.kind) {
            case cm::TagKind::Paragraph: ctx_.paragraph = LineRange{s, e}; break;
            case cm::TagKind::Heading: {
                std::size_t first = st_.line_of(s), last = st_.last_line_of(s, e);
                if (first == last) {
                    set_kind(first, LineKind::Heading, LineRole::NoRole(), tag.level);
                } else {
                    for (std::size_t l = first; l < last; ++l) {
                        set_kind(l, LineKind::Heading, LineRole::of(RoleCode::SetextText, tag.level), tag.level);
                    }
                    set_kind(last, LineKind::SetextUnderline, LineRole::of(RoleCode::SetextUnderline));
                }
                break;
            }
            case cm::TagKind::BlockQuote: block_quote(s, e); break;
            case cm::TagKind::CodeBlock: code_block(tag, s, e); break;
            case cm::TagKind::HtmlBlock:
                st_.html_blocks.push_back({st_.line_of(s), st_.last_line_of(s, e) + 1});
                break;
            case cm::TagKind::List: ctx_.task_done = false; break;
            case cm::TagKind::Item: {
                std::size_t p = s;
                while (p < e && (text_[p] == ' ' || text_[p] == '\t' || text_[p] == '\r' || text_[p] == '\n')) ++p;
                std::size_t line = st_.line_of(p);
                set_kind(line, LineKind::ListItem, LineRole::NoRole());
                std::size_t q = p;
                while (q < e && is_ascii_digit(text_[q])) ++q;
                q = std::min(q + 1, e);
                if (q < text_.size() && (text_[q] == ' ' || text_[q] == '\t') && q < st_.lines[st_.line_of(q)].end &&
                    st_.line_of(q) == line)
                    ++q;
                add_style(st_, p, q, MARKER);
                st_.protect(p, q);
                // The innermost item starting on a line comes last ("- - a").
                const auto depth = static_cast<std::uint8_t>(std::min<std::ptrdiff_t>(
                    std::count(ctx_.blocks.begin(), ctx_.blocks.end(), cm::TagKind::Item) + 1, 255));
                if (ctx_.quote_depth == 0) mark_item_lines(line, st_.last_line_of(s, e), p, depth);
                st_.list_depth[line] = depth;
                st_.item_column[line] = 0;
                st_.item_above[line] = 0;
                break;
            }
            case cm::TagKind::FootnoteDefinition: {
                std::string_view src = text_.substr(s, e - s);
                std::size_t k = src.find("]:");
                if (k != std::string_view::npos && src.substr(0, 2) == "[^") {
                    add_style(st_, s, s + 2, SYNTAX);
                    add_style(st_, s + k, s + k + 2, SYNTAX);
                    add_style(st_, s + 2, s + k, FOOTNOTE);
                    st_.protect(s, s + k + 2);
                }
                break;
            }
            case cm::TagKind::Table:
                for (std::size_t l = st_.line_of(s), last = st_.last_line_of(s, e); l <= last; ++l) {
                    set_kind(l, LineKind::TableLine, LineRole::NoRole());
                }
                break;
            case cm::TagKind::Emphasis: ctx_.inline_stack.push_back(EMPHASIS); break;
            case cm::TagKind::Strikethrough: ctx_.inline_stack.push_back(STRIKE); break;
            case cm::TagKind::Strong:
                ctx_.inline_stack.push_back(e - s >= 2 && text_.substr(s, 2) == "__" ? UNDERLINE : STRONG);
                break;
            case cm::TagKind::Link:
            case cm::TagKind::Image: {
                bool image = s < text_.size() && text_[s] == '!';
                StyleMask bits = LINK;
                if (tag.link_type == cm::LinkType::Autolink || tag.link_type == cm::LinkType::Email) bits = URL;
                else if (tag.link_type == cm::LinkType::WikiLink) bits = WIKILINK;
                ctx_.inline_stack.push_back(bits);
                PendingLink link;
                if (tag.kind == cm::TagKind::Link && !st_.tags_only)
                    link.target = link_target(tag.dest.view(), tag.link_type, image);
                link.start = s;
                link.end = e;
                link.text_end = s + (image ? 2 : 1);
                link.link_type = tag.link_type;
                ctx_.link_stack.push_back(std::move(link));
                break;
            }
            default: break;
        }
    }

    // The item's other lines: each keeps its depth, where the item's text starts and how far
    // above its own line is (an item inside it, started later, overwrites its own lines). Lines
    // standing left of the text can only be lazy continuations of its paragraph: each keeps how
    // far left of the innermost such item's text it stands.
    void mark_item_lines(std::size_t first, std::size_t last, std::size_t marker, std::uint8_t depth) {
        const std::size_t ls = st_.lines[first].start;
        const std::string_view line = st_.line_text(first);
        const std::size_t text_col = item_text_column(line, marker - ls);
        for (std::size_t l = first + 1; l <= last; ++l) {
            st_.list_depth[l] = depth;
            st_.item_column[l] = static_cast<std::uint16_t>(std::min<std::size_t>(text_col, 0xFFFF));
            st_.item_above[l] = static_cast<std::uint32_t>(std::min<std::size_t>(l - first, 0xFFFFFFFF));
            const std::string_view t = st_.line_text(l);
            std::size_t i = 0;
            while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
            if (i == t.size()) continue;
            const std::size_t col = columns_of(t, i);
            if (col >= text_col) continue;
            const auto left = static_cast<std::uint16_t>(std::min<std::size_t>(text_col - col, 0xFFFF));
            st_.lazy_columns[l] = std::max(st_.lazy_columns[l], left);
        }
    }

    void block_quote(std::size_t s, std::size_t e) {
        const std::size_t d = ctx_.quote_depth;
        ctx_.quote_depth = d + 1;
        const std::size_t first = st_.line_of(s), last = st_.last_line_of(s, e);
        std::optional<CalloutHeader> callout;
        if (d < 4) callout = callout_header(st_.line_text(first), d);
        const auto depth = static_cast<std::uint8_t>(std::min<std::size_t>(d + 1, 255));
        for (std::size_t l = first; l <= last; ++l) {
            set_kind(l, LineKind::Quote, LineRole::NoRole());
            QuoteInfo& q = st_.quote[l];
            q.depth = std::max(q.depth, depth);
            if (callout) q.callouts[d] = callout->kind;
        }
        if (callout) {
            QuoteInfo& q = st_.quote[first];
            q.callout_start = true;
            q.fold = callout->fold;
            std::size_t ls = st_.lines[first].start;
            add_style(st_, ls + callout->marker_start, ls + callout->content_start, SYNTAX);
            st_.protect(ls + callout->marker_start, ls + callout->content_start);
        }
    }

    void code_block(const cm::Tag& tag, std::size_t s, std::size_t e) {
        const std::size_t first = st_.line_of(s), last = st_.last_line_of(s, e);
        const bool fenced = tag.code_kind == cm::CodeBlockKind::Fenced;
        const std::size_t ls0 = st_.lines[first].start;
        // Fence lines may sit inside a list item: allow the block's own indentation.
        const std::size_t indent_allowance = (s > ls0 ? s - ls0 : 0) + 3;
        auto after_spaces = [&](std::size_t line) {
            std::string_view t = st_.line_text(line);
            std::size_t i = 0;
            while (i < t.size() && i < indent_allowance && (t[i] == ' ' || t[i] == '\t')) ++i;
            return t.substr(i);
        };
        std::optional<std::pair<char, std::size_t>> opener;
        if (fenced) opener = fence_opener(after_spaces(first));
        auto is_close = [&](std::size_t line) {
            if (!opener) return false;
            std::string_view t = after_spaces(line);
            std::size_t n = 0;
            while (n < t.size() && t[n] == opener->first) ++n;
            return n >= opener->second && trim_white(t.substr(n)).empty();
        };
        auto style_fence_line = [&](std::size_t line) {
            const LineRange r = st_.lines[line];
            std::size_t i = r.start;
            while (i < r.end && (text_[i] == ' ' || text_[i] == '`' || text_[i] == '~')) ++i;
            add_style(st_, r.start, i, CODE | SYNTAX);
            add_style(st_, i, r.end, CODE | INFO);
            st_.protect(r.start, r.end);
        };
        for (std::size_t l = first; l <= last; ++l) {
            if (st_.kind[l] != LineKind::Plain) continue;
            const LineRange r = st_.lines[l];
            if (!fenced) {
                set_kind(l, LineKind::Code, LineRole::of(RoleCode::IndentedCode));
            } else if (l == first) {
                set_kind(l, LineKind::Fence, LineRole::of(RoleCode::FenceOpen));
                style_fence_line(l);
                continue;
            } else if (l == last && is_close(l)) {
                set_kind(l, LineKind::Fence, LineRole::of(RoleCode::FenceClose));
                style_fence_line(l);
                continue;
            } else {
                set_kind(l, LineKind::Code, LineRole::of(RoleCode::FenceBody));
            }
            add_style(st_, r.start, r.end, CODE);
            st_.protect(r.start, r.end);
        }
        ctx_.inline_stack.push_back(CODE);
    }

    void end_tag(cm::TagKind kind, cm::LinkType link_type) {
        switch (kind) {
            case cm::TagKind::Emphasis:
            case cm::TagKind::Strong:
            case cm::TagKind::Strikethrough:
            case cm::TagKind::CodeBlock:
                if (!ctx_.inline_stack.empty()) ctx_.inline_stack.pop_back();
                break;
            case cm::TagKind::Link:
            case cm::TagKind::Image: {
                if (!ctx_.inline_stack.empty()) ctx_.inline_stack.pop_back();
                if (ctx_.link_stack.empty()) break;
                PendingLink link = std::move(ctx_.link_stack.back());
                ctx_.link_stack.pop_back();
                if (link_type == cm::LinkType::Autolink || link_type == cm::LinkType::Email ||
                    link_type == cm::LinkType::WikiLink) {
                    st_.protect(link.start, link.end);
                } else if (link_type == cm::LinkType::Inline) {
                    std::string_view src = text_.substr(0, link.end);
                    std::size_t m = src.find("](", link.text_end);
                    if (m != std::string_view::npos && m + 2 <= link.end) {
                        add_style(st_, m, m + 2, SYNTAX);
                        if (link.end >= 1 && m + 2 < link.end) add_style(st_, m + 2, link.end - 1, URL | SYNTAX);
                        add_style(st_, link.end - 1, link.end, SYNTAX);
                    }
                    st_.protect(link.text_end, link.end);
                }
                if (link.target) st_.links.push_back({link.start, link.end, std::move(*link.target)});
                break;
            }
            case cm::TagKind::Paragraph:
            case cm::TagKind::Heading:
            case cm::TagKind::Item: end_block_text(); break;
            case cm::TagKind::BlockQuote:
                if (ctx_.quote_depth > 0) --ctx_.quote_depth;
                break;
            default: break;
        }
    }

    ParseState& st_;
    std::string_view text_;
    EventContext ctx_;
};

}  // namespace

void convert_events(ParseState& state, commonmark::Parser& parser, std::size_t base,
                    const std::vector<LineRange>& skip_ranges, const EventObserver* observe) {
    Converter conv(state);
    const std::size_t size = state.text.size();
    while (const cm::Event* next = parser.next_in_place()) {
        const cm::Event& ev = *next;
        std::size_t s = std::min(ev.range.start + base, size);
        std::size_t e = std::min(std::max(ev.range.end + base, s), size);
        if (!skip_ranges.empty()) {
            auto it = std::upper_bound(skip_ranges.begin(), skip_ranges.end(), s,
                                       [](std::size_t p, const LineRange& r) { return p < r.end; });
            if (it != skip_ranges.end() && it->start <= s) continue;
        }
        if (observe) (*observe)(ev);
        conv.event(ev, s, e);
    }
    conv.finish(parser, base);
}

}  // namespace tavrik
