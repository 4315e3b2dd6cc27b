#include "ui/views/graph/graph_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace tavrik {
namespace {

// A vault at /v whose notes link by name; the lookup knows every note and the extra files.
struct Vault {
    VaultIndex index;
    LinkLookup lookup;

    Vault() { lookup.root = "/v"; }
    void note(const std::string& name, std::vector<std::string> links, std::optional<std::string> title = {},
              std::optional<std::string> color = {}) {
        NoteEntry entry;
        entry.links = std::move(links);
        entry.title = std::move(title);
        entry.color = std::move(color);
        const std::string path = "/v/" + name + ".md";
        index_insert(index, path, std::move(entry));
        const std::string* kept = &*lookup.files.insert(path).first;
        lookup.note_names[name] = kept;
        lookup.note_paths[name] = kept;
    }
    void file(const std::string& name) {
        lookup.file_names[name] = &*lookup.files.insert("/v/" + name).first;
    }
};

TEST(GraphData, EdgesAreUndirectedDistinctAndResolvedToIndexedNotes) {
    Vault v;
    v.note("c", {"a", "b"});
    v.note("a", {"b", "B", "a", "missing", "pic.png", "c"});  // B resolves to b; a links itself
    v.note("b", {"a"});
    v.file("pic.png");
    const GraphData data = graph_data(v.index, v.lookup);
    ASSERT_EQ(data.notes.size(), 3u);
    EXPECT_EQ(data.notes[0], "/v/a.md");
    EXPECT_EQ(data.notes[2], "/v/c.md");
    EXPECT_EQ(data.edges, (std::vector<GraphEdge>{{0, 1}, {0, 2}, {1, 2}}));
}

TEST(GraphData, EmptyIndexGivesEmptyLists) {
    Vault v;
    const GraphData data = graph_data(v.index, v.lookup);
    EXPECT_TRUE(data.notes.empty());
    EXPECT_TRUE(data.edges.empty());
}

TEST(GraphModel, LabelsAndColours) {
    Vault v;
    v.note("plain", {});
    v.note("titled", {}, "A Title", "Teal");
    v.note("hex", {}, std::nullopt, "#102030");
    v.note("bad", {}, std::nullopt, "not a colour");
    EXPECT_EQ(node_label(v.index, "/v/plain.md"), "plain");
    EXPECT_EQ(node_label(v.index, "/v/titled.md"), "A Title");
    EXPECT_TRUE(node_colour(v.index, "/v/titled.md").has_value());
    EXPECT_EQ(node_colour(v.index, "/v/hex.md"), Color32::rgb(0x10, 0x20, 0x30));
    EXPECT_FALSE(node_colour(v.index, "/v/bad.md"));
    EXPECT_FALSE(node_colour(v.index, "/v/plain.md"));
    struct Case {
        const char* path;
        const char* stem;
    } cases[] = {{"/v/a.b.md", "a.b"}, {"/v/.hidden", ".hidden"}, {"/v/noext", "noext"},
                 {"/v/dir/x.md", "x"}, {"/v/bad\xff.md", "bad\xEF\xBF\xBD"}, {"/v/..", ".."},
                 {"/v/notes.2024.01.md", "notes.2024.01"}, {"/v/", ""}};
    for (const Case& c : cases) EXPECT_EQ(file_stem_label(c.path), c.stem) << c.path;
}

TEST(GraphModel, NewNodesStartOnASingleSpiral) {
    EXPECT_EQ(spiral_position(0).x, 48.0f);
    EXPECT_EQ(spiral_position(0).y, 0.0f);
    const GraphPoint second = spiral_position(1);
    EXPECT_NEAR(std::hypot(second.x, second.y), 48.0f * std::sqrt(2.0f), 1e-3);
    EXPECT_NEAR(std::atan2(second.y, second.x), 2.399963f, 1e-5);
    // A stored position is kept exactly, whatever the index; the others take their own seeds.
    Vault v;
    v.note("a", {});
    v.note("b", {});
    const std::vector<std::filesystem::path> notes = {"/v/a.md", "/v/b.md"};
    const std::vector<std::uint64_t> degrees = {0, 0};
    RememberedPositions kept;
    kept.emplace("/v/a.md", GraphPoint{-3.25f, 7.5f});
    const std::vector<GraphNode> nodes = graph_node_seeds(v.index, notes, degrees, kept);
    EXPECT_EQ(nodes[0].position, (GraphPoint{-3.25f, 7.5f}));
    EXPECT_EQ(nodes[1].position, spiral_position(1));
}

std::vector<std::uint8_t> bits_of(const GraphModel& g) {
    std::vector<std::uint8_t> out(g.nodes.size() * sizeof(GraphPoint));
    for (std::size_t i = 0; i < g.nodes.size(); ++i) {
        std::memcpy(out.data() + i * sizeof(GraphPoint), &g.nodes[i].position, sizeof(GraphPoint));
    }
    return out;
}

Vault chain_vault(int n) {
    Vault v;
    for (int i = 0; i < n; ++i) {
        std::vector<std::string> links;
        if (i + 1 < n) links.push_back("n" + std::to_string(i + 1));
        if (i % 3 == 0 && i + 5 < n) links.push_back("n" + std::to_string(i + 5));
        v.note("n" + std::to_string(i), links);
    }
    return v;
}

TEST(GraphLayout, FirstBuildSpiralsAndHeatsTo40) {
    Vault v = chain_vault(6);
    GraphModel g;
    EXPECT_EQ(rebuild_graph(g, v.index, v.lookup), GraphRebuild::Full);
    EXPECT_EQ(g.heat, 40.0f);
    for (std::size_t i = 0; i < g.nodes.size(); ++i) {
        const double angle = i * 2.399963;
        const double r = 48 * std::sqrt(i + 1.0);
        EXPECT_NEAR(g.nodes[i].position.x, r * std::cos(angle), 1e-3);
        EXPECT_NEAR(g.nodes[i].position.y, r * std::sin(angle), 1e-3);
    }
    EXPECT_EQ(g.nodes[0].degree, 2u);  // n0 - n1, n0 - n5
    EXPECT_EQ(g.neighbours[0], (std::vector<std::uint32_t>{1, 5}));
    EXPECT_EQ(rebuild_graph(g, v.index, v.lookup), GraphRebuild::None);
}

TEST(GraphLayout, SameInputGivesBitIdenticalPositions) {
    Vault v = chain_vault(60);
    GraphModel a, b;
    rebuild_graph(a, v.index, v.lookup);
    rebuild_graph(b, v.index, v.lookup);
    for (int frame = 0; frame < 40; ++frame) {
        graph_layout_step(a, {}, 0);
        graph_layout_step(b, {}, 0);
    }
    EXPECT_EQ(bits_of(a), bits_of(b));
    EXPECT_EQ(a.heat, b.heat);
}

TEST(GraphLayout, CoincidentNodesSeparateTheSameWayEveryTime) {
    Vault v;
    v.note("a", {});
    v.note("b", {});
    std::vector<std::uint8_t> first;
    for (int run = 0; run < 2; ++run) {
        GraphModel g;
        rebuild_graph(g, v.index, v.lookup);
        g.nodes[0].position = g.nodes[1].position = {10.0f, -5.0f};
        graph_layout_iteration(g, {});
        const GraphPoint p = g.nodes[0].position;
        const GraphPoint q = g.nodes[1].position;
        EXPECT_GT(std::hypot(p.x - q.x, p.y - q.y), 1.0f);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(q.x) && std::isfinite(q.y));
        if (run == 0) first = bits_of(g);
        else EXPECT_EQ(bits_of(g), first);
    }
}

