#include "core/board/move_set.h"

#include <algorithm>

namespace tavrik {
namespace {

void add_once(std::vector<std::string>& ids, const std::string& id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

}  // namespace

bool lies_inside(const BoardNode& card, const BoardNode& group) {
    return card.x >= group.x && card.y >= group.y && card.x + card.width <= group.x + group.width &&
           card.y + card.height <= group.y + group.height;
}

std::vector<std::string> grow_selection_by_groups(const std::vector<BoardNode>& nodes,
                                  const std::vector<std::string>& selection) {
    std::vector<std::string> ids;
    for (const std::string& id : selection)
        if (find_canvas_node(nodes, id)) add_once(ids, id);
    for (const std::string& id : selection) {
        const BoardNode* group = find_canvas_node(nodes, id);
        if (!group || !std::holds_alternative<GroupCard>(group->kind)) continue;
        for (const BoardNode& card : nodes)
            if (card.id != group->id && lies_inside(card, *group)) add_once(ids, card.id);
    }
    return ids;
}

}  // namespace tavrik
