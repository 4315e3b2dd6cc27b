#include "app/process/area_state/view_kinds.h"

#include <algorithm>

namespace tavrik {

void register_view_kind(std::vector<ViewKind>& kinds, std::string_view id, std::string_view title, ViewMaker maker) {
    std::string own_title(title);
    std::erase_if(kinds, [&](const ViewKind& k) { return k.id == id; });
    kinds.push_back({std::string(id), std::move(own_title), std::move(maker)});
}

const ViewKind* find_view_kind(const std::vector<ViewKind>& kinds, std::string_view id) {
    for (const ViewKind& k : kinds) {
        if (k.id == id) return &k;
    }
    return nullptr;
}

}  // namespace tavrik
