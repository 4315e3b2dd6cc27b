// The tab groups' layout text on arbitrary bytes: no crash, no unbounded recursion, every
// weight finite and within bounds, and a text
// it reads is written back to a text that reads to the same written text. Layouts that name
// groups 0..n-1 also restore, with the tree naming each remaining group once.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/process/tabs/tab_groups.h"

using namespace tavrik;

namespace {

// Read weights lie within [0.01, 10^6]; a restored tree may add neighbours' weights together,
// which stays finite.
void leaves(const SplitNode& node, std::vector<GroupId>& out, float most = 1.0e6f) {
    if (node.is_leaf()) {
        out.push_back(*node.group);
        return;
    }
    for (const SplitChild& c : node.children) {
        // Weights stay finite and within their bounds, so layouts never divide by infinity.
        if (!std::isfinite(c.weight) || c.weight < 0.01f || c.weight > most) std::abort();
        leaves(c.node, out, most);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<SplitNode> node = parse_layout(text);
    if (!node) return 0;
    std::vector<GroupId> ids;
    leaves(*node, ids);
    std::vector<GroupId> order = ids;
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    std::string first;
    write_layout(*node, order, first);
    std::optional<SplitNode> again = parse_layout(first);
    if (!again) std::abort();
    std::vector<GroupId> places(order.size());
    for (std::size_t i = 0; i < places.size(); ++i) places[i] = i;
    std::string second;
    write_layout(*again, places, second);
    if (second != first) std::abort();

    // Restore with every other kept group empty.
    std::vector<std::vector<TabId>> tabs(order.size());
    for (std::size_t i = 0; i < tabs.size(); i += 2) tabs[i] = {i + 100};
    TabGroups groups = restore_tab_groups(first, tabs, {}, std::nullopt);
    std::vector<GroupId> named;
    leaves(groups.root, named, std::numeric_limits<float>::max());
    std::sort(named.begin(), named.end());
    std::vector<GroupId> have;
    for (const EditorGroup& g : groups.groups) have.push_back(g.id);
    std::sort(have.begin(), have.end());
    if (named != have) std::abort();
    return 0;
}
