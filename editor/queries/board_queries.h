#pragma once
// Questions the board editor and its export ask of a board's cards and arrows. Each reads the
// lists and returns a new list. Cards are records with `id`, `kind`, `x`, `y`, `width` and
// `height`; arrows have `id`, `from_node` and `to_node`; ids compare as exact byte strings.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "ui/kit/gui/input_event.h"

namespace tavrik {

struct CornerRect {
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    friend bool operator==(const CornerRect&, const CornerRect&) = default;
};

namespace board_detail {
template <typename Ids, typename Id>
bool listed(const Ids& ids, const Id& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}
}  // namespace board_detail

// Cards touching the rectangle, edges included.
template <typename Card>
std::vector<const Card*> cards_in_rect(const std::vector<Card>& cards, const CornerRect& r) {
    std::vector<const Card*> out;
    for (const Card& c : cards) {
        if (c.x <= r.max_x && r.min_x <= c.x + c.width && r.min_y <= c.y + c.height && c.y <= r.max_y)
            out.push_back(&c);
    }
    return out;
}

// The rectangle a drag spans from `a` to `b`, in either direction.
inline CornerRect drag_rect(Point a, Point b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Ids of the text cards for which `test` holds, in board order.
template <typename Card>
std::vector<std::string> text_card_ids_where(const std::vector<Card>& cards,
                                             const std::function<bool(const Card&)>& test) {
    std::vector<std::string> out;
    for (const Card& c : cards) {
        // A card's kind is its type word, or one of a board's card kinds (`node_type_word`).
        bool text = false;
        if constexpr (std::is_convertible_v<decltype(c.kind), std::string_view>) text = c.kind == "text";
        else text = node_type_word(c.kind) == "text";
        if (text && test(c)) out.push_back(c.id);
    }
    return out;
}

template <typename Card>
std::vector<Card> copy_cards_with_ids(const std::vector<Card>& cards, const std::vector<std::string>& ids) {
    std::vector<Card> out;
    for (const Card& c : cards) {
        if (board_detail::listed(ids, c.id)) out.push_back(c);
    }
    return out;
}

// Arrows with both ends among the given ids.
template <typename Arrow>
std::vector<Arrow> copy_arrows_between(const std::vector<Arrow>& arrows, const std::vector<std::string>& ids) {
    std::vector<Arrow> out;
    for (const Arrow& a : arrows) {
        if (board_detail::listed(ids, a.from_node) && board_detail::listed(ids, a.to_node)) out.push_back(a);
    }
    return out;
}

// Arrows with both ends among the given cards.
template <typename Arrow, typename Card>
std::vector<Arrow> copy_arrows_between(const std::vector<Arrow>& arrows, const std::vector<Card>& cards) {
    std::vector<std::string> ids;
    for (const Card& c : cards) ids.push_back(c.id);
    return copy_arrows_between(arrows, ids);
}

// With no ids, every card; otherwise the listed ones.
template <typename Card>
std::vector<const Card*> export_cards(const std::vector<Card>& cards, const std::vector<std::string>& ids) {
    std::vector<const Card*> out;
    for (const Card& c : cards) {
        if (ids.empty() || board_detail::listed(ids, c.id)) out.push_back(&c);
    }
    return out;
}

// With no ids, every arrow; otherwise those with both ends listed.
template <typename Arrow>
std::vector<const Arrow*> export_arrows(const std::vector<Arrow>& arrows, const std::vector<std::string>& ids) {
    std::vector<const Arrow*> out;
    for (const Arrow& a : arrows) {
        if (ids.empty() || (board_detail::listed(ids, a.from_node) && board_detail::listed(ids, a.to_node)))
            out.push_back(&a);
    }
    return out;
}

template <typename Card>
std::vector<std::string> all_card_ids(const std::vector<Card>& cards) {
    std::vector<std::string> out;
    for (const Card& c : cards) out.push_back(c.id);
    return out;
}

// Every card id, then every arrow id, in board order.
template <typename Card, typename Arrow>
std::vector<std::string> all_item_ids(const std::vector<Card>& cards, const std::vector<Arrow>& arrows) {
    std::vector<std::string> out = all_card_ids(cards);
    for (const Arrow& a : arrows) out.push_back(a.id);
    return out;
}

// The last-use stamps of the card-editor cache (entries with a `last_used` f64), in its order.
template <typename Cache>
std::vector<double> card_editor_stamps(const Cache& cache) {
    std::vector<double> out;
    for (const auto& entry : cache) out.push_back(entry.second.last_used);
    return out;
}

// The card-editor cache keeps at most this many editors.
inline constexpr std::size_t kCardEditorCacheSize = 96;
// The oldest stamp kept when the cache is over size (entries at or after it stay); none when
// the cache is within size.
std::optional<double> card_editor_keep_threshold(std::vector<double> stamps);

// Points of the cubic Bézier curve P0..P3 at t = i / n for i from `first` to `last`. None with
// n = 0 or an empty range.
std::vector<Point> sample_cubic(Point p0, Point p1, Point p2, Point p3, std::uint64_t n,
                                std::uint64_t first, std::uint64_t last);
// The sample count of a curved arrow: its control polygon's length / 8, kept within 8..64.
std::uint64_t cubic_sample_count(Point p0, Point p1, Point p2, Point p3);
// "x,y" with one decimal each.
std::vector<std::string> point_texts(const std::vector<Point>& points);

}  // namespace tavrik
