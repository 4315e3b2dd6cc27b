#include "core/board/move_set.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

namespace tavrik {

bool lies_inside(const BoardNode& card, const BoardNode& group) {
    return card.x >= group.x && card.y >= group.y && card.x + card.width <= group.x + group.width &&
           card.y + card.height <= group.y + group.height;
}

namespace {

// A card as a point where lying inside a group is being at or above the group's point on every
// axis: (x, y, -right, -bottom), the sums made as lies_inside makes them.
using Corner = std::array<float, 4>;

Corner corner_of(const BoardNode& n) {
    return {n.x, n.y, -(n.x + n.width), -(n.y + n.height)};
}

bool has_nan(const Corner& c) {
    return std::isnan(c[0]) || std::isnan(c[1]) || std::isnan(c[2]) || std::isnan(c[3]);
}

bool at_or_above(const Corner& point, const Corner& floor) {
    return point[0] >= floor[0] && point[1] >= floor[1] && point[2] >= floor[2] && point[3] >= floor[3];
}

// The cards not listed yet, in a four-axis tree split at medians, each subtree knowing its
// bounds and how many of its cards are still unlisted. A group's query walks only subtrees that
// may hold unlisted cards inside it, and a listed card leaves the tree, so cards already carried
// by an earlier group (however the selection runs) cost nothing more. A query costs what it
// finds plus, at worst, about n^(3/4) subtrees it passes through.
class UnlistedCards {
public:
    UnlistedCards(const std::vector<BoardNode>& nodes, std::vector<std::uint32_t> cards)
        : order_(std::move(cards)), point_(order_.size()), low_(order_.size()), high_(order_.size()),
          alive_(order_.size(), 1), count_(order_.size(), 0) {
        std::vector<Corner> corners(nodes.size());
        for (const std::uint32_t at : order_) corners[at] = corner_of(nodes[at]);
        build(corners, 0, order_.size(), 0);
    }

    std::size_t size() const { return order_.size(); }
    std::uint32_t card_at(std::size_t place) const { return order_[place]; }
    bool empty() const { return order_.empty() || count_[order_.size() / 2] == 0; }

    // Appends the places of the unlisted cards at or above `floor` on every axis.
    void inside(const Corner& floor, std::vector<std::size_t>& out) const { inside(floor, 0, order_.size(), out); }

    void remove(std::size_t place) {
        if (!alive_[place]) return;
        alive_[place] = 0;
        std::size_t lo = 0, hi = order_.size();
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            --count_[mid];
            if (place == mid) break;
            if (place < mid) hi = mid;
            else lo = mid + 1;
        }
    }

private:
    void build(const std::vector<Corner>& corners, std::size_t lo, std::size_t hi, int axis) {
        if (lo >= hi) return;
        const std::size_t mid = lo + (hi - lo) / 2;
        std::nth_element(order_.begin() + static_cast<std::ptrdiff_t>(lo), order_.begin() + static_cast<std::ptrdiff_t>(mid),
                         order_.begin() + static_cast<std::ptrdiff_t>(hi),
                         [&](std::uint32_t a, std::uint32_t b) { return corners[a][axis] < corners[b][axis]; });
        build(corners, lo, mid, (axis + 1) % 4);
        build(corners, mid + 1, hi, (axis + 1) % 4);
        point_[mid] = corners[order_[mid]];
        low_[mid] = high_[mid] = point_[mid];
        const auto take = [&](std::size_t child) {
            for (int d = 0; d < 4; ++d) {
                low_[mid][d] = std::min(low_[mid][d], low_[child][d]);
                high_[mid][d] = std::max(high_[mid][d], high_[child][d]);
            }
        };
        if (lo < mid) take(lo + (mid - lo) / 2);
        if (mid + 1 < hi) take(mid + 1 + (hi - mid - 1) / 2);
        count_[mid] = static_cast<std::uint32_t>(hi - lo);
    }

    void inside(const Corner& floor, std::size_t lo, std::size_t hi, std::vector<std::size_t>& out) const {
        if (lo >= hi) return;
        const std::size_t mid = lo + (hi - lo) / 2;
        if (count_[mid] == 0) return;
        for (int d = 0; d < 4; ++d)
            if (high_[mid][d] < floor[d]) return;
        if (at_or_above(low_[mid], floor)) return all(lo, hi, out);
        if (alive_[mid] && at_or_above(point_[mid], floor)) out.push_back(mid);
        inside(floor, lo, mid, out);
        inside(floor, mid + 1, hi, out);
    }

