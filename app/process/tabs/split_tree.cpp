#include <algorithm>
#include <cmath>
#include <numeric>

#include "app/process/tabs/tab_groups.h"

namespace tavrik {
namespace {

GroupId first_leaf(const SplitNode& node) {
    const SplitNode* at = &node;
    while (!at->is_leaf() && !at->children.empty()) at = &at->children.front().node;
    return at->group.value_or(0);
}

bool is_leaf_of(const SplitNode& node, GroupId group) { return node.group == group; }

float weight_sum(const std::vector<SplitChild>& children) {
    float sum = 0.0f;
    for (const SplitChild& c : children) sum += c.weight;
    return sum;
}

float along(const ImVec2& v, SplitAxis axis) { return axis == SplitAxis::Row ? v.x : v.y; }

}  // namespace

SplitNode SplitNode::leaf(GroupId id) {
    SplitNode node;
    node.group = id;
    return node;
}

bool insert_split_leaf(SplitNode& node, GroupId beside, GroupId added, SplitAxis axis, bool after) {
    if (node.is_leaf()) {
        if (!is_leaf_of(node, beside)) return false;
        SplitNode split;
        split.axis = axis;
        split.children.push_back({SplitNode::leaf(beside), 0.5f});
        split.children.insert(after ? split.children.end() : split.children.begin(),
                              SplitChild{SplitNode::leaf(added), 0.5f});
        node = std::move(split);
        return true;
    }
    if (node.axis == axis) {
        for (std::size_t k = 0; k < node.children.size(); ++k) {
            if (!is_leaf_of(node.children[k].node, beside)) continue;
            const float half = node.children[k].weight / 2.0f;
            node.children[k].weight = half;
            auto at = node.children.begin() + static_cast<std::ptrdiff_t>(after ? k + 1 : k);
            node.children.insert(at, SplitChild{SplitNode::leaf(added), half});
            return true;
        }
    }
    for (SplitChild& child : node.children) {
        if (insert_split_leaf(child.node, beside, added, axis, after)) return true;
    }
    return false;
}

std::optional<GroupId> remove_split_leaf(SplitNode& node, GroupId group) {
    if (node.is_leaf()) return std::nullopt;
    for (std::size_t j = 0; j < node.children.size(); ++j) {
        if (!is_leaf_of(node.children[j].node, group)) continue;
        const float weight = node.children[j].weight;
        node.children.erase(node.children.begin() + static_cast<std::ptrdiff_t>(j));
        if (node.children.empty()) return std::nullopt;
        SplitChild& neighbour = node.children[std::min(j, node.children.size() - 1)];
        neighbour.weight += weight;
        const GroupId taker = first_leaf(neighbour.node);
        if (node.children.size() == 1) {
            SplitNode only = std::move(node.children.front().node);
            node = std::move(only);
        }
        return taker;
    }
    for (SplitChild& child : node.children) {
        if (std::optional<GroupId> taker = remove_split_leaf(child.node, group)) return taker;
    }
    return std::nullopt;
}

void tidy_split(SplitNode& node) {
    if (node.is_leaf()) return;
    std::vector<SplitChild> flat;
    flat.reserve(node.children.size());
    for (SplitChild& child : node.children) {
        tidy_split(child.node);
        if (!child.node.is_leaf() && child.node.axis == node.axis && !child.node.children.empty()) {
            const float sum = weight_sum(child.node.children);
            std::vector<std::pair<SplitNode, float>> shares;
            shares.reserve(child.node.children.size());
            for (SplitChild& grandchild : child.node.children)
                shares.emplace_back(std::move(grandchild.node), sum > 0.0f ? grandchild.weight : 1.0f);
            // Without a positive sum every grandchild keeps the folded child's whole weight.
            for (auto& [grand, weight] : scale_shares(std::move(shares), child.weight, sum > 0.0f ? sum : 1.0f))
                flat.push_back({std::move(grand), weight});
        } else {
            flat.push_back(std::move(child));
        }
    }
    node.children = std::move(flat);
    if (node.children.size() == 1) {
        SplitNode only = std::move(node.children.front().node);
        node = std::move(only);
    }
}

void layout_split(const SplitNode& node, const ImRect& rect, std::vector<std::size_t>& path,
                  std::vector<GroupRect>& rects, std::vector<Divider>& dividers) {
    if (node.is_leaf()) {
        rects.push_back({*node.group, rect});
        return;
    }
    const std::size_t n = node.children.size();
    if (n == 0) return;
    const SplitAxis axis = node.axis;
    const bool row = axis == SplitAxis::Row;
    const float lo = along(rect.Min, axis);
    const float hi = along(rect.Max, axis);
    const float available = (hi - lo) - static_cast<float>(n - 1);
    const float sum = weight_sum(node.children);
    const bool even = !(sum > 0.0f) || !std::isfinite(sum);
    float start = lo;
    for (std::size_t i = 0; i < n; ++i) {
        const float share = even ? 1.0f / static_cast<float>(n) : node.children[i].weight / sum;
        const float end = i + 1 == n ? hi : std::round(start + available * share);
        const ImRect child = row ? ImRect(start, rect.Min.y, end, rect.Max.y)
                                 : ImRect(rect.Min.x, start, rect.Max.x, end);
        path.push_back(i);
        layout_split(node.children[i].node, child, path, rects, dividers);
        path.pop_back();
        if (i + 1 < n) {
            const ImRect bar = row ? ImRect(end, rect.Min.y, end + 1.0f, rect.Max.y)
                                   : ImRect(rect.Min.x, end, rect.Max.x, end + 1.0f);
            dividers.push_back({path, i, bar, rect, axis});
        }
        start = end + 1.0f;
    }
}

std::pair<std::vector<GroupRect>, std::vector<Divider>> group_rects(const TabGroups& groups,
                                                                    const ImRect& area) {
    std::vector<GroupRect> rects;
    std::vector<Divider> dividers;
    std::vector<std::size_t> path;
    layout_split(groups.root, area, path, rects, dividers);
    return {std::move(rects), std::move(dividers)};
}

void drag_divider(TabGroups& groups, const Divider& divider, float x, float y) {
    SplitNode* split = &groups.root;
    for (std::size_t step : divider.path) {
        if (split->is_leaf() || step >= split->children.size()) return;
        split = &split->children[step].node;
    }
    if (split->is_leaf()) return;
    const std::size_t c = divider.index;
    if (c + 1 >= split->children.size()) return;
    const SplitAxis axis = split->axis;
    const float extent = along(divider.split_rect.Max, axis) - along(divider.split_rect.Min, axis);
    const float sum = weight_sum(split->children);
    if (!(extent > 0.0f) || !(sum > 0.0f)) return;
    const float pointer = axis == SplitAxis::Row ? x : y;
    const float pos = (pointer - along(divider.split_rect.Min, axis)) / extent;
    float before = 0.0f;
    for (std::size_t i = 0; i < c; ++i) before += split->children[i].weight;
    before /= sum;
    const float low = before + kMinDragShare;
    const float pair_end = before + (split->children[c].weight + split->children[c + 1].weight) / sum;
    const float high = std::max(pair_end - kMinDragShare, low);
    const float p = std::isfinite(pos) ? std::clamp(pos, low, high) : low;
    split->children[c].weight = sum * (p - before);
    split->children[c + 1].weight = sum * (pair_end - p);
}

}  // namespace tavrik
