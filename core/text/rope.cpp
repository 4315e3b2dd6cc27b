#include "core/text/rope.h"

#include "core/text/grapheme.h"
#include "shared/utf8.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cassert>
#include <string_view>
#include <vector>

namespace tavrik {

namespace {

// Leaves are kept near 1 KiB: big enough that walking them is cheap, small enough that an
// edit inside one copies little.
constexpr std::size_t kMaxLeaf = 1024;
constexpr std::size_t kBuildLeaf = 768;  // room left in fresh leaves for typing
constexpr std::size_t kMinLeaf = 256;    // smaller rebuilt leaves are merged with a neighbour

char32_t decode_at(std::string_view s, std::size_t i) {
    auto b = static_cast<unsigned char>(s[i]);
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= extra && i + k < s.size(); ++k) {
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    return cp;
}

}  // namespace

struct Rope::Node {
    Summary sum;
    int height = 1;
    NodePtr left;
    NodePtr right;
    std::string text;  // leaves only

    bool is_leaf() const { return !left; }
};

namespace {

using Node = Rope::Node;
using NodePtr = Rope::NodePtr;
using Summary = Rope::Summary;

int height_of(const NodePtr& n) {
    return n ? n->height : 0;
}

// Byte offset of a character inside a leaf; all-ASCII leaves need no scan.
std::size_t leaf_byte(const Node* n, std::size_t chars) {
    return n->sum.chars == n->sum.bytes ? chars : utf8_byte_of_char(n->text, chars);
}

NodePtr make_leaf(std::string text) {
    auto n = std::make_shared<Node>();
    n->sum = Summary::of(text);
    n->text = std::move(text);
    return n;
}

NodePtr make_branch(NodePtr left, NodePtr right) {
    auto n = std::make_shared<Node>();
    n->sum = Summary::combine(left->sum, right->sum);
    n->height = 1 + std::max(left->height, right->height);
    n->left = std::move(left);
    n->right = std::move(right);
    return n;
}

// Joins two subtrees whose heights differ by at most two into a balanced one.
NodePtr rebalance(NodePtr l, NodePtr r) {
    if (l->height > r->height + 1) {
        if (height_of(l->left) >= height_of(l->right)) {
            return make_branch(l->left, make_branch(l->right, std::move(r)));
        }
        const auto& lr = l->right;
        return make_branch(make_branch(l->left, lr->left), make_branch(lr->right, std::move(r)));
    }
    if (r->height > l->height + 1) {
        if (height_of(r->right) >= height_of(r->left)) {
            return make_branch(make_branch(std::move(l), r->left), r->right);
        }
        const auto& rl = r->left;
        return make_branch(make_branch(std::move(l), rl->left), make_branch(rl->right, r->right));
    }
    return make_branch(std::move(l), std::move(r));
}

// Concatenation in O(|height difference|).
NodePtr join(NodePtr l, NodePtr r) {
    if (!l) return r;
    if (!r) return l;
    if (l->height > r->height + 1) return rebalance(l->left, join(l->right, std::move(r)));
    if (r->height > l->height + 1) return rebalance(join(std::move(l), r->left), r->right);
    return make_branch(std::move(l), std::move(r));
}

std::pair<NodePtr, NodePtr> split(const NodePtr& n, std::size_t at) {
    if (!n) return {nullptr, nullptr};
    if (at == 0) return {nullptr, n};
    if (at >= n->sum.chars) return {n, nullptr};
    if (n->is_leaf()) {
        std::size_t b = leaf_byte(n.get(), at);
        return {make_leaf(n->text.substr(0, b)), make_leaf(n->text.substr(b))};
    }
    std::size_t left_chars = n->left->sum.chars;
    if (at <= left_chars) {
        auto [a, b] = split(n->left, at);
        return {a, join(b, n->right)};
    }
    auto [a, b] = split(n->right, at - left_chars);
    return {join(n->left, a), b};
}

NodePtr build_balanced(const std::vector<NodePtr>& leaves, std::size_t lo, std::size_t hi) {
    if (hi - lo == 1) return leaves[lo];
    std::size_t mid = lo + (hi - lo) / 2;
    return make_branch(build_balanced(leaves, lo, mid), build_balanced(leaves, mid, hi));
}

NodePtr build(std::string_view text) {
    if (text.empty()) return nullptr;
    std::size_t leaf_count = (text.size() + kBuildLeaf - 1) / kBuildLeaf;
    std::size_t target = (text.size() + leaf_count - 1) / leaf_count;
    std::vector<NodePtr> leaves;
    leaves.reserve(leaf_count + 1);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = std::min(text.size(), pos + target);
        while (end < text.size() && is_utf8_continuation(text[end])) ++end;
        leaves.push_back(make_leaf(std::string(text.substr(pos, end - pos))));
        pos = end;
    }
    return build_balanced(leaves, 0, leaves.size());
}

// Walks down to the leaf holding character `rest` (the left leaf at a boundary), handing every
// subtree passed on the left to `passed`; `rest` ends as the offset inside the leaf.
template <typename Passed>
const Node* descend_by_chars(const Node* n, std::size_t& rest, const Passed& passed) {
    while (n && !n->is_leaf()) {
        std::size_t lc = n->left->sum.chars;
        if (rest <= lc) {
            n = n->left.get();
        } else {
            passed(n->left->sum);
            rest -= lc;
            n = n->right.get();
        }
    }
    return n;
}

struct LeafAt {
    const Node* leaf = nullptr;
    std::size_t start = 0;  // character index of the leaf's first character
};

// The leaf holding position `at`; at a boundary between leaves `prefer_left` picks the leaf
// that ends there.
LeafAt find_leaf(const Node* n, std::size_t at, bool prefer_left) {
    LeafAt r;
    while (!n->is_leaf()) {
        std::size_t lc = n->left->sum.chars;
        if (at < lc || (prefer_left && at == lc)) {
            n = n->left.get();
        } else {
            at -= lc;
            r.start += lc;
            n = n->right.get();
        }
    }
    r.leaf = n;
    return r;
}

// Copies the path to the leaf holding `at` and replaces that leaf's text.
template <typename Edit>
NodePtr replace_leaf_text(const NodePtr& n, std::size_t at, bool prefer_left, const Edit& edit) {
    if (n->is_leaf()) return make_leaf(edit(n->text));
    std::size_t lc = n->left->sum.chars;
    if (at < lc || (prefer_left && at == lc)) {
        return make_branch(replace_leaf_text(n->left, at, prefer_left, edit), n->right);
    }
    return make_branch(n->left, replace_leaf_text(n->right, at - lc, prefer_left, edit));
}

void collect(const Node* n, std::size_t from, std::size_t to, std::string& out) {
    if (from >= to) return;
    if (n->is_leaf()) {
        std::size_t b0 = leaf_byte(n, from);
        std::size_t b1 = to >= n->sum.chars ? n->text.size() : leaf_byte(n, to);
        out.append(n->text, b0, b1 - b0);
        return;
    }
    std::size_t lc = n->left->sum.chars;
    if (from < lc) collect(n->left.get(), from, std::min(to, lc), out);
    if (to > lc) collect(n->right.get(), from > lc ? from - lc : 0, to - lc, out);
}

bool visit_forward(const Node* n, const std::function<bool(std::string_view)>& visit) {
    if (n->is_leaf()) return visit(n->text);
    return visit_forward(n->left.get(), visit) && visit_forward(n->right.get(), visit);
}

bool visit_backward(const Node* n, const std::function<bool(std::string_view)>& visit) {
    if (n->is_leaf()) return visit(n->text);
    return visit_backward(n->right.get(), visit) && visit_backward(n->left.get(), visit);
}

bool is_regional_indicator(char32_t c) {
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

// Runs the grapheme rules over `window` (UTF-8) and returns the byte offset of the boundary
// following (forward) or preceding `offset`, or -1.
long window_boundary(const std::string& window, std::size_t offset, bool forward) {
    icu::BreakIterator* bi = grapheme_iterator();
    if (!bi) return -1;
    UErrorCode status = U_ZERO_ERROR;
    UText* ut =
        utext_openUTF8(nullptr, window.data(), static_cast<int64_t>(window.size()), &status);
    if (U_FAILURE(status)) return -1;
    bi->setText(ut, status);
    long r = -1;
    if (U_SUCCESS(status)) {
        int32_t b = forward ? bi->following(static_cast<int32_t>(offset))
                            : bi->preceding(static_cast<int32_t>(offset));
        r = b == icu::BreakIterator::DONE ? -1 : b;
    }
    // The iterator keeps a pointer to the text; detach it before the UText goes away.
    bi->setText(icu::UnicodeString());
    utext_close(ut);
    return r;
}

}  // namespace

Summary Summary::of(std::string_view text) {
    Summary s;
    s.bytes = text.size();
    // Branch-free counts first (this runs for every leaf an edit rebuilds); "\r\n" pairs are
    // rare enough to find afterwards.
    std::size_t continuation = 0, lf = 0, cr = 0;
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        continuation += (b & 0xC0) == 0x80;
        lf += b == '\n';
        cr += b == '\r';
    }
    std::size_t pairs = 0;
    if (cr > 0 && lf > 0) {
        for (std::size_t i = text.find("\r\n"); i != std::string_view::npos;
             i = text.find("\r\n", i + 2))
            ++pairs;
    }
    s.chars = text.size() - continuation;
    s.breaks = lf + cr - pairs;
    s.starts_lf = !text.empty() && text.front() == '\n';
    s.ends_cr = !text.empty() && text.back() == '\r';
    return s;
}

