#include "core/vault/tree_order.h"

#include "shared/text_case.h"

namespace tavrik {

std::optional<double> manual_order_position(const FolderOrder& order, const NodePath& path) {
    if (order.empty()) return std::nullopt;
    auto name = node_last_name(path);
    if (!name) return std::nullopt;
    auto found = order.find(*name);
    if (found == order.end()) return std::nullopt;
    return found->second;
}

}  // namespace tavrik
