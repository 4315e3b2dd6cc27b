#pragma once
// The lists a note editor derives from its parsed lines: foldable sections and which are
// folded, footnote definitions, table ranges, column blocks, drawn blocks and marked runs.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/vault/column_groups.h"
#include "editor/code/line_lists.h"
#include "editor/table/table_model.h"
#include "shared/units.h"

namespace tavrik {

enum class FoldKind : std::uint8_t { Callout = 0, Heading = 1, ListItem = 2, Details = 3 };

// One foldable section: lines start..end fold away under the header line.
struct FoldEntry {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t head = 0;
    std::uint64_t key = 0;
    std::uint8_t kind = 0;
    std::uint8_t folded_by_default = 0;

    friend bool operator==(const FoldEntry&, const FoldEntry&) = default;
};
using FoldRegion = FoldEntry;

struct FootnoteDef {
    std::string label;
    LineIdx line;
    friend bool operator==(const FootnoteDef&, const FootnoteDef&) = default;
};

// A fenced block a renderer draws, or a display math block: lines first..last inclusive.
struct DrawnBlock {
    std::shared_ptr<const std::string> language;
    std::shared_ptr<const std::string> source;
    LineIdx first;
    LineIdx last;

    friend bool operator==(const DrawnBlock& a, const DrawnBlock& b) {
        return *a.language == *b.language && *a.source == *b.source && a.first == b.first &&
               a.last == b.last;
    }
};

struct DerivedLists {
    std::vector<FoldEntry> folds;
    std::unordered_set<std::uint64_t> fold_toggles;
    std::vector<std::size_t> folded_sections;
    std::vector<LineIdx> details_lines;
    std::vector<TableRange> table_ranges;
    std::vector<BlockGroup> column_blocks;
    std::vector<DrawnBlock> drawn_blocks;
    std::vector<MarkedRun> marked_runs;
};

}  // namespace tavrik