Summary Summary::combine(const Summary& a, const Summary& b) {
    if (a.bytes == 0) return b;
    if (b.bytes == 0) return a;
    Summary s;
    s.bytes = a.bytes + b.bytes;
    s.chars = a.chars + b.chars;
    s.breaks = a.breaks + b.breaks - (a.ends_cr && b.starts_lf ? 1 : 0);
    s.starts_lf = a.starts_lf;
    s.ends_cr = b.ends_cr;
    return s;
}

Rope::Rope() = default;

Rope::Rope(std::string_view text) : root_(build(text)) {}

const Rope::Summary& Rope::summary() const {
    static const Summary empty;
    return root_ ? root_->sum : empty;
}

int Rope::height() const {
    return height_of(root_);
}

CharIdx Rope::len_chars() const {
    return CharIdx(summary().chars);
}
ByteIdx Rope::len_bytes() const {
    return ByteIdx(summary().bytes);
}
std::size_t Rope::len_line_breaks() const {
    return summary().breaks;
}
std::size_t Rope::len_lines() const {
    return summary().breaks + 1;
}

char32_t Rope::char_at(CharIdx at) const {
    assert(at < len_chars());
    LeafAt l = find_leaf(root_.get(), at.value, false);
    return decode_at(l.leaf->text, leaf_byte(l.leaf, at.value - l.start));
}

