#include "core/board/move_set.h"

#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/board/card_index.h"
#include "core/board/card_space.h"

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
    // Cards by place: a group's scan visits only the cards that meet its rectangle. A group
    // found inside a group scanned before it is not scanned: what lies inside it lies inside
    // that one too, so it is listed already. Deep nests and stacks of groups thus cost about
    // one pass, not one pass per group.
    std::optional<BoxTree> places;
    std::unordered_set<const BoardNode*> inside_scanned;
    std::vector<std::uint32_t> near;
    for (const std::string& id : selection) {
        const auto found = first.find(id);
        if (found == first.end() || !std::holds_alternative<GroupCard>(found->second->kind)) continue;
        const BoardNode* group = found->second;
        if (inside_scanned.contains(group)) continue;
        if (!places) {
            std::vector<WorldBox> boxes;
            boxes.reserve(nodes.size());
            for (const BoardNode& card : nodes) boxes.push_back(card_box(card));
            places = make_box_tree(boxes);
        }
        near.clear();
        items_meeting(*places, card_box(*group), near);
        for (const std::uint32_t at : near) {
            const BoardNode& card = nodes[at];
            if (card.id == group->id || !lies_inside(card, *group)) continue;
            add_once(card.id);
            inside_scanned.insert(&card);
        }
    }
    return ids;
}

}  // namespace tavrik
