#include "app/tabs/group_layout.h"

#include <algorithm>
#include <cstdio>

namespace tavrik {
namespace {

void write_share(float share, std::string& out) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f ", static_cast<double>(share));
    out += text;
}

}  // namespace

void write_group_layout(const SplitNode& node, const std::vector<GroupId>& order, std::string& out) {
    if (node.group) {
        auto it = std::find(order.begin(), order.end(), *node.group);
        out += "g" + std::to_string(it == order.end() ? 0 : it - order.begin());
        return;
    }
    out += node.stacked ? "c(" : "r(";
    if (node.first) {
        write_share(node.ratio, out);
        write_group_layout(*node.first, order, out);
    }
    if (node.second) {
        if (node.first) out += ",";
        write_share(1.0f - node.ratio, out);
        write_group_layout(*node.second, order, out);
    }
    out += ")";
}

}  // namespace tavrik