std::string Rope::slice(CharIdx from, CharIdx to) const {
    assert(from <= to && to <= len_chars());
    std::string out;
    if (root_ && from < to) collect(root_.get(), from.value, to.value, out);
    return out;
}

std::string Rope::to_string() const {
    std::string out;
    out.reserve(summary().bytes);
    for_each_chunk([&](std::string_view chunk) {
        out.append(chunk);
        return true;
    });
    return out;
}

void Rope::insert(CharIdx at, std::string_view text) {
    assert(at <= len_chars());
    if (text.empty()) return;
    if (!root_) {
        root_ = build(text);
        return;
    }
    LeafAt l = find_leaf(root_.get(), at.value, true);
    std::size_t offset = at.value - l.start;
    if (l.leaf->sum.bytes + text.size() <= kMaxLeaf) {
        std::size_t b = leaf_byte(l.leaf, offset);
        root_ = replace_leaf_text(root_, at.value, true, [&](const std::string& old) {
            std::string s;
            s.reserve(old.size() + text.size());
            s.append(old, 0, b).append(text).append(old, b);
            return s;
        });
        return;
    }
    // Rebuild the one leaf with the new text as fresh leaves between its neighbours.
    std::string content = l.leaf->text;
    content.insert(leaf_byte(l.leaf, offset), text);
    auto [before, rest] = split(root_, l.start);
    auto after = split(rest, l.leaf->sum.chars).second;
    root_ = join(join(std::move(before), build(content)), std::move(after));
}