TEST(GraphLayout, IterationsToRest) {
    struct Case {
        float heat;
        int iterations;
        int frames;
    } cases[] = {{14.0f, 141, 47}, {40.0f, 182, 61}};
    for (const Case& c : cases) {
        Vault v = chain_vault(3);
        GraphModel g;
        rebuild_graph(g, v.index, v.lookup);
        g.heat = c.heat;
        int iterations = 0;
        int frames = 0;
        while (g.heat > 0.0f && frames < 1000) {
            iterations += graph_layout_step(g, {}, 0);
            ++frames;
        }
        EXPECT_EQ(iterations, c.iterations) << c.heat;
        EXPECT_EQ(frames, c.frames) << c.heat;
        // At rest nothing moves and no iteration runs.
        const auto before = bits_of(g);
        EXPECT_EQ(graph_layout_step(g, {}, 0), 0);
        EXPECT_EQ(bits_of(g), before);
    }
}

TEST(GraphLayout, FrameBudgetEndsIterationsEarlyButRunsOne) {
    Vault v = chain_vault(10);
    GraphModel g;
    rebuild_graph(g, v.index, v.lookup);
    EXPECT_EQ(graph_layout_step(g, {}, 1e-9), 1);
    EXPECT_EQ(graph_layout_step(g, {}, 0), 3);
    EXPECT_EQ(graph_layout_step(g, {}, 1e6), 3);
}

