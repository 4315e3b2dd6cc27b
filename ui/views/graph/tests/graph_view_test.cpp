#include "ui/views/graph/graph_view.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ui/kit/widgets/tests/kit_fixture.h"

namespace tavrik {
namespace {

TEST(GraphViewState, FromStateTable) {
    struct Case {
        const char* text;
        bool around;
        int depth;
    } cases[] = {
        {"", false, 1},          {"around:1", true, 1},   {"around:2", true, 2},  {"around:7", true, 2},
        {"around:0", true, 1},   {"around:+2", true, 2},  {"around:255", true, 2}, {"around:007", true, 2},
        {"around:256", false, 1}, {"around:", false, 1},  {"around:+", false, 1}, {"around:-1", false, 1},
        {"around:1x", false, 1}, {"Around:1", false, 1},  {"around: 1", false, 1}, {"whole", false, 1},
    };
    for (const Case& c : cases) {
        const GraphView v = GraphView::from_state(c.text);
        EXPECT_EQ(v.around, c.around) << c.text;
        EXPECT_EQ(v.depth, c.depth) << c.text;
        EXPECT_EQ(v.state(), c.around ? "around:" + std::to_string(c.depth) : "") << c.text;
    }
    EXPECT_EQ(GraphView{}.title(), "Graph");
    EXPECT_EQ(view_open_command(graph_view_kind.id), "view.open.tavrik.graph");
}

// Notes a..e at /v: b links to a, a links to c, c links to d; e links nowhere.
struct Fixture {
    VaultIndex index;
    LinkLookup lookup;
    std::vector<OpenRequest> open;
    Fixture() {
        lookup.root = "/v";
        add("a", {"c"});
        add("b", {"a"});
        add("c", {"d"});
        add("d", {});
        add("e", {});
    }
    void add(const std::string& name, std::vector<std::string> links) {
        NoteEntry entry;
        entry.links = std::move(links);
        const std::string path = "/v/" + name + ".md";
        index_insert(index, path, std::move(entry));
        lookup.note_names[name] = &*lookup.files.insert(path).first;
    }
    GraphView view_around(int depth, std::optional<std::string> current) {
        GraphView v = GraphView::from_state("around:" + std::to_string(depth));
        rebuild_graph(v.graph, index, lookup);
        update_visible_set(v, std::move(current));
        return v;
    }
};

int visible_count(const GraphView& v) {
    int n = 0;
    for (auto b : v.visible) n += b;
    return n;
}

TEST(GraphViewScope, AroundFollowsLinksBothWaysToTheDepth) {
    Fixture f;
    GraphView one = f.view_around(1, "/v/a.md");
    EXPECT_EQ(one.visible, (std::vector<std::uint8_t>{1, 1, 1, 0, 0}));  // b links to a: counts
    EXPECT_EQ(graph_status_text(one), "3 notes, 2 links");
    GraphView two = f.view_around(2, "/v/a.md");
    EXPECT_EQ(two.visible, (std::vector<std::uint8_t>{1, 1, 1, 1, 0}));
    GraphView lone = f.view_around(2, "/v/e.md");
    EXPECT_EQ(visible_count(lone), 1);
    EXPECT_EQ(graph_status_text(lone), "e links with no other note");
    GraphView none = f.view_around(1, std::nullopt);
    EXPECT_EQ(visible_count(none), 0);
    EXPECT_EQ(graph_status_text(none), "Open a note, and this shows the notes around it");
    GraphView unknown = f.view_around(1, "/v/zzz.md");
    EXPECT_EQ(graph_status_text(unknown), "0 notes, 0 links");

    GraphView whole;
    rebuild_graph(whole.graph, f.index, f.lookup);
    EXPECT_TRUE(update_visible_set(whole, "/v/a.md"));
    EXPECT_EQ(visible_count(whole), 5);
    EXPECT_FALSE(update_visible_set(whole, "/v/b.md"));  // the current note is ignored here
    EXPECT_EQ(graph_status_text(whole), "5 notes, 3 links");
}

TEST(GraphViewScope, VisibleChangeHeatsAndFits) {
    Fixture f;
    GraphView v = f.view_around(1, "/v/a.md");
    v.graph.heat = 0;
    v.fit = false;
    EXPECT_FALSE(update_visible_set(v, "/v/a.md"));
    EXPECT_TRUE(update_visible_set(v, "/v/c.md"));
    EXPECT_EQ(v.graph.heat, 14.0f);
    EXPECT_TRUE(v.fit);
}

TEST(GraphViewZoom, KeepsThePointUnderThePointerAndClamps) {
    Fixture f;
    GraphView v;
    rebuild_graph(v.graph, f.index, f.lookup);
    const ImRect rect(ImVec2(100, 50), ImVec2(900, 650));
    v.pan = ImVec2(13, -7);
    v.zoom = 1.3f;
    const ImVec2 pointer(321, 222);
    auto world_under = [&](const GraphView& g) { return (pointer - rect.GetCenter() - g.pan) / g.zoom; };
    const ImVec2 before = world_under(v);
    for (float factor : {1.5f, 0.5f, 1.01f}) {
        zoom_graph_about(v, rect, pointer, factor);
        const ImVec2 after = world_under(v);
        EXPECT_NEAR(after.x, before.x, 1e-3);
        EXPECT_NEAR(after.y, before.y, 1e-3);
    }
    EXPECT_FALSE(v.fit);
    for (int i = 0; i < 50; ++i) zoom_graph_about(v, rect, pointer, 1.5f);
    EXPECT_EQ(v.zoom, 4.0f);
    for (int i = 0; i < 80; ++i) zoom_graph_about(v, rect, pointer, 0.5f);
    EXPECT_FLOAT_EQ(v.zoom, 0.1f);
}

TEST(GraphViewHit, NearestByEdgeDistanceLowerIndexOnTies) {
    Fixture f;
    GraphView v;
    rebuild_graph(v.graph, f.index, f.lookup);
    update_visible_set(v, std::nullopt);
    const ImRect rect(ImVec2(0, 0), ImVec2(800, 600));
    v.pan = ImVec2(0, 0);
    v.zoom = 1.0f;
    for (auto& n : v.graph.nodes) n.position = {1000, 1000};
    v.graph.nodes[3].position = {0, 0};
    v.graph.nodes[1].position = {0, 0};
    EXPECT_EQ(node_at(v, rect, ImVec2(400, 200)), std::nullopt);
    EXPECT_EQ(node_at(v, rect, ImVec2(402, 300)), 1u);
    const float r = graph_node_radius(v, 4);
    EXPECT_EQ(node_at(v, rect, ImVec2(400 + r + 3.9f, 300)), 1u);
    v.visible[1] = 0;
    EXPECT_EQ(node_at(v, rect, ImVec2(402, 300)), 3u);
}

class GraphViewFrame : public KitTest {
protected:
    void show(GraphView& v, Fixture& f, std::optional<std::string> current = {}) {
        frame([&] {
            ViewContext context{theme, face, f.index, f.lookup, current, f.open};
            v.show_in(context, ImRect(ImVec2(0, 0), ImVec2(800, 600)));
        });
    }
    int labels_painted(const GraphView& v) {
        int n = 0;
        for (const auto& node : v.graph.nodes) n += h.painted_rect(node.label).has_value();
        return n;
    }
};

TEST_F(GraphViewFrame, FirstFrameBuildsFitsAndCounts) {
    h.gui().log_painted_text = true;
    Fixture f;
    GraphView v;
    v.layout_budget_ms = 0;
    show(v, f);
    EXPECT_EQ(v.graph.nodes.size(), 5u);
    EXPECT_TRUE(h.painted_rect("5 notes, 3 links"));
    EXPECT_TRUE(h.painted_rect("Whole vault"));
    EXPECT_FALSE(h.painted_rect("1 link"));
    // At zoom 1 with the largest degree 2 no label shows in the whole-vault scope.
    v.fit = false;
    v.zoom = 1.0f;
    v.pan = ImVec2(0, 0);
    for (std::size_t i = 0; i < v.graph.nodes.size(); ++i) v.graph.nodes[i].position = {float(i) * 60 - 120, 0};
    v.graph.heat = 0;
    show(v, f);
    EXPECT_EQ(labels_painted(v), 0);
    v.zoom = 1.2f;
    show(v, f);
    EXPECT_EQ(labels_painted(v), 5);
}

TEST_F(GraphViewFrame, HoverLabelsTheNodeAndItsNeighboursAndClickOpens) {
    h.gui().log_painted_text = true;
    Fixture f;
    GraphView v;
    show(v, f);
    v.fit = false;
    v.zoom = 1.0f;
    v.pan = ImVec2(0, 0);
    v.graph.heat = 0;
    for (std::size_t i = 0; i < v.graph.nodes.size(); ++i) v.graph.nodes[i].position = {float(i) * 80 - 160, 0};
    // Node a (index 0) at (240, 300): neighbours b and c.
    h.pointer_move(ImVec2(240, 300));
    show(v, f);
    EXPECT_EQ(v.hovered, 0u);
    EXPECT_EQ(labels_painted(v), 3);
    EXPECT_TRUE(h.painted_rect("a") && h.painted_rect("b") && h.painted_rect("c"));
    EXPECT_EQ(h.last_output().cursor, CursorIcon::PointingHand);

    h.pointer_press(ImVec2(240, 300));
    show(v, f);
    h.pointer_release(ImVec2(240, 300));
    show(v, f);
    ASSERT_EQ(f.open.size(), 1u);
    EXPECT_EQ(f.open[0].path, "/v/a.md");

    // Clicking empty space opens nothing.
    h.pointer_move(ImVec2(600, 500));
    h.pointer_press(ImVec2(600, 500));
    show(v, f);
    h.pointer_release(ImVec2(600, 500));
    show(v, f);
    EXPECT_EQ(f.open.size(), 1u);
}

TEST_F(GraphViewFrame, DraggingEmptySpacePansAndStopsFitting) {
    Fixture f;
    GraphView v;
    show(v, f);
    ASSERT_TRUE(v.fit);
    const ImVec2 pan = v.pan;
    h.pointer_move(ImVec2(700, 500));
    h.pointer_press(ImVec2(700, 500));
    show(v, f);
    h.pointer_move(ImVec2(720, 470));
    show(v, f);
    h.pointer_move(ImVec2(740, 450));
    show(v, f);
    EXPECT_FALSE(v.fit);
    EXPECT_NE(v.pan.x, pan.x);
    h.pointer_release(ImVec2(740, 450));
    show(v, f);
}

TEST_F(GraphViewFrame, ScopeSwitchResetsDepth) {
    h.gui().log_painted_text = true;
    Fixture f;
    GraphView v = GraphView::from_state("around:2");
    show(v, f, "/v/a.md");
    EXPECT_TRUE(h.painted_rect("2 links"));
    const auto whole = h.painted_rect("Whole vault");
    ASSERT_TRUE(whole);
    click(whole->GetCenter(), [&] {
        ViewContext context{theme, face, f.index, f.lookup, std::string("/v/a.md"), f.open};
        v.show_in(context, ImRect(ImVec2(0, 0), ImVec2(800, 600)));
    });
    EXPECT_FALSE(v.around);
    EXPECT_EQ(v.state(), "");
    EXPECT_TRUE(f.open.empty());
}

}  // namespace
}  // namespace tavrik
