#include "remote/stamp_lines.h"

#include <algorithm>
#include <optional>
#include <set>

#include "core/markdown/property_lines.h"

namespace tavrik::remote {
namespace {

struct Line {
    std::size_t start = 0;
    std::size_t end = 0;  // past its line break
    std::string_view key;  // a stamp key, or empty
};

struct Block {
    std::size_t start = 0;
    std::size_t end = 0;          // past the closing marker's line break
    std::size_t closing = 0;      // where the closing marker line starts
    std::vector<Line> inner;
};

std::size_t past_break(std::string_view text, std::size_t at) {
    const std::size_t nl = text.find('\n', at);
    return nl == std::string_view::npos ? text.size() : nl + 1;
}

// The front matter block that starts at `from`, when one does and is closed.
std::optional<Block> block_at(std::string_view text, std::size_t from, const std::vector<std::string>& keys) {
    const std::string_view rest = text.substr(from);
    std::optional<std::vector<std::string_view>> lines = front_matter_lines(rest);
    if (!lines) return std::nullopt;
    Block b;
    b.start = from;
    std::size_t at = past_break(text, from);
    for (std::string_view line : *lines) {
        const std::size_t start = static_cast<std::size_t>(line.data() - text.data());
        Line l{start, past_break(text, start), {}};
        if (std::optional<PropertySplit> split = split_property_line(line)) {
            for (const std::string& k : keys)
                if (split->key == k) l.key = k;
        }
        b.inner.push_back(l);
        at = l.end;
    }
    b.closing = at;
    b.end = past_break(text, at);
    return b;
}

const Line* first_of(const Block& b, std::string_view key) {
    for (const Line& l : b.inner)
        if (l.key == key) return &l;
    return nullptr;
}

bool only_stamps(const Block& b) {
    return !b.inner.empty() && std::all_of(b.inner.begin(), b.inner.end(), [](const Line& l) { return !l.key.empty(); });
}

std::string_view span(std::string_view text, std::size_t from, std::size_t to) { return text.substr(from, to - from); }

bool has_stamp(const Block& b) {
    return std::any_of(b.inner.begin(), b.inner.end(), [](const Line& l) { return !l.key.empty(); });
}

// The page's front matter: the block at its top, or, when someone typed above its opening
// marker (on that line or on lines of their own), the first marker's block when it holds a
// stamp.
std::optional<Block> leading_block(std::string_view text, const std::vector<std::string>& keys) {
    if (std::optional<Block> top = block_at(text, 0, keys)) return top;
    const std::size_t marker = text.find("---");
    if (marker == std::string_view::npos || marker == 0) return std::nullopt;
    std::optional<Block> lower = block_at(text, marker, keys);
    if (!lower || !has_stamp(*lower)) return std::nullopt;
    return lower;
}

}  // namespace

bool write_page_text(crdt::PageDoc& page, std::string_view text, const std::vector<std::string>& stamp_keys,
                     std::chrono::milliseconds deadline) {
    if (stamp_keys.empty()) return crdt::replace_page_text(page, text, deadline);
    const std::string old = crdt::page_text(page);
    std::vector<crdt::PageEdit> edits;
    const std::optional<Block> now = leading_block(text, stamp_keys);
    if (const std::optional<Block> before = now ? leading_block(old, stamp_keys) : std::nullopt) {
        std::string added;
        for (const std::string& key : stamp_keys) {
            const Line* to = first_of(*now, key);
            if (!to) continue;
            const std::string_view line = span(text, to->start, to->end);
            if (const Line* from = first_of(*before, key)) {
                if (span(old, from->start, from->end) != line) edits.push_back({from->start, from->end, std::string(line)});
            } else {
                added += line;
            }
        }
        std::sort(edits.begin(), edits.end(), [](const crdt::PageEdit& a, const crdt::PageEdit& b) { return a.from < b.from; });
        if (!added.empty()) edits.push_back({before->closing, before->closing, std::move(added)});
    } else if (now && now->start == 0 && only_stamps(*now)) {
        // The block a save makes for a page that had none.
        edits.push_back({0, 0, std::string(span(text, now->start, now->end))});
    }
    const bool stamped = crdt::edit_page_text(page, edits);
    return crdt::replace_page_text(page, text, deadline) || stamped;
}

std::vector<std::pair<std::size_t, std::size_t>> stamp_line_spans(std::string_view text,
                                                                  const std::vector<std::string>& stamp_keys) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    if (stamp_keys.empty()) return out;
    if (const std::optional<Block> block = leading_block(text, stamp_keys))
        for (const Line& l : block->inner)
            if (!l.key.empty()) out.emplace_back(l.start, l.end);
    return out;
}

bool drop_merged_stamps(crdt::PageDoc& page, const std::vector<std::string>& stamp_keys) {
    if (stamp_keys.empty()) return false;
    const std::string text = crdt::page_text(page);
    const std::optional<Block> first = leading_block(text, stamp_keys);
    if (!first) return false;
    std::vector<crdt::PageEdit> cuts;
    std::set<std::string_view> seen;
    // Inside a block that no longer opens the page only its own saves stamp, one line each.
    if (first->start == 0)
        for (const Line& l : first->inner)
            if (!l.key.empty() && !seen.insert(l.key).second) cuts.push_back({l.start, l.end, {}});
    // Blocks of nothing but stamps further down were made by saves on other computers for a
    // page that had none, or had one they hadn't seen yet: whatever was typed at the top
    // meanwhile may sit between them, and a marker may share its line with that typing.
    for (std::size_t at = first->end; (at = text.find("---", at)) != std::string_view::npos;) {
        const std::optional<Block> next = block_at(text, at, stamp_keys);
        if (!next || !only_stamps(*next)) {
            at += 3;
            continue;
        }
        cuts.push_back({next->start, next->end, {}});
        at = next->end;
    }
    return crdt::edit_page_text(page, cuts);
}

}  // namespace tavrik::remote