void Rope::remove(CharIdx from, CharIdx to) {
    assert(from <= to && to <= len_chars());
    if (from == to) return;
    LeafAt first = find_leaf(root_.get(), from.value, false);
    LeafAt last = find_leaf(root_.get(), to.value, true);
    std::size_t last_end = last.start + last.leaf->sum.chars;
    if (first.leaf == last.leaf && to.value - from.value < first.leaf->sum.chars) {
        std::size_t a = from.value - first.start;
        std::size_t b = to.value - first.start;
        std::size_t b0 = leaf_byte(first.leaf, a);
        std::size_t b1 = leaf_byte(first.leaf, b);
        root_ = replace_leaf_text(root_, from.value, false, [&](const std::string& old) {
            std::string s;
            s.reserve(old.size() - (b1 - b0));
            s.append(old, 0, b0).append(old, b1);
            return s;
        });
        return;
    }
    // Keep the head of the first touched leaf and the tail of the last one; everything between
    // them goes without being copied.
    std::string content =
        first.leaf->text.substr(0, leaf_byte(first.leaf, from.value - first.start));
    content +=
        std::string_view(last.leaf->text).substr(leaf_byte(last.leaf, to.value - last.start));
    std::size_t lo = first.start;
    std::size_t hi = last_end;
    auto [before, rest] = split(root_, lo);
    auto after = split(rest, hi - lo).second;
    if (content.size() < kMinLeaf && before) {
        LeafAt prev = find_leaf(before.get(), lo - 1, false);
        content.insert(0, prev.leaf->text);
        before = split(before, prev.start).first;
    }
    if (content.size() < kMinLeaf && after) {
        LeafAt next = find_leaf(after.get(), 0, false);
        content += next.leaf->text;
        after = split(after, next.leaf->sum.chars).second;
    }
    root_ = join(join(std::move(before), build(content)), std::move(after));
}

Rope::Summary Rope::prefix_summary(CharIdx at) const {
    assert(at <= len_chars());
    Summary acc;
    std::size_t rest = at.value;
    const Node* leaf = descend_by_chars(
        root_.get(), rest, [&](const Summary& left) { acc = Summary::combine(acc, left); });
    if (leaf) {
        std::string_view head = std::string_view(leaf->text).substr(0, leaf_byte(leaf, rest));
        acc = Summary::combine(acc, Summary::of(head));
    }
    return acc;
}

LineIdx Rope::char_to_line(CharIdx at) const {
    Summary s = prefix_summary(at);
    std::size_t line = s.breaks;
    // Between the two halves of "\r\n" the break is not complete yet.
    if (s.ends_cr && at < len_chars() && char_at(at) == U'\n') --line;
    return LineIdx(line);
}

