#include "ui/views/graph/graph_model.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "shared/utf8.h"
#include "ui/kit/theme/color_words.h"

namespace tavrik {

std::string file_stem_label(const std::filesystem::path& path) {
    const std::string& text = path.native();
    std::size_t slash = text.find_last_of('/');
    std::string_view name = slash == std::string::npos ? std::string_view(text)
                                                       : std::string_view(text).substr(slash + 1);
    std::size_t dot = name.rfind('.');
    // ".hidden" and ".." stay whole.
    if (dot != std::string_view::npos && dot > 0 && name != "..") name = name.substr(0, dot);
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
    // Single precision throughout, so every build seeds the same positions.
    const float angle = static_cast<float>(i) * 2.399963f;
    const float radius = 48.0f * std::sqrt(static_cast<float>(i) + 1.0f);
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

std::vector<GraphNode> graph_node_seeds(const VaultIndex& index, std::span<const std::filesystem::path> notes,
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
    graph.nodes = graph_node_seeds(index, data.notes, degrees, remembered);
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

    // Hash grid: visible nodes sorted by cell, each cell one run of that list, with the
    // positions copied in the same order so the pair loops read memory in sequence.
    struct Placed {
        std::uint64_t key;
        std::uint32_t node;
    };
    std::vector<Placed> placed;
    placed.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!is_visible(visible, i)) continue;
        const GraphPoint p = graph.nodes[i].position;
        placed.push_back({cell_key(cell_of(p.x), cell_of(p.y)), static_cast<std::uint32_t>(i)});
    }
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.key != b.key ? a.key < b.key : a.node < b.node;
    });
    const std::size_t m = placed.size();
    std::vector<float> xs(m), ys(m);
    for (std::size_t k = 0; k < m; ++k) {
        xs[k] = graph.nodes[placed[k].node].position.x;
        ys[k] = graph.nodes[placed[k].node].position.y;
    }
    std::vector<CellRange> runs;
    std::unordered_map<std::uint64_t, std::uint32_t> cells;  // key -> run
    cells.reserve(m);
    for (std::uint32_t k = 0; k < m;) {
        std::uint32_t e = k;
        while (e < m && placed[e].key == placed[k].key) ++e;
        cells.emplace(placed[k].key, static_cast<std::uint32_t>(runs.size()));
        runs.push_back({k, e});
        k = e;
    }

    // Repulsion within 240 units, from the node's cell and the eight around it. Pairs closer
    // than 0.01 use a fixed offset, so nodes on one spot always part the same way.
    constexpr float reach2 = graph_cell * graph_cell;
    std::array<CellRange, 9> around{};
    for (const CellRange& run : runs) {
        const std::uint64_t key = placed[run.begin].key;
        const auto cx = static_cast<std::int32_t>(key >> 32);
        const auto cy = static_cast<std::int32_t>(key & 0xFFFFFFFFu);
        std::size_t count = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                auto it = cells.find(cell_key(cx + dx, cy + dy));
                if (it != cells.end()) around[count++] = runs[it->second];
            }
        }
        for (std::uint32_t a = run.begin; a < run.end; ++a) {
            const float ax = xs[a];
            const float ay = ys[a];
            float fx = 0.0f;
            float fy = 0.0f;
            bool coincident = false;
            for (std::size_t c = 0; c < count; ++c) {
                for (std::uint32_t b = around[c].begin; b < around[c].end; ++b) {
                    const float ddx = ax - xs[b];
                    const float ddy = ay - ys[b];
                    const float d2 = ddx * ddx + ddy * ddy;
                    if (d2 >= reach2) continue;
                    const float dist = std::sqrt(d2);
                    if (dist < 0.01f) {
                        coincident |= b != a;
                        continue;
                    }
                    const float push = 3600.0f / dist;
                    fx += ddx / dist * push;
                    fy += ddy / dist * push;
                }
            }
            if (coincident) {
                const std::uint64_t ii = placed[a].node;
                for (std::size_t c = 0; c < count; ++c) {
                    for (std::uint32_t b = around[c].begin; b < around[c].end; ++b) {
                        if (b == a) continue;
                        const float ddx0 = ax - xs[b];
                        const float ddy0 = ay - ys[b];
                        const float d2 = ddx0 * ddx0 + ddy0 * ddy0;
                        if (std::sqrt(d2) >= 0.01f) continue;
                        const std::uint64_t jj = placed[b].node;
                        const float ddx = static_cast<float>(static_cast<std::int64_t>((jj + 7 * ii) % 5) - 2);
                        const float ddy = static_cast<float>(static_cast<std::int64_t>((jj + 3 * ii) % 5) - 2) + 0.5f;
                        const float dist = std::sqrt(ddx * ddx + ddy * ddy);
                        const float push = 3600.0f / dist;
                        fx += ddx / dist * push;
                        fy += ddy / dist * push;
                    }
                }
            }
            force[placed[a].node] = {fx, fy};
        }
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
