#include "core/commonmark/inline_parser.h"

#include <algorithm>

#include "core/commonmark/inline_parser_state.h"

namespace tavrik::commonmark::detail {

void InlineParser::parse_block(const InlineContext& cx, const SourceMap& map, bool task_marker) {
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

void InlineParser::reserve_nodes(std::size_t pos) {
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

void InlineParser::parse(std::size_t pos) {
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

std::size_t InlineParser::handle(std::size_t pos) {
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

std::size_t InlineParser::line_break(std::size_t pos) {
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

std::size_t InlineParser::backslash(std::size_t pos) {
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

std::size_t InlineParser::find_backtick_run(std::size_t from, std::size_t len) {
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

std::size_t InlineParser::code_span(std::size_t pos) {
    std::size_t len = run_length(pos, '`');
    std::size_t close = find_backtick_run(pos + len, len);
    if (close == std::string_view::npos) {
        text(pos, pos + len);
        return pos + len;
    }
    append(NodeKind::Code, pos, close + len, static_cast<std::uint32_t>(len));
    return close + len;
}

std::size_t InlineParser::math(std::size_t pos) {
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

std::optional<std::size_t> InlineParser::scan_math(std::size_t from, bool display) {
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

void InlineParser::index_math() {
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

std::size_t InlineParser::delimiter_run(std::size_t pos) {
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

std::size_t InlineParser::angle(std::size_t pos) {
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

std::size_t InlineParser::entity(std::size_t pos) {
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

void InlineParser::reset() {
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

InlineEvents::InlineEvents() : impl_(std::make_unique<InlineParser>()) {}
InlineEvents::~InlineEvents() = default;

void InlineEvents::parse(const InlineContext& context, const SourceMap& map, bool task_marker) {
    impl_->parse_block(context, map, task_marker);
}

}  // namespace tavrik::commonmark::detail