CharIdx Rope::line_to_char(LineIdx line) const {
    assert(line.value < len_lines());
    if (line.value == 0) return CharIdx(0);
    std::size_t want = line.value;
    Summary acc;
    std::size_t start = 0;
    const Node* n = root_.get();
    while (!n->is_leaf()) {
        Summary with_left = Summary::combine(acc, n->left->sum);
        if (with_left.breaks >= want) {
            n = n->left.get();
        } else {
            acc = with_left;
            start += n->left->sum.chars;
            n = n->right.get();
        }
    }
    std::size_t count = acc.breaks;
    bool prev_cr = acc.ends_cr;
    std::size_t ci = 0;
    const std::string& t = n->text;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (is_utf8_continuation(c)) continue;
        bool is_break = c == '\r' || (c == '\n' && !prev_cr);
        prev_cr = c == '\r';
        ++ci;
        if (is_break && ++count == want) {
            std::size_t pos = start + ci;
            if (c == '\r') {
                bool lf_next = i + 1 < t.size()
                                   ? t[i + 1] == '\n'
                                   : pos < len_chars().value && char_at(CharIdx(pos)) == U'\n';
                if (lf_next) ++pos;
            }
            return CharIdx(pos);
        }
    }
    assert(false && "line break not found");
    return len_chars();
}

ByteIdx Rope::char_to_byte(CharIdx at) const {
    assert(at <= len_chars());
    std::size_t bytes = 0;
    std::size_t rest = at.value;
    const Node* leaf =
        descend_by_chars(root_.get(), rest, [&](const Summary& left) { bytes += left.bytes; });
    if (leaf) bytes += leaf_byte(leaf, rest);
    return ByteIdx(bytes);
}

CharIdx Rope::byte_to_char(ByteIdx at) const {
    assert(at <= len_bytes());
    std::size_t chars = 0;
    const Node* n = root_.get();
    std::size_t rest = at.value;
    while (n && !n->is_leaf()) {
        std::size_t lb = n->left->sum.bytes;
        if (rest < lb) {
            n = n->left.get();
        } else {
            chars += n->left->sum.chars;
            rest -= lb;
            n = n->right.get();
        }
    }
    if (n) {
        std::string_view t = n->text;
        while (rest > 0 && rest < t.size() && is_utf8_continuation(t[rest])) --rest;
        chars += utf8_char_count(t.substr(0, std::min(rest, t.size())));
    }
    return CharIdx(chars);
}

LineIdx Rope::byte_to_line(ByteIdx at) const {
    return char_to_line(byte_to_char(at));
}

ByteIdx Rope::line_to_byte(LineIdx line) const {
    return char_to_byte(line_to_char(line));
}

std::string Rope::line(LineIdx line) const {
    assert(line.value < len_lines());
    std::string out;
    if (!root_) return out;
    // One descent by breaks to the leaf where the line starts, keeping the right-hand subtrees
    // passed by: the leaves after it, in order, for a line that runs on.
    std::vector<const Node*> after;
    const std::size_t want = line.value;
    Summary acc;
    const Node* n = root_.get();
    while (!n->is_leaf()) {
        Summary with_left = Summary::combine(acc, n->left->sum);
        if (with_left.breaks >= want) {
            after.push_back(n->right.get());
            n = n->left.get();
        } else {
            acc = with_left;
            n = n->right.get();
        }
    }
    const auto next_leaf = [&after]() -> const Node* {
        if (after.empty()) return nullptr;
        const Node* m = after.back();
        after.pop_back();
        while (!m->is_leaf()) {
            after.push_back(m->right.get());
            m = m->left.get();
        }
        return m;
    };
    // The line's first byte in its leaf: just after the line's break before it.
    std::size_t at = 0;
    bool skip_lf = false;  // that break is a "\r" ending the leaf, which a "\n" may follow
    if (want > 0) {
        std::size_t count = acc.breaks;
        bool prev_cr = acc.ends_cr;
        const std::string& t = n->text;
        for (std::size_t i = 0; i < t.size(); ++i) {
            const char c = t[i];
            const bool is_break = c == '\r' || (c == '\n' && !prev_cr);
            prev_cr = c == '\r';
            if (is_break && ++count == want) {
                at = i + 1;
                if (c == '\r') {
                    if (at < t.size() && t[at] == '\n') ++at;
                    else if (at == t.size()) skip_lf = true;
                }
                break;
            }
        }
    }
    // Bytes up to and with the line's own break. A line that runs past its first leaf gets
    // room for all of it at once.
    bool after_cr = false;
    bool reserved = false;  // the line's break is a "\r" that ended the leaf before
    for (const Node* leaf = n; leaf; leaf = next_leaf(), at = 0) {
        std::string_view t = std::string_view(leaf->text).substr(std::min(at, leaf->text.size()));
        if (t.empty()) continue;
        if (skip_lf) {
            skip_lf = false;
            if (t.front() == '\n') t.remove_prefix(1);
        }
        if (after_cr) {
            if (t.front() == '\n') out += '\n';
            return out;
        }
        // The first break of either kind (find_first_of would search the pair at every byte).
        std::size_t end = t.find('\n');
        if (const std::size_t cr = t.substr(0, end).find('\r'); cr != std::string_view::npos) end = cr;
        if (end == std::string_view::npos) {
            if (!reserved && !out.empty()) {
                const std::size_t next =
                    want + 1 < len_lines() ? line_to_byte(LineIdx(want + 1)).value : len_bytes().value;
                out.reserve(next - line_to_byte(line).value);
                reserved = true;
            }
            out.append(t);
            continue;
        }
        out.append(t.substr(0, end + 1));
        if (t[end] == '\n') return out;
        if (end + 1 < t.size()) {
            if (t[end + 1] == '\n') out += '\n';
            return out;
        }
        after_cr = true;
    }
    return out;
}

