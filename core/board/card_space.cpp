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

bool holds(const WorldBox& outer, const WorldBox& inner) {
    return outer.min_x <= inner.min_x && outer.min_y <= inner.min_y && inner.max_x <= outer.max_x &&
           inner.max_y <= outer.max_y;
}

// Every item below the node at the level: a run of the first level.
void collect_all(const BoxTree& tree, std::size_t level, std::size_t node, std::vector<std::uint32_t>& out) {
    std::size_t span = 1;
    for (std::size_t l = 0; l < level; ++l) span *= kFanout;
    const std::size_t first = std::min(tree.items.size(), node * span);
    const std::size_t last = std::min(tree.items.size(), (node + 1) * span);
    out.insert(out.end(), tree.items.begin() + static_cast<std::ptrdiff_t>(first),
               tree.items.begin() + static_cast<std::ptrdiff_t>(last));
}

// A node wholly inside the box gives all its items unlooked at (a view over a stack).
void collect(const BoxTree& tree, std::size_t level, std::size_t node, const WorldBox& box,
             std::vector<std::uint32_t>& out) {
    const std::vector<WorldBox>& below = tree.levels[level - 1];
    const std::size_t end = std::min(below.size(), (node + 1) * kFanout);
    for (std::size_t i = node * kFanout; i < end; ++i) {
        if (!meets(below[i], box)) continue;
        if (level == 1) out.push_back(tree.items[i]);
        else if (holds(box, below[i])) collect_all(tree, level - 1, i, out);
        else collect(tree, level - 1, i, box, out);
    }
}

bool stale(const CardSpace& space, const Board& board) { return !seen_as_is(space.seen, board); }

// The items of `out` from `start` on (each once, below `items`) put in ascending order: sorted,
// or, past a sixteenth of all items (a view over a stack), marked and read off in one pass.
void ascending(std::vector<std::uint32_t>& out, std::size_t start, std::size_t items) {
    const auto first = out.begin() + static_cast<std::ptrdiff_t>(start);
    if ((out.size() - start) * 16 < items) {
        std::sort(first, out.end());
        return;
    }
    std::vector<std::uint8_t> found(items, 0);
    for (auto it = first; it != out.end(); ++it) found[*it] = 1;
    std::size_t k = start;
    for (std::uint32_t i = 0; i < items; ++i)
        if (found[i]) out[k++] = i;
    out.resize(k);
}

// Each level above the first joined again from the one below.
void join_levels(BoxTree& tree) {
    for (std::size_t level = 1; level < tree.levels.size(); ++level) {
        const std::vector<WorldBox>& below = tree.levels[level - 1];
        std::vector<WorldBox>& up = tree.levels[level];
        for (std::size_t i = 0; i < up.size(); ++i) {
            const std::size_t first = i * kFanout;
            WorldBox b = below[first];
            for (std::size_t k = first + 1; k < std::min(below.size(), first + kFanout); ++k) b = joined(b, below[k]);
            up[i] = b;
        }
    }
}

// The arrows' joint boxes of their two cards; an arrow missing an end gets a box no query meets.
std::vector<WorldBox> arrow_reaches(CardIndex& index, const Board& board, std::vector<std::uint32_t>& missing) {
    const float nan = std::nanf("");
    std::vector<WorldBox> reach;
    reach.reserve(board.edges.size());
    for (std::size_t i = 0; i < board.edges.size(); ++i) {
        const EdgeCards ends = indexed_edge_cards(index, board, i);
        if (ends.from && ends.to) reach.push_back(joined(card_box(*ends.from), card_box(*ends.to)));
        else reach.push_back({nan, nan, nan, nan}), missing.push_back(static_cast<std::uint32_t>(i));
    }
    return reach;
}

std::optional<WorldBox> bounds_of(const std::vector<BoardNode>& nodes) {
    if (nodes.empty()) return std::nullopt;
    const BoardNode& first = nodes.front();
    float l = first.x, t = first.y, r = l + first.width, b = t + first.height;
    for (const BoardNode& c : nodes) {
        l = std::min(l, c.x);
        t = std::min(t, c.y);
        r = std::max(r, c.x + c.width);
        b = std::max(b, c.y + c.height);
    }
    return WorldBox{l, t, r, b};
}

// The boxes at the places of a tree, put in again in place; false (the tree unchanged) when a
// box went from finite to not or back, which moves it between the tree and the loose items.
bool reboxed(BoxTree& tree, const std::vector<std::uint32_t>& items, const std::vector<WorldBox>& boxes) {
    for (std::size_t k = 0; k < items.size(); ++k) {
        const std::uint32_t item = items[k];
        if (item >= tree.place.size()) return false;
        if (tree.place[item] != kAbsent && (tree.place[item] == kLoose) == finite(boxes[k])) return false;
    }
    for (std::size_t k = 0; k < items.size(); ++k)
        if (tree.place[items[k]] != kLoose && tree.place[items[k]] != kAbsent) tree.levels[0][tree.place[items[k]]] = boxes[k];
    join_levels(tree);
    return true;
}

