#include "core/vault/column_groups.h"

namespace tavrik {

std::vector<BlockGroup> pair_block_markers(std::span<const ColumnLine> lines) {
    std::vector<BlockGroup> groups;
    std::optional<BlockGroup> open;
    for (std::uint64_t n = 0; n < lines.size(); ++n) {
        const ColumnLine& line = lines[n];
        switch (line.mark) {
        case ColumnMark::columns_open:
            open = BlockGroup{{}, n, 0};
            break;
        case ColumnMark::column_open:
            if (open) open->items.push_back(BlockItem{n + 1, n + 1, line.width});
            break;
        case ColumnMark::column_close:
            if (open && !open->items.empty()) open->items.back().end = n;
            break;
        case ColumnMark::columns_close:
            if (open) {
                open->close = n;
                groups.push_back(std::move(*open));
                open.reset();
            }
            break;
        case ColumnMark::other:
            break;
        }
    }
    return groups;
}

}  // namespace tavrik
