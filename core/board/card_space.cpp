#include "core/board/card_space.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tavrik {
namespace {

constexpr std::size_t kFanout = 16;

bool finite(const WorldBox& b) {
    return std::isfinite(b.min_x) && std::isfinite(b.min_y) && std::isfinite(b.max_x) && std::isfinite(b.max_y);
}

bool meets(const WorldBox& a, const WorldBox& b) {
    return a.min_x <= b.max_x && b.min_x <= a.max_x && a.min_y <= b.max_y && b.min_y <= a.max_y;
}

WorldBox joined(const WorldBox& a, const WorldBox& b) {
    return {std::min(a.min_x, b.min_x), std::min(a.min_y, b.min_y), std::max(a.max_x, b.max_x),
            std::max(a.max_y, b.max_y)};
}

// Halves first: the sum of two large coordinates may not fit a float.
float centre(float lo, float hi) { return lo * 0.5f + hi * 0.5f; }

void collect(const BoxTree& tree, std::size_t level, std::size_t node, const WorldBox& box,
             std::vector<std::uint32_t>& out) {
    const std::vector<WorldBox>& below = tree.levels[level - 1];
    const std::size_t end = std::min(below.size(), (node + 1) * kFanout);
    for (std::size_t i = node * kFanout; i < end; ++i) {
        if (!meets(below[i], box)) continue;
        if (level == 1) out.push_back(tree.items[i]);
        else collect(tree, level - 1, i, box, out);
    }
}

bool stale(const CardSpace& space, const Board& board) { return !seen_as_is(space.seen, board); }

void make_again(CardSpace& space, CardIndex& index, const Board& board) {
    std::vector<WorldBox> boxes;
    boxes.reserve(board.nodes.size());
    for (const BoardNode& card : board.nodes) boxes.push_back(card_box(card));
    space.cards = make_box_tree(boxes);
    // An arrow missing an end is never drawn nor hit: it gets a box no query meets.
    const float nan = std::nanf("");
    std::vector<WorldBox> reach;
    reach.reserve(board.edges.size());
    std::vector<std::uint32_t> missing;
    for (std::size_t i = 0; i < board.edges.size(); ++i) {
        const EdgeCards ends = indexed_edge_cards(index, board, i);
        if (ends.from && ends.to) reach.push_back(joined(card_box(*ends.from), card_box(*ends.to)));
        else reach.push_back({nan, nan, nan, nan}), missing.push_back(static_cast<std::uint32_t>(i));
    }
    space.arrows = make_box_tree(reach);
    std::erase_if(space.arrows.loose, [&](std::uint32_t i) { return std::binary_search(missing.begin(), missing.end(), i); });
    space.bounds.reset();
    if (!board.nodes.empty()) {
        const BoardNode& first = board.nodes.front();
        float l = first.x, t = first.y, r = l + first.width, b = t + first.height;
        for (const BoardNode& c : board.nodes) {
            l = std::min(l, c.x);
            t = std::min(t, c.y);
            r = std::max(r, c.x + c.width);
            b = std::max(b, c.y + c.height);
        }
        space.bounds = WorldBox{l, t, r, b};
    }
    space.seen = seen_now(board);
}

}  // namespace

WorldBox card_box(const BoardNode& card) {
    const float x2 = card.x + card.width, y2 = card.y + card.height;
    return {std::min(card.x, x2), std::min(card.y, y2), std::max(card.x, x2), std::max(card.y, y2)};
}

BoxTree make_box_tree(const std::vector<WorldBox>& boxes) {
    BoxTree tree;
    std::vector<std::uint32_t> order;
    order.reserve(boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (finite(boxes[i])) order.push_back(static_cast<std::uint32_t>(i));
        else tree.loose.push_back(static_cast<std::uint32_t>(i));
    }
    // Sort-tile-recursive: slices by centre x, each slice by centre y. The keys are sorted
    // beside the items, as plain pairs.
    std::vector<std::pair<float, std::uint32_t>> keyed(order.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        keyed[k] = {centre(boxes[order[k]].min_x, boxes[order[k]].max_x), order[k]};
    std::sort(keyed.begin(), keyed.end());
    const std::size_t leaves = (order.size() + kFanout - 1) / kFanout;
    const auto slices = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(leaves))));
    const std::size_t per_slice = std::max<std::size_t>(slices, 1) * kFanout;
    for (auto& [key, item] : keyed) key = centre(boxes[item].min_y, boxes[item].max_y);
    for (std::size_t start = 0; start < keyed.size(); start += per_slice) {
        const auto first = keyed.begin() + static_cast<std::ptrdiff_t>(start);
        const auto last = keyed.begin() + static_cast<std::ptrdiff_t>(std::min(keyed.size(), start + per_slice));
        std::sort(first, last);
    }
    for (std::size_t k = 0; k < keyed.size(); ++k) order[k] = keyed[k].second;
    std::vector<WorldBox> level;
    level.reserve(order.size());
    for (std::uint32_t i : order) level.push_back(boxes[i]);
    tree.items = std::move(order);
    tree.levels.push_back(std::move(level));
    while (tree.levels.back().size() > kFanout) {
        const std::vector<WorldBox>& below = tree.levels.back();
        std::vector<WorldBox> up;
        up.reserve((below.size() + kFanout - 1) / kFanout);
        for (std::size_t i = 0; i < below.size(); i += kFanout) {
            WorldBox b = below[i];
            for (std::size_t k = i + 1; k < std::min(below.size(), i + kFanout); ++k) b = joined(b, below[k]);
            up.push_back(b);
        }
        tree.levels.push_back(std::move(up));
    }
    return tree;
}

void items_meeting(const BoxTree& tree, WorldBox box, std::vector<std::uint32_t>& out) {
    const std::size_t start = out.size();
    out.insert(out.end(), tree.loose.begin(), tree.loose.end());
    if (!tree.levels.empty()) {
        const std::vector<WorldBox>& top = tree.levels.back();
        const std::size_t depth = tree.levels.size() - 1;
        for (std::size_t i = 0; i < top.size(); ++i) {
            if (!meets(top[i], box)) continue;
            if (depth == 0) out.push_back(tree.items[i]);
            else collect(tree, depth, i, box, out);
        }
    }
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(start), out.end());
}

void cards_near(CardSpace& space, CardIndex& index, const Board& board, WorldBox box, std::vector<std::uint32_t>& out) {
    if (stale(space, board)) make_again(space, index, board);
    out.clear();
    items_meeting(space.cards, box, out);
}

void arrows_near(CardSpace& space, CardIndex& index, const Board& board, WorldBox box, std::vector<std::uint32_t>& out) {
    if (stale(space, board)) make_again(space, index, board);
    out.clear();
    items_meeting(space.arrows, box, out);
}

std::optional<WorldBox> space_bounds(CardSpace& space, CardIndex& index, const Board& board) {
    if (stale(space, board)) make_again(space, index, board);
    return space.bounds;
}

}  // namespace tavrik
