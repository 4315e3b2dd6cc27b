#include "ui/kit/gui/access_tree.h"

#include <cassert>
#include <utility>

namespace tavrik {

void AccessNode::set_value(std::string text) {
    if (secret) return;
    value = std::move(text);
}

void AccessTree::begin_frame(bool active) {
    last_nodes_ = std::move(nodes_);
    nodes_.clear();
    order_.clear();
    parents_.clear();
    requests_ = std::move(pending_);
    pending_.clear();
    active_ = active;
    parents_.push_back(root_id);
    if (!active_) return;
    AccessNode& root = nodes_[root_id];
    root.id = root_id;
    root.role = AccessRole::Window;
    order_.push_back(root_id);
}

std::optional<std::string> AccessTree::take_last_value(Id id) {
    auto it = last_nodes_.find(id);
    if (it == last_nodes_.end() || it->second.secret) return std::nullopt;
    return std::exchange(it->second.value, std::nullopt);
}

AccessNode* AccessTree::node(Id id, AccessRole role) {
    if (!active_) return nullptr;
    auto [it, inserted] = nodes_.try_emplace(id);
    AccessNode& n = it->second;
    if (inserted) {
        n.id = id;
        n.role = role;
        n.parent = parents_.empty() ? root_id : parents_.back();
        if (n.parent != id) {
            if (AccessNode* parent = find(n.parent)) parent->children.push_back(id);
        }
        order_.push_back(id);
    }
    if (role == AccessRole::PasswordInput) {
        n.secret = true;
        n.value.reset();
    }
    return &n;
}

AccessNode* AccessTree::find(Id id) {
    auto it = nodes_.find(id);
    return it == nodes_.end() ? nullptr : &it->second;
}

const AccessNode* AccessTree::find(Id id) const {
    auto it = nodes_.find(id);
    return it == nodes_.end() ? nullptr : &it->second;
}

void AccessTree::push_parent(Id id) { parents_.push_back(id); }

void AccessTree::pop_parent() {
    assert(parents_.size() > 1 && "pop_parent without push_parent");
    if (parents_.size() > 1) parents_.pop_back();
}

std::vector<const AccessNode*> AccessTree::nodes() const {
    std::vector<const AccessNode*> out;
    out.reserve(order_.size());
    for (Id id : order_) out.push_back(find(id));
    return out;
}

}  // namespace tavrik
