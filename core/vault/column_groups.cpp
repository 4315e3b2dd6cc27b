#include "core/vault/column_groups.h"

namespace tavrik {

std::vector<BlockGroup> pair_block_markers(std::span<const ParsedLine> lines) {
    std::vector<BlockGroup> groups;
    std::optional<BlockGroup> open;
    for (std::uint64_t n = 0; n < lines.size(); ++n) {
        const LineRole role = lines[n].role;
        switch (role.code) {
        case RoleCode::ColumnsOpen:
            open = BlockGroup{{}, n, 0};
            break;
        case RoleCode::ColumnOpen:
        case RoleCode::ColumnOpenWidth:
            if (open) {
                std::optional<std::uint8_t> width;
                if (role.code == RoleCode::ColumnOpenWidth) width = role.arg;
                open->items.push_back(BlockItem{n + 1, n + 1, width});
            }
            break;
        case RoleCode::ColumnClose:
            if (open && !open->items.empty()) open->items.back().end = n;
            break;
        case RoleCode::ColumnsClose:
            if (open) {
                open->close = n;
                groups.push_back(std::move(*open));
                open.reset();
            }
            break;
        default:
            break;
        }
    }
    return groups;
}

}  // namespace tavrik
