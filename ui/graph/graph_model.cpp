#include "ui/graph/graph_model.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "shared/utf8.h"
#include "ui/theme/color_words.h"

namespace tavrik {

std::string file_stem_label(const std::filesystem::path& path) {
    const std::string& text = path.native();
    std::size_t slash = text.find_last_of('/');
    std::string_view name = slash == std::string::npos ? std::string_view(text)
                                                       : std::string_view(text).substr(slash + 1);
    std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return lossy_utf8(name);
}

std::string node_label(const VaultIndex& index, const std::filesystem::path& path) {
    if (auto title = note_title(index, path)) return lossy_utf8(*title);
    return file_stem_label(path);
}

std::optional<Color32> node_colour(const VaultIndex& index, const std::filesystem::path& path) {
    auto text = note_color(index, path);
    if (!text) return std::nullopt;
    if (auto named = color_from_name(*text)) return named;
    if (auto hex = parse_hex_color(*text)) return Color32::from_color(*hex);
    return std::nullopt;
}

RememberedPositions remember_positions(std::span<const GraphNode> nodes) {
    RememberedPositions out;
    out.reserve(nodes.size());
    for (const GraphNode& n : nodes) out.emplace(n.path, n.position);
    return out;
}

GraphPoint spiral_position(std::size_t i) {
    const double angle = static_cast<double>(i) * 2.399963;
    const double radius = 48.0 * std::sqrt(static_cast<double>(i) + 1.0);
    return {static_cast<float>(radius * std::cos(angle)), static_cast<float>(radius * std::sin(angle))};
}

std::vector<GraphNode> place_graph_nodes(const VaultIndex& index, std::span<const std::filesystem::path> notes,
                                         std::span<const std::uint64_t> degrees,
                                         const RememberedPositions& remembered) {
    std::vector<GraphNode> out;
    out.reserve(notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        GraphNode node;
        node.path = notes[i].native();
        node.label = node_label(index, notes[i]);
        node.colour = node_colour(index, notes[i]);
        node.degree = i < degrees.size() ? degrees[i] : 0;
        auto it = remembered.find(node.path);
        node.position = it != remembered.end() ? it->second : spiral_position(i);
        out.push_back(std::move(node));
    }
    return out;
}

namespace {

bool same_shape(const GraphModel& graph, const GraphData& data) {
    if (graph.nodes.size() != data.notes.size() || graph.edges != data.edges) return false;
    for (std::size_t i = 0; i < data.notes.size(); ++i) {
        if (graph.nodes[i].path != data.notes[i].native()) return false;
    }
    return true;
}

}  // namespace

GraphRebuild apply_graph_data(GraphModel& graph, const VaultIndex& index, GraphData data,
                              std::uint64_t generation) {
    const bool was_built = graph.built;
    graph.built = true;
    graph.generation = generation;
    if (was_built && same_shape(graph, data)) {
        for (std::size_t i = 0; i < data.notes.size(); ++i) {
            graph.nodes[i].label = node_label(index, data.notes[i]);
            graph.nodes[i].colour = node_colour(index, data.notes[i]);
        }
        return GraphRebuild::Refreshed;
    }

    const RememberedPositions remembered = remember_positions(graph.nodes);
    std::vector<std::uint64_t> degrees(data.notes.size(), 0);
    std::vector<std::vector<std::uint32_t>> neighbours(data.notes.size());
    for (const auto& [a, b] : data.edges) {
        ++degrees[a];
        ++degrees[b];
        neighbours[a].push_back(b);
        neighbours[b].push_back(a);
    }
    graph.nodes = place_graph_nodes(index, data.notes, degrees, remembered);
    graph.edges = std::move(data.edges);
    graph.neighbours = std::move(neighbours);
    graph.dragged.reset();
    graph.visible_stale = true;
    graph.heat = remembered.empty() ? graph_first_heat : std::max(graph.heat, graph_rebuild_heat);
    return GraphRebuild::Full;
}

GraphRebuild rebuild_graph(GraphModel& graph, const VaultIndex& index, const LinkLookup& lookup) {
    if (graph.built && graph.generation == index.generation) return GraphRebuild::None;
    return apply_graph_data(graph, index, graph_data(index, lookup), index.generation);
}

namespace {

std::int32_t cell_of(float v) {
    const float c = std::floor(v / graph_cell);
    if (!(c > -1.0e9f)) return -1'000'000'000;  // NaN lands here too
    if (c > 1.0e9f) return 1'000'000'000;
    return static_cast<std::int32_t>(c);
}

std::uint64_t cell_key(std::int32_t cx, std::int32_t cy) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32) |
           static_cast<std::uint32_t>(cy);
}

struct CellRange {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
};

bool is_visible(std::span<const std::uint8_t> visible, std::size_t i) {
    return visible.empty() || (i < visible.size() && visible[i] != 0);
}

}  // namespace