TEST(GraphLayout, RebuildsKeepPositions) {
    Vault v = chain_vault(5);
    GraphModel g;
    rebuild_graph(g, v.index, v.lookup);
    for (int i = 0; i < 200; ++i) graph_layout_step(g, {}, 0);
    ASSERT_EQ(g.heat, 0.0f);
    const auto rested = bits_of(g);

    // Saving a note with the same links and a new title: positions and heat stay.
    v.note("n2", {"n3"}, "Renamed");
    EXPECT_EQ(rebuild_graph(g, v.index, v.lookup), GraphRebuild::Refreshed);
    EXPECT_EQ(bits_of(g), rested);
    EXPECT_EQ(g.heat, 0.0f);
    EXPECT_EQ(g.nodes[2].label, "Renamed");

    // A new link between existing notes: every position stays, the layout reheats to 14.
    g.dragged = 1;
    v.note("n4", {"n0"});
    EXPECT_EQ(rebuild_graph(g, v.index, v.lookup), GraphRebuild::Full);
    EXPECT_EQ(bits_of(g), rested);
    EXPECT_EQ(g.heat, 14.0f);
    EXPECT_FALSE(g.dragged);
    EXPECT_TRUE(g.visible_stale);

    // A new note starts on the spiral at its index; the others keep theirs.
    const GraphPoint n4 = g.nodes[4].position;
    v.note("m", {});  // sorts before the n notes: index 0
    rebuild_graph(g, v.index, v.lookup);
    ASSERT_EQ(g.nodes.size(), 6u);
    EXPECT_EQ(g.nodes[0].path, "/v/m.md");
    EXPECT_EQ(g.nodes[0].position, spiral_position(0));
    EXPECT_EQ(g.nodes[5].position, n4);
}

TEST(GraphLayout, DraggedNodeStaysWhileNeighboursFollow) {
    Vault v;
    v.note("a", {"b"});
    v.note("b", {});
    GraphModel g;
    rebuild_graph(g, v.index, v.lookup);
    g.nodes[0].position = {600.0f, 0.0f};
    g.nodes[1].position = {0.0f, 0.0f};
    g.dragged = 0;
    for (int i = 0; i < 30; ++i) graph_layout_iteration(g, {});
    EXPECT_EQ(g.nodes[0].position, (GraphPoint{600.0f, 0.0f}));
    EXPECT_GT(g.nodes[1].position.x, 100.0f);
}

TEST(GraphLayout, IsolatedNoteIsPulledTowardsTheOrigin) {
    Vault v;
    v.note("far", {});
    GraphModel g;
    rebuild_graph(g, v.index, v.lookup);
    g.nodes[0].position = {5000.0f, -3000.0f};
    const float before = std::hypot(5000.0f, -3000.0f);
    for (int i = 0; i < 10; ++i) graph_layout_iteration(g, {});
    EXPECT_LT(std::hypot(g.nodes[0].position.x, g.nodes[0].position.y), before - 100.0f);
}

TEST(GraphLayout, HiddenNodesDoNotMoveOrPush) {
    Vault v;
    v.note("a", {"b"});
    v.note("b", {});
    GraphModel g;
    rebuild_graph(g, v.index, v.lookup);
    const GraphPoint b = g.nodes[1].position;
    const std::vector<std::uint8_t> only_a = {1, 0};
    graph_layout_iteration(g, only_a);
    EXPECT_EQ(g.nodes[1].position, b);
}

TEST(GraphLayout, EmptyVaultBuildsAnEmptyGraph) {
    Vault v;
    GraphModel g;
    EXPECT_EQ(rebuild_graph(g, v.index, v.lookup), GraphRebuild::Full);
    EXPECT_TRUE(g.nodes.empty());
    graph_layout_step(g, {}, 0);
    EXPECT_TRUE(g.nodes.empty());
}

}  // namespace
}  // namespace tavrik