void make_again(CardSpace& space, CardIndex& index, const Board& board) {
    std::vector<WorldBox> boxes;
    boxes.reserve(board.nodes.size());
    for (const BoardNode& card : board.nodes) boxes.push_back(card_box(card));
    std::vector<std::uint8_t> group(board.nodes.size()), plain(board.nodes.size());
    for (std::size_t i = 0; i < board.nodes.size(); ++i) {
        group[i] = std::holds_alternative<GroupCard>(board.nodes[i].kind);
        plain[i] = !group[i];
    }
    space.cards = make_box_tree(boxes, &plain);
    space.groups = make_box_tree(boxes, &group);
    std::vector<std::uint32_t> missing;
    space.arrows = make_box_tree(arrow_reaches(index, board, missing));
    std::erase_if(space.arrows.loose, [&](std::uint32_t i) { return std::binary_search(missing.begin(), missing.end(), i); });
    space.bounds = bounds_of(board.nodes);
    space.seen = seen_now(board);
}

}  // namespace

WorldBox card_box(const BoardNode& card) {
    const float x2 = card.x + card.width, y2 = card.y + card.height;
    return {std::min(card.x, x2), std::min(card.y, y2), std::max(card.x, x2), std::max(card.y, y2)};
}

BoxTree make_box_tree(const std::vector<WorldBox>& boxes, const std::vector<std::uint8_t>* members) {
    BoxTree tree;
    std::vector<std::uint32_t> order;
    order.reserve(boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (members && !(*members)[i]) continue;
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
    tree.place.assign(boxes.size(), members ? kAbsent : kLoose);
    for (const std::uint32_t i : tree.loose) tree.place[i] = kLoose;
    for (std::size_t k = 0; k < order.size(); ++k) tree.place[order[k]] = static_cast<std::uint32_t>(k);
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
            else if (holds(box, top[i])) collect_all(tree, depth, i, out);
            else collect(tree, depth, i, box, out);
        }
    }
    ascending(out, start, tree.place.size());
}

void cards_near(CardSpace& space, CardIndex& index, const Board& board, WorldBox box, std::vector<std::uint32_t>& out) {
    if (stale(space, board)) make_again(space, index, board);
    out.clear();
    items_meeting(space.cards, box, out);
    const std::size_t plain = out.size();
    items_meeting(space.groups, box, out);
    std::inplace_merge(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(plain), out.end());
}

void plain_cards_near(CardSpace& space, CardIndex& index, const Board& board, WorldBox box,
                      std::vector<std::uint32_t>& out) {
    if (stale(space, board)) make_again(space, index, board);
    out.clear();
    items_meeting(space.cards, box, out);
}

void groups_near(CardSpace& space, CardIndex& index, const Board& board, WorldBox box, std::vector<std::uint32_t>& out) {
    if (stale(space, board)) make_again(space, index, board);
    out.clear();
    items_meeting(space.groups, box, out);
}

void arrows_near(CardSpace& space, CardIndex& index, const Board& board, WorldBox box, std::vector<std::uint32_t>& out) {
    if (stale(space, board)) make_again(space, index, board);
    out.clear();
    items_meeting(space.arrows, box, out);
}

void cards_moved(CardSpace& space, CardIndex& index, const Board& board, const BoardSeen& before,
                 const std::vector<std::uint32_t>& moved) {
    if (!before.made || seen_now(board) == before) return;
    const bool index_kept = index.seen == before;
    if (index_kept) index.seen = seen_now(board);
    if (!index_kept || space.seen != before) return;
    if (std::any_of(moved.begin(), moved.end(), [&](std::uint32_t at) { return at >= board.nodes.size(); })) return;
    std::vector<WorldBox> boxes;
    boxes.reserve(moved.size());
    for (const std::uint32_t at : moved) boxes.push_back(card_box(board.nodes[at]));
    if (!reboxed(space.cards, moved, boxes) || !reboxed(space.groups, moved, boxes)) return;
    // Every arrow's box again, in place; an arrow missing an end still misses it, as no id changed.
    std::vector<std::uint32_t> missing;
    const std::vector<WorldBox> reach = arrow_reaches(index, board, missing);
    std::vector<std::uint32_t> arrows(reach.size());
    std::iota(arrows.begin(), arrows.end(), 0u);
    if (!reboxed(space.arrows, arrows, reach)) {
        space.arrows = make_box_tree(reach);
        std::erase_if(space.arrows.loose,
                      [&](std::uint32_t i) { return std::binary_search(missing.begin(), missing.end(), i); });
    }
    space.bounds = bounds_of(board.nodes);
    space.seen = seen_now(board);
}

std::optional<WorldBox> space_bounds(CardSpace& space, CardIndex& index, const Board& board) {
    if (stale(space, board)) make_again(space, index, board);
    return space.bounds;
}

}  // namespace tavrik