void graph_layout_iteration(GraphModel& graph, std::span<const std::uint8_t> visible) {
    if (graph.heat <= 0.0f) return;
    const std::size_t n = graph.nodes.size();
    std::vector<GraphPoint> force(n);

    // Hash grid: visible nodes sorted by cell, each cell a run of that list.
    struct Placed {
        std::uint64_t key;
        std::uint32_t node;
        std::int32_t cx, cy;
    };
    std::vector<Placed> placed;
    placed.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!is_visible(visible, i)) continue;
        const GraphPoint p = graph.nodes[i].position;
        const std::int32_t cx = cell_of(p.x);
        const std::int32_t cy = cell_of(p.y);
        placed.push_back({cell_key(cx, cy), static_cast<std::uint32_t>(i), cx, cy});
    }
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.key != b.key ? a.key < b.key : a.node < b.node;
    });
    std::unordered_map<std::uint64_t, CellRange> cells;
    cells.reserve(placed.size());
    for (std::uint32_t k = 0; k < placed.size();) {
        std::uint32_t e = k;
        while (e < placed.size() && placed[e].key == placed[k].key) ++e;
        cells.emplace(placed[k].key, CellRange{k, e});
        k = e;
    }

    // Repulsion within 240 units, from the node's cell and the eight around it.
    for (const Placed& pi : placed) {
        const std::uint32_t i = pi.node;
        const GraphPoint a = graph.nodes[i].position;
        GraphPoint f = force[i];
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                auto it = cells.find(cell_key(pi.cx + dx, pi.cy + dy));
                if (it == cells.end()) continue;
                for (std::uint32_t k = it->second.begin; k < it->second.end; ++k) {
                    const std::uint32_t j = placed[k].node;
                    if (j == i) continue;
                    const GraphPoint b = graph.nodes[j].position;
                    float ddx = a.x - b.x;
                    float ddy = a.y - b.y;
                    float dist = std::sqrt(ddx * ddx + ddy * ddy);
                    if (dist < 0.01f) {
                        // A fixed direction for nodes on one spot, so they always part alike.
                        const std::uint64_t ii = i;
                        const std::uint64_t jj = j;
                        ddx = static_cast<float>(static_cast<std::int64_t>((jj + 7 * ii) % 5) - 2);
                        ddy = static_cast<float>(static_cast<std::int64_t>((jj + 3 * ii) % 5) - 2) + 0.5f;
                        dist = std::sqrt(ddx * ddx + ddy * ddy);
                    }
                    if (dist < graph_cell) {
                        const float push = 3600.0f / dist;
                        f.x += ddx / dist * push;
                        f.y += ddy / dist * push;
                    }
                }
            }
        }
        force[i] = f;
    }

    // Springs along edges whose two ends are visible.
    for (const auto& [ea, eb] : graph.edges) {
        if (!is_visible(visible, ea) || !is_visible(visible, eb)) continue;
        const GraphPoint a = graph.nodes[ea].position;
        const GraphPoint b = graph.nodes[eb].position;
        const float ddx = a.x - b.x;
        const float ddy = a.y - b.y;
        const float dist = std::max(std::sqrt(ddx * ddx + ddy * ddy), 0.01f);
        const float pull = dist * dist / 60.0f;
        force[ea].x -= ddx / dist * pull;
        force[ea].y -= ddy / dist * pull;
        force[eb].x += ddx / dist * pull;
        force[eb].y += ddy / dist * pull;
    }

    // Move at most `heat` units, with a pull towards the origin; the dragged node stays.
    for (std::size_t i = 0; i < n; ++i) {
        if (!is_visible(visible, i)) continue;
        if (graph.dragged && *graph.dragged == i) continue;
        GraphPoint& p = graph.nodes[i].position;
        const float fx = force[i].x + p.x * -0.06f;
        const float fy = force[i].y + p.y * -0.06f;
        const float len = std::sqrt(fx * fx + fy * fy);
        if (len > 0.0f && std::isfinite(len)) {
            const float step = std::min(len, graph.heat);
            p.x += fx / len * step;
            p.y += fy / len * step;
        }
    }

    graph.heat *= graph_cooling;
    if (graph.heat < graph_rest_below) graph.heat = 0.0f;
}

int graph_layout_step(GraphModel& graph, std::span<const std::uint8_t> visible, double budget_ms) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    int run = 0;
    while (run < graph_iterations_per_frame && graph.heat > 0.0f) {
        graph_layout_iteration(graph, visible);
        ++run;
        if (budget_ms > 0.0 &&
            std::chrono::duration<double, std::milli>(Clock::now() - start).count() >= budget_ms) {
            break;
        }
    }
    return run;
}

}  // namespace tavrik
