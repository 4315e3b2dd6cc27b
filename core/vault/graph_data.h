#pragma once
// The notes and links of the vault as a graph: every indexed note, sorted by path, and one
// undirected edge for each pair of different notes where a link of one resolves to the other.

#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "core/vault/link_lookup.h"
#include "core/vault/vault_index.h"

namespace tavrik {

// Node positions in GraphData::notes, smaller first.
using GraphEdge = std::pair<std::uint32_t, std::uint32_t>;

struct GraphData {
    std::vector<std::filesystem::path> notes;  // in path order
    std::vector<GraphEdge> edges;              // sorted ascending, each once, no self pairs
};

// Links that resolve to nothing, to the linking note itself or to a file that is not an
// indexed note make no edge; the direction of a link is dropped. Never fails.
GraphData graph_data(const VaultIndex& index, const LinkLookup& lookup);

}  // namespace tavrik