CharIdx Rope::next_grapheme_boundary(CharIdx at) const {
    std::size_t len = len_chars().value;
    assert(at.value <= len);
    if (at.value >= len) return CharIdx(len);
    std::size_t back = 16;
    std::size_t ahead = 64;
    for (;;) {
        std::size_t lo = at.value - std::min(at.value, back);
        // A run of regional indicators pairs up from its start.
        while (lo > 0 && is_regional_indicator(char_at(CharIdx(lo - 1)))) --lo;
        std::size_t hi = std::min(len, at.value + ahead);
        std::string window = slice(CharIdx(lo), CharIdx(hi));
        std::size_t offset = utf8_byte_of_char(window, at.value - lo);
        long r = window_boundary(window, offset, true);
        bool reached_end = r < 0 || static_cast<std::size_t>(r) >= window.size();
        if (reached_end && hi < len) {
            ahead *= 4;
            continue;
        }
        if (r < 0) return at + 1;
        return CharIdx(
            lo + utf8_char_count(std::string_view(window).substr(0, static_cast<std::size_t>(r))));
    }
}

CharIdx Rope::prev_grapheme_boundary(CharIdx at) const {
    std::size_t len = len_chars().value;
    assert(at.value <= len);
    if (at.value == 0) return at;
    std::size_t back = 64;
    for (;;) {
        std::size_t lo = at.value - std::min(at.value, back);
        while (lo > 0 && is_regional_indicator(char_at(CharIdx(lo - 1)))) --lo;
        std::size_t hi = std::min(len, at.value + 8);
        std::string window = slice(CharIdx(lo), CharIdx(hi));
        std::size_t offset = utf8_byte_of_char(window, at.value - lo);
        long r = window_boundary(window, offset, false);
        if (r <= 0 && lo > 0) {
            back *= 4;
            continue;
        }
        if (r < 0) return at - 1;
        return CharIdx(
            lo + utf8_char_count(std::string_view(window).substr(0, static_cast<std::size_t>(r))));
    }
}

void Rope::for_each_chunk(const std::function<bool(std::string_view)>& visit) const {
    if (root_) visit_forward(root_.get(), visit);
}

void Rope::for_each_chunk_reverse(const std::function<bool(std::string_view)>& visit) const {
    if (root_) visit_backward(root_.get(), visit);
}

}  // namespace tavrik
