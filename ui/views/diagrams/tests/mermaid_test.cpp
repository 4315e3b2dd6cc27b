// Mermaid-style diagrams: what is drawn and what is refused, the layout's geometry, and the
// theme the note's colours fill.

#include "ui/views/diagrams/mermaid/mermaid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ui/kit/paint/icon_svg.h"
#include "ui/views/diagrams/diagram_registry.h"
#include "ui/views/diagrams/mermaid/mermaid_layout.h"

namespace tavrik {
namespace {

using mermaid::Box;

DiagramRequest light_request() { return DiagramRequest{0, 720.0f, 1.0f, derive_editor_colors(paper_theme())}; }

bool overlap(const Box& a, const Box& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

constexpr std::string_view kFlowchart = R"(flowchart TD
    %% a comment
    A[Start] --> B{Is it ready?}
    B -->|Yes| C(Ship it)
    B -- No --> D([Wait])
    D -.-> B
    C ==> E((Done)) & F[[Report]]
    subgraph later [Later on]
      F --- G
    end
    classDef warm fill:#f96
    class C warm
    style G fill:#ccc
    linkStyle 0 stroke:#f00
)";

constexpr std::string_view kSequence = R"(sequenceDiagram
    autonumber
    participant A as Alice
    actor B as Bob
    A->>+B: Hello Bob, how are you?
    B-->>-A: Fine
    Note right of B: thinks
    loop Every minute
        A->>B: ping
    end
)";

TEST(MermaidRenderer, AcceptsItsLanguageIgnoringAsciiCaseAndComesFirst) {
    const MermaidRenderer r;
    EXPECT_EQ(r.name(), "mermaid");
    EXPECT_TRUE(r.accepts("mermaid"));
    EXPECT_TRUE(r.accepts("Mermaid"));
    EXPECT_TRUE(r.accepts("MERMAID"));
    EXPECT_FALSE(r.accepts("m\xc3\xa9rmaid"));
    EXPECT_FALSE(r.accepts("mermaid2"));
    EXPECT_FALSE(r.fits_width());
    auto registry = new_diagram_registry(nullptr);
    ASSERT_NE(renderer_for(*registry, "Mermaid"), nullptr);
    EXPECT_EQ(renderer_for(*registry, "Mermaid")->name(), "mermaid");
}

TEST(MermaidRenderer, DrawsTheSubsetAsSvgThatRenders) {
    const std::string_view sources[] = {
        kFlowchart,
        "graph LR\nA-->B-->C\nC-->A",
        "graph\nA",
        "flowchart RL;A---B;B-.-C;C===D",
        "graph TD;A-->|one; two|B;B-->C",
        "flowchart BT\n  a & b --> c\n  c -- \"quoted label\" --> d[\"a [bracket]\"]",
        "sequenceDiagram\nAlice->Bob: solid\nBob-->Alice: dotted\nAlice-xBob: cross\nBob--xAlice: dotted cross\n"
        "Alice->>Alice: self\nactivate Bob\nNote over Alice,Bob: both\nNote left of Alice: left\ndeactivate Bob\n"
        "alt ok\nAlice->>Bob: yes\nelse not ok\nAlice->>Bob: no\nend\nopt maybe\nBob->>Alice: hm\nend\n"
        "par one\nAlice->>Bob: a\nand two\nBob->>Alice: b\nend",
        // Characters XML forbids in labels are left out of the SVG, which still parses.
        "graph TD\nA[one\x01two]-->|x\x1fy|B",
        "sequenceDiagram\nAlice->>Bob: hi\x07 there",
        "sequenceDiagram\nAlice->>Bob: one; Bob-->>Alice: two",
    };
    for (std::string_view source : sources) {
        SCOPED_TRACE(source);
        const Result<std::string> svg = render_mermaid(source, light_request());
        ASSERT_TRUE(svg.ok()) << svg.error();
        const std::optional<SvgTree> tree = parse_svg_tree(*svg, 8 << 20);
        ASSERT_TRUE(tree);
        EXPECT_GT(tree->size.width, 10);
        const std::optional<RgbaPixels> px = rasterize_svg_tree(64, 64, 64 / std::max(tree->size.width, tree->size.height), *tree);
        ASSERT_TRUE(px);
    }
}

TEST(MermaidRenderer, RefusesWhatItCannotDraw) {
    std::string many = "flowchart TD\n";
    for (int i = 0; i < 2001; ++i) many += "n" + std::to_string(i) + "\n";
    std::string deep = "flowchart TD\n";
    for (int i = 0; i < 257; ++i) deep += "subgraph s" + std::to_string(i) + "\n";
    deep += "A\n";
    for (int i = 0; i < 257; ++i) deep += "end\n";
    std::string messages = "sequenceDiagram\n";
    for (int i = 0; i < 2001; ++i) messages += "A->>B: m\n";
    const std::string sources[] = {
        "",
        "%% only a comment",
        "pie title Pets\n\"Dogs\" : 3",
        "flowchart XY\nA-->B",
        "flowchartTD\nA-->B",
        "flowchart TD\nA-->",
        "flowchart TD\nA--x B",
        "flowchart TD\nA[unclosed",
        "flowchart TD\nA[\"\"]-->B",
        "flowchart TD\nA-->B\nstyle B",
        "flowchart LR\nA-- a -- b -->B",
        "sequenceDiagram\nNote over A,B,C: three",
        // A semicolon ends the message, leaving `b` as a statement of its own.
        "sequenceDiagram\nA->>B: a;b",
        "flowchart TD\nsubgraph s\nA",
        "flowchart TD\nend",
        "flowchart TD\nclick A callback",
        "sequenceDiagram\nA->>B hello",
        "sequenceDiagram\nend",
        "sequenceDiagram\nelse x",
        "sequenceDiagram\nloop x\nA->>B: y",
        "sequenceDiagram\nopt x\nand y\nend",
        "sequenceDiagram\ndeactivate A",
        "sequenceDiagram\ntitle Hello",
        "flowchart TD\nA-->B\n" + std::string(kLargestMermaidSource, ' '),
        many,
        deep,
        messages,
    };
    for (const std::string& source : sources) {
        SCOPED_TRACE(source.substr(0, 60));
        const Result<std::string> svg = render_mermaid(source, light_request());
        ASSERT_FALSE(svg.ok());
        EXPECT_EQ(svg.error(), kNotAMermaidDiagram);
    }
}

TEST(MermaidLayout, FlowchartBoxesApartLabelsInsideEdgesAlongTheDirection) {
    struct Case {
        std::string direction;
        int along_x, along_y;  // the sign each acyclic edge's end minus start has
    };
    const Case cases[] = {{"TB", 0, 1}, {"TD", 0, 1}, {"BT", 0, -1}, {"LR", 1, 0}, {"RL", -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        const std::string source = "flowchart " + c.direction +
                                   "\nA[A fairly long label] --> B{Decide}\nA --> C((Round))\nB -->|yes| D([Stadium])\n"
                                   "C --> D\nA --> D\nD --> E[[Sub]]\nB --> E";
        const std::optional<mermaid::FlowLayout> layout = mermaid::layout_flowchart(source);
        ASSERT_TRUE(layout);
        ASSERT_EQ(layout->nodes.size(), 5u);
        for (std::size_t i = 0; i < layout->nodes.size(); ++i) {
            const mermaid::FlowNode& n = layout->nodes[i];
            EXPECT_GE(n.box.w, mermaid::label_width(n.label)) << n.id;
            EXPECT_GE(n.box.h, static_cast<double>(n.label.size()) * mermaid::kLineHeight) << n.id;
            for (std::size_t j = i + 1; j < layout->nodes.size(); ++j)
                EXPECT_FALSE(overlap(n.box, layout->nodes[j].box)) << n.id << " " << layout->nodes[j].id;
        }
        for (const mermaid::FlowEdge& e : layout->edges) {
            ASSERT_GE(e.points.size(), 2u);
            const double dx = e.points.back().x - e.points.front().x, dy = e.points.back().y - e.points.front().y;
            if (c.along_x != 0) {
                EXPECT_GT(dx * c.along_x, 0);
            }
            if (c.along_y != 0) {
                EXPECT_GT(dy * c.along_y, 0);
            }
        }
    }
}

TEST(MermaidLayout, LinksKeepTheirLabelsStrokesAndHeads) {
    struct Case {
        std::string_view statement;
        std::string label;
        mermaid::Stroke stroke;
        bool arrow;
    };
    const Case cases[] = {
        {"A-->|yes|B", "yes", mermaid::Stroke::Solid, true},
        {"A -- \"so, then\" --> B", "so, then", mermaid::Stroke::Solid, true},
        {"A -- plain --- B", "plain", mermaid::Stroke::Solid, false},
        {"A-.->|a; b|B", "a; b", mermaid::Stroke::Dotted, true},
        {"A -. maybe .-> B", "maybe", mermaid::Stroke::Dotted, true},
        {"A == big ==> B", "big", mermaid::Stroke::Thick, true},
        {"A===B", "", mermaid::Stroke::Thick, false},
        {"A---->B", "", mermaid::Stroke::Solid, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        const std::optional<mermaid::FlowLayout> layout = mermaid::layout_flowchart("graph TD\n" + std::string(c.statement));
        ASSERT_TRUE(layout);
        ASSERT_EQ(layout->edges.size(), 1u);
        const mermaid::FlowEdge& e = layout->edges[0];
        EXPECT_EQ(e.label, c.label.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.label});
        EXPECT_EQ(e.stroke, c.stroke);
        EXPECT_EQ(e.arrow, c.arrow);
        EXPECT_EQ(layout->nodes.size(), 2u);
    }
}

TEST(MermaidLayout, CyclesAreBrokenAndGroupsHoldTheirNodes) {
    const std::optional<mermaid::FlowLayout> layout = mermaid::layout_flowchart(
        "graph LR\nA-->B\nB-->C\nC-->A\nC-->C\nsubgraph outer\nsubgraph inner\nX\nend\nY\nA\nend\nsubgraph other\nA\nend");
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->edges.size(), 4u);
    for (const mermaid::FlowEdge& e : layout->edges) EXPECT_GE(e.points.size(), 2u);
    ASSERT_EQ(layout->groups.size(), 3u);
    const auto inside = [](const Box& inner, const Box& outer) {
        return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
               inner.y + inner.h <= outer.y + outer.h;
    };
    EXPECT_TRUE(inside(layout->groups[1].box, layout->groups[0].box));
    for (const mermaid::FlowNode& n : layout->nodes) {
        if (n.id == "X") {
            EXPECT_TRUE(inside(n.box, layout->groups[1].box));
        }
        // A node named before the group, and named again in it, is drawn inside it; a later
        // group naming it again doesn't take it.
        if (n.id == "A") {
            EXPECT_TRUE(inside(n.box, layout->groups[0].box));
        }
    }
    EXPECT_TRUE(layout->groups[2].nodes.empty());
}

TEST(MermaidLayout, SequenceMessagesRunTopToBottomBetweenTheirLifelines) {
    const std::optional<mermaid::SequenceLayout> layout = mermaid::layout_sequence(
        "sequenceDiagram\nautonumber\nparticipant A as Alice\nparticipant B\nparticipant C\n"
        "A->>+B: first message with a rather long text to make room\nB->>C: second\nC-->>-B: third? no\n"
        "loop again\nB-xA: fourth\nend\nNote over A,C: wide\nA->>C: across");
    // "-" ends the sender's activation, and C was never activated.
    EXPECT_FALSE(layout);

    const std::optional<mermaid::SequenceLayout> ok = mermaid::layout_sequence(
        "sequenceDiagram\nautonumber\nparticipant A as Alice\nparticipant B\nparticipant C\n"
        "A->>+B: first message with a rather long text to make room\nB->>C: second\nB-->>-A: third\n"
        "loop again\nB-xA: fourth\nend\nNote over A,C: wide\nA->>C: across");
    ASSERT_TRUE(ok);
    ASSERT_EQ(ok->actors.size(), 3u);
    EXPECT_EQ(ok->actors[0].label, std::vector<std::string>{"Alice"});
    ASSERT_EQ(ok->messages.size(), 5u);
    for (std::size_t i = 1; i < ok->messages.size(); ++i) EXPECT_GT(ok->messages[i].y, ok->messages[i - 1].y);
    for (std::size_t i = 0; i < ok->messages.size(); ++i) EXPECT_EQ(ok->messages[i].number, i + 1);
    // The long first message fits between Alice and B.
    EXPECT_GE(std::abs(ok->messages[0].x2 - ok->messages[0].x1), mermaid::label_width(ok->messages[0].text));
    for (std::size_t i = 1; i < ok->actors.size(); ++i)
        EXPECT_FALSE(overlap(ok->actors[i - 1].top, ok->actors[i].top));
    ASSERT_EQ(ok->activations.size(), 1u);
    EXPECT_NEAR(ok->activations[0].box.y, ok->messages[0].y, 1e-9);
    EXPECT_NEAR(ok->activations[0].box.y + ok->activations[0].box.h, ok->messages[2].y, 1e-9);
    ASSERT_EQ(ok->blocks.size(), 1u);
    EXPECT_LT(ok->blocks[0].box.y, ok->messages[3].y);
    EXPECT_GT(ok->blocks[0].box.y + ok->blocks[0].box.h, ok->messages[3].y);
    ASSERT_EQ(ok->notes.size(), 1u);
    EXPECT_GT(ok->notes[0].box.y, ok->blocks[0].box.y + ok->blocks[0].box.h);
    EXPECT_LT(ok->notes[0].box.y + ok->notes[0].box.h, ok->messages[4].y);
}

std::vector<std::string_view> filled_settings() {
    std::vector<std::string_view> out;
    for (const MermaidFill& f : mermaid_colour_fills()) out.insert(out.end(), f.settings.begin(), f.settings.end());
    return out;
}

TEST(MermaidTheme, TheNotesColoursFillTwentyEightSettingsOverEachBaseTheme) {
    EXPECT_EQ(filled_settings().size(), 28u);
    // No colour but math is left out, and no setting is filled twice.
    EXPECT_EQ(mermaid_colour_fills().size(), 9u);
    std::vector<std::string_view> sorted = filled_settings();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    const EditorColors dark = derive_editor_colors(midnight_theme());
    const EditorColors light = derive_editor_colors(paper_theme());
    const MermaidTheme a = mermaid_theme(dark), b = mermaid_theme(light);
    for (std::string_view name : filled_settings()) {
        EXPECT_NE(a[name], b[name]) << name;
        EXPECT_EQ(a[name].size(), 7u) << name;
        EXPECT_EQ(a[name].front(), '#');
    }
    EXPECT_EQ(a["background"], svg_colour(dark.page));
    EXPECT_EQ(a["noteBorderColor"], svg_colour(dark.accent));
    // Settings the note doesn't fill come from the base theme.
    EXPECT_NE(a["labelTextColor"], b["labelTextColor"]);
    EXPECT_EQ(a["labelTextColor"], mermaid_base_theme(true)["labelTextColor"]);

    DiagramRequest d{0, 720.0f, 1.0f, dark}, l{0, 720.0f, 1.0f, light};
    EXPECT_NE(*render_mermaid(kFlowchart, d), *render_mermaid(kFlowchart, l));
    DiagramRequest other_math = d;
    other_math.colors.math = Rgb8{1, 2, 3};
    EXPECT_EQ(*render_mermaid(kFlowchart, d), *render_mermaid(kFlowchart, other_math));
    EXPECT_EQ(*render_mermaid(kSequence.substr(0, kSequence.find("loop")), d),
              *render_mermaid(kSequence.substr(0, kSequence.find("loop")), other_math));
}

}  // namespace
}  // namespace tavrik
