#include "core/vault/tree_order.h"

#include "shared/text_case.h"

namespace tavrik {

std::weak_ordering compare_tree_nodes(const VaultTreeNode& a, const VaultTreeNode& b) {
    if (a.is_folder() != b.is_folder()) {
        return a.is_folder() ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    std::u32string x = lower_code_points(a.name);
    std::u32string y = lower_code_points(b.name);
    int c = x.compare(y);
    if (c < 0) return std::weak_ordering::less;
    if (c > 0) return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
}

std::optional<double> manual_order_position(const FolderOrder& order, const std::filesystem::path& path) {
    if (order.empty()) return std::nullopt;
    auto name = vault::last_name_of(path);
    if (!name) return std::nullopt;
    auto found = order.find(*name);
    if (found == order.end()) return std::nullopt;
    return found->second;
}

bool manual_order_less(const FolderOrder& order, const VaultTreeNode& a, const VaultTreeNode& b) {
    auto pa = manual_order_position(order, a.path);
    if (!pa) return false;
    auto pb = manual_order_position(order, b.path);
    return !pb || *pa < *pb;
}

}  // namespace tavrik
