#include "core/commonmark/inline_parser_state.h"

#include <algorithm>

namespace tavrik::commonmark::detail {

std::size_t InlineParser::open_bracket(std::size_t pos, bool image) {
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

std::size_t InlineParser::footnote_reference_end(std::size_t pos) {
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

std::optional<std::size_t> InlineParser::wiki_link(std::size_t pos, bool image) {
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

std::optional<InlineParser::InlineTail> InlineParser::inline_link_tail(std::size_t pos) {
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

std::size_t InlineParser::close_bracket(std::size_t pos) {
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

std::optional<Title> InlineParser::find_title(std::size_t j) {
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

std::size_t InlineParser::make_link(const Bracket& br, LinkRecord link, std::size_t close_start,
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

}  // namespace tavrik::commonmark::detail