    void all(std::size_t lo, std::size_t hi, std::vector<std::size_t>& out) const {
        if (lo >= hi) return;
        const std::size_t mid = lo + (hi - lo) / 2;
        if (count_[mid] == 0) return;
        if (alive_[mid]) out.push_back(mid);
        all(lo, mid, out);
        all(mid + 1, hi, out);
    }

    std::vector<std::uint32_t> order_;  // card positions in tree order
    std::vector<Corner> point_, low_, high_;  // per place: its card's point, its subtree's bounds
    std::vector<std::uint8_t> alive_;
    std::vector<std::uint32_t> count_;  // unlisted cards in the subtree centred at each place
};

// Up to this many selected groups each pass over every card; past it they share a tree.
constexpr std::size_t kGroupsPassedOver = 4;

}  // namespace

std::vector<std::uint32_t> grow_selection_at(const std::vector<BoardNode>& nodes, const std::vector<std::uint32_t>& id_of,
                                             const std::vector<std::uint32_t>& chosen) {
    std::vector<std::uint32_t> ids;
    std::vector<std::uint8_t> listed(nodes.size(), 0);
    for (const std::uint32_t id : chosen)
        if (!listed[id]) {
            listed[id] = 1;
            ids.push_back(id);
        }

    // Each other card is listed under the first selected group, in selection order, that holds
    // it; within a group, in board order. A card can lie inside nothing when a coordinate is NaN.
    // A few groups pass over the cards each; more share a tree of the cards not listed yet.
    std::vector<std::uint32_t> groups;
    for (const std::uint32_t id : chosen)
        if (std::holds_alternative<GroupCard>(nodes[id].kind) && std::find(groups.begin(), groups.end(), id) == groups.end()) {
            groups.push_back(id);
            if (groups.size() > kGroupsPassedOver) break;
        }
    if (groups.size() <= kGroupsPassedOver) {
        for (const std::uint32_t id : groups) {
            const Corner floor = corner_of(nodes[id]);
            if (has_nan(floor)) continue;
            for (std::uint32_t i = 0; i < nodes.size(); ++i) {
                const Corner point = corner_of(nodes[i]);
                if (listed[id_of[i]] || has_nan(point) || !at_or_above(point, floor)) continue;
                listed[id_of[i]] = 1;
                ids.push_back(id_of[i]);
            }
        }
        return ids;
    }
    std::vector<std::uint32_t> unlisted;
    for (std::uint32_t i = 0; i < nodes.size(); ++i)
        if (!listed[id_of[i]] && !has_nan(corner_of(nodes[i]))) unlisted.push_back(i);
    if (unlisted.empty()) return ids;
    UnlistedCards tree(nodes, std::move(unlisted));
    // The places of each id's cards, chained, so listing an id takes all its cards out.
    const std::size_t none = tree.size();
    std::vector<std::size_t> first_place(nodes.size(), none), next_place(tree.size(), none);
    for (std::size_t place = tree.size(); place-- > 0;) {
        std::size_t& head = first_place[id_of[tree.card_at(place)]];
        next_place[place] = head;
        head = place;
    }

    std::vector<std::uint8_t> scanned(nodes.size(), 0);
    std::vector<std::size_t> found;
    std::vector<std::uint32_t> cards;
    for (const std::uint32_t id : chosen) {
        if (tree.empty()) break;
        const BoardNode& group = nodes[id];
        if (!std::holds_alternative<GroupCard>(group.kind) || scanned[id]) continue;
        scanned[id] = 1;
        const Corner floor = corner_of(group);
        if (has_nan(floor)) continue;
        found.clear();
        tree.inside(floor, found);
        cards.clear();
        for (const std::size_t place : found) cards.push_back(tree.card_at(place));
        std::sort(cards.begin(), cards.end());
        for (const std::uint32_t card : cards) {
            const std::uint32_t card_id = id_of[card];
            if (listed[card_id]) continue;
            listed[card_id] = 1;
            ids.push_back(card_id);
            for (std::size_t place = first_place[card_id]; place != none; place = next_place[place]) tree.remove(place);
        }
    }
    return ids;
}

}  // namespace tavrik
