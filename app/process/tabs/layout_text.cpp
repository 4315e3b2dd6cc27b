// The layout text of the split tree, one line of a vault's workspace file:
//   node  = "g" digits | ("r(" | "c(") child ("," child)* ")"
//   child = weight " " node
// e.g. r(0.6000 g0,0.4000 g1): two groups side by side, the left one wider.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/process/tabs/tab_groups.h"

namespace tavrik {
namespace {

// Weights below this are raised to it; those above it (and infinities) are capped, so the
// sums the layout divides by stay finite.
constexpr float kMinWeight = 0.01f;
constexpr float kMaxWeight = 1.0e6f;

struct Reader {
    std::string_view text;
    std::size_t at = 0;

    bool done() const { return at >= text.size(); }
    bool take(std::string_view word) {
        if (text.substr(at, word.size()) != word) return false;
        at += word.size();
        return true;
    }
};

std::optional<float> read_weight(std::string_view word) {
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    if (word.empty() || word.front() == '+') return std::nullopt;
    float value = 0.0f;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (end != word.data() + word.size()) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Read wide: beyond a float's range is infinity or zero.
        const std::string copy(word);
        value = static_cast<float>(std::clamp(std::strtod(copy.c_str(), nullptr), -1.0e30, 1.0e30));
    } else if (error != std::errc()) {
        return std::nullopt;
    }
    if (!std::isfinite(value)) return kMinWeight;
    return std::clamp(value, kMinWeight, kMaxWeight);
}

std::optional<SplitNode> read_node(Reader& r, std::size_t depth) {
    if (r.take("g")) {
        const std::size_t from = r.at;
        while (!r.done() && r.text[r.at] >= '0' && r.text[r.at] <= '9') ++r.at;
        std::uint64_t id = 0;
        auto [end, error] = std::from_chars(r.text.data() + from, r.text.data() + r.at, id);
        if (r.at == from || error != std::errc()) return std::nullopt;
        return SplitNode::leaf(id);
    }
    SplitNode split;
    if (r.take("r(")) {
        split.axis = SplitAxis::Row;
    } else if (r.take("c(")) {
        split.axis = SplitAxis::Column;
    } else {
        return std::nullopt;
    }
    if (depth >= kMaxLayoutDepth) return std::nullopt;
    for (;;) {
        const std::size_t space = r.text.find(' ', r.at);
        if (space == std::string_view::npos) return std::nullopt;
        std::optional<float> weight = read_weight(r.text.substr(r.at, space - r.at));
        if (!weight) return std::nullopt;
        r.at = space + 1;
        std::optional<SplitNode> child = read_node(r, depth + 1);
        if (!child) return std::nullopt;
        split.children.push_back({std::move(*child), *weight});
        if (r.take(",")) continue;
        if (r.take(")")) break;
        return std::nullopt;
    }
    if (split.children.size() < 2) return std::nullopt;
    return split;
}

}  // namespace

std::optional<SplitNode> parse_layout(std::string_view text) {
    Reader reader{text};
    std::optional<SplitNode> node = read_node(reader, 0);
    if (!node || !reader.done()) return std::nullopt;
    return node;
}

void write_layout(const SplitNode& node, const std::vector<GroupId>& order, std::string& out) {
    if (node.is_leaf()) {
        auto it = std::find(order.begin(), order.end(), *node.group);
        out += 'g';
        out += std::to_string(it == order.end() ? 0 : it - order.begin());
        return;
    }
    out += node.axis == SplitAxis::Row ? "r(" : "c(";
    bool first = true;
    for (const SplitChild& child : node.children) {
        if (!first) out += ',';
        first = false;
        char weight[48];
        std::snprintf(weight, sizeof weight, "%.4f ", static_cast<double>(child.weight));
        out += weight;
        write_layout(child.node, order, out);
    }
    out += ')';
}

}  // namespace tavrik
