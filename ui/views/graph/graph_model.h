#pragma once
// The graph view's model: one node per indexed note with its label, colour, degree and world
// position; the undirected edges and neighbour lists; and the force layout that moves the
// nodes into place while it is warm ("heat") and costs nothing at rest.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/vault/graph_data.h"
#include "ui/kit/paint/color32.h"

namespace tavrik {

struct GraphPoint {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const GraphPoint&, const GraphPoint&) = default;
};

struct GraphNode {
    std::string path;  // the note's path as the index keys it
    std::string label;
    std::optional<Color32> colour;
    std::uint64_t degree = 0;
    GraphPoint position;  // world units; the origin is the middle of the picture
};

struct GraphModel {
    bool built = false;
    std::uint64_t generation = 0;
    std::vector<GraphNode> nodes;
    std::vector<GraphEdge> edges;
    std::vector<std::vector<std::uint32_t>> neighbours;
    float heat = 0.0f;  // 0: the layout rests
    std::optional<std::uint32_t> dragged;
    // Set by a full rebuild: the view recomputes its visible set.
    bool visible_stale = true;
};

// Layout constants.
inline constexpr float graph_cell = 240.0f;
inline constexpr float graph_rebuild_heat = 14.0f;
inline constexpr float graph_first_heat = 40.0f;
inline constexpr float graph_rest_below = 0.4f;
inline constexpr float graph_cooling = 0.975f;
inline constexpr int graph_iterations_per_frame = 3;
// Wall time after which a frame's layout stops iterating (after at least one iteration).
inline constexpr double graph_frame_budget_ms = 4.0;

// The index title, else the file stem (a name whose only dot leads stays whole); invalid
// UTF-8 is replaced.
std::string node_label(const VaultIndex& index, const std::filesystem::path& path);
std::string file_stem_label(const std::filesystem::path& path);
// The colour property as a colour word, else as hex (6 or 8 digits), else none.
std::optional<Color32> node_colour(const VaultIndex& index, const std::filesystem::path& path);

using RememberedPositions = std::unordered_map<std::string, GraphPoint>;
RememberedPositions remember_positions(std::span<const GraphNode> nodes);

// The golden-angle spiral point of node i.
GraphPoint spiral_position(std::size_t i);

// New nodes for a full rebuild: label, colour, degree, and the remembered position for the same
// path or else the spiral point of the node's index.
std::vector<GraphNode> graph_node_seeds(const VaultIndex& index, std::span<const std::filesystem::path> notes,
                                         std::span<const std::uint64_t> degrees,
                                         const RememberedPositions& remembered);

enum class GraphRebuild : std::uint8_t { None, Refreshed, Full };

// The rebuild check of every frame: asks graph_data again when nothing was built or the index's
// generation moved. The same notes and edges only refresh labels and colours; anything else
// rebuilds, keeping the positions of notes that stay.
GraphRebuild rebuild_graph(GraphModel& graph, const VaultIndex& index, const LinkLookup& lookup);
// The same from a graph_data result, for callers that already have one.
GraphRebuild apply_graph_data(GraphModel& graph, const VaultIndex& index, GraphData data,
                              std::uint64_t generation);

// One iteration of the force layout over the visible nodes (one byte per node; an empty span
// means every node). Does nothing at rest.
void graph_layout_iteration(GraphModel& graph, std::span<const std::uint8_t> visible);

// A frame's layout: up to three iterations while warm, ending early once budget_ms of wall time
// is used (after at least one); a budget of 0 or less never ends early. Returns the iterations
// run; the caller asks for another frame when it is above 0.
int graph_layout_step(GraphModel& graph, std::span<const std::uint8_t> visible,
                      double budget_ms = graph_frame_budget_ms);

}  // namespace tavrik
