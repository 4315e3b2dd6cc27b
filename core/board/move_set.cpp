#include "core/board/move_set.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/board/card_index.h"

namespace tavrik {

bool lies_inside(const BoardNode& card, const BoardNode& group) {
    return card.x >= group.x && card.y >= group.y && card.x + card.width <= group.x + group.width &&
           card.y + card.height <= group.y + group.height;
}

std::vector<std::string> grow_selection_by_groups(const std::vector<BoardNode>& nodes,
                                  const std::vector<std::string>& selection) {
    std::vector<std::string> ids;
    std::unordered_set<std::string_view, CardIdHash, std::equal_to<>> listed;
    const auto add_once = [&](const std::string& id) {
        if (listed.insert(id).second) ids.push_back(id);
    };
    std::unordered_map<std::string_view, const BoardNode*, CardIdHash, std::equal_to<>> first;
    for (const BoardNode& card : nodes) first.try_emplace(card.id, &card);
    for (const std::string& id : selection)
        if (first.contains(id)) add_once(id);
    for (const std::string& id : selection) {
        const auto found = first.find(id);
        if (found == first.end() || !std::holds_alternative<GroupCard>(found->second->kind)) continue;
        const BoardNode* group = found->second;
        for (const BoardNode& card : nodes)
            if (card.id != group->id && lies_inside(card, *group)) add_once(card.id);
    }
    return ids;
}

}  // namespace tavrik
