#include "core/board/canvas_write.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <thread>

#include "core/board/canvas_read.h"
#include "core/board/tests/random_board.h"

namespace tavrik {
namespace {

BoardSnapshot contents(const Board& b) {
    return {b.nodes, b.edges, b.extra};
}

TEST(WriteCanvas, LayoutOfEmptyAndFullBoards) {
    EXPECT_EQ(write_canvas(Board{}), "{\n\t\"nodes\":[],\n\t\"edges\":[]\n}");
    Board b;
    BoardNode a;
    a.id = "a";
    a.kind = TextCard{"say \"hi\"\n\ttab/é"};
    BoardNode g;
    g.id = "g";
    g.kind = GroupCard{"G", std::nullopt, std::nullopt};
    g.x = -10;
    b.nodes = {a, g};
    b.edges.push_back(new_board_edge("a", BoardSide::Bottom, "g", std::nullopt));
    b.edges[0].id = "e";
    b.extra["version"] = "1.0";
    EXPECT_EQ(write_canvas(b),
              "{\n"
              "\t\"nodes\":[\n"
              "\t\t{\"id\":\"a\",\"type\":\"text\",\"text\":\"say "
              "\\\"hi\\\"\\n\\ttab/é\",\"x\":0,\"y\":0,\"width\":260,"
              "\"height\":140},\n"
              "\t\t{\"id\":\"g\",\"type\":\"group\",\"x\":-10,\"y\":0,\"width\":260,\"height\":140,"
              "\"label\":\"G\"}\n"
              "\t],\n"
              "\t\"edges\":[\n"
              "\t\t{\"id\":\"e\",\"fromNode\":\"a\",\"fromSide\":\"bottom\",\"toNode\":\"g\"}\n"
              "\t],\n"
              "\t\"version\":\"1.0\"\n"
              "}");
}

// Text that is not UTF-8 (pasted, or from a plugin) is written so that the file still reads.
TEST(WriteCanvas, TextThatIsNotUtf8StillReadsBack) {
    Board b;
    BoardNode n;
    n.id = "a\xff";
    n.kind = LinkCard{"https://example\xdf.org"};
    n.extra["k\xc3"] = "v\xe2\x82";
    b.nodes.push_back(n);
    Result<Board> read = read_canvas(write_canvas(b));
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->nodes[0].id, "a\uFFFD");
    EXPECT_EQ(std::get<LinkCard>(read->nodes[0].kind).url, "https://example\uFFFD.org");
    EXPECT_EQ(read->nodes[0].extra.count("k\uFFFD"), 1u);
}

TEST(WriteCanvas, CoordinatesAsWholeNumbers) {
    struct Case {
        float value;
        long long written;
    };
    const Case cases[] = {{10.6f, 11},
                          {-0.5f, -1},
                          {2.5f, 3},
                          {-0.4f, 0},
                          {1e10f, 10000000000},
                          {NAN, 0},
                          {INFINITY, INT64_MAX},
                          {-INFINITY, INT64_MIN},
                          {9.3e18f, INT64_MAX},
                          {-9.3e18f, INT64_MIN}};
    for (const Case& c : cases) EXPECT_EQ(canvas_coordinate(c.value), c.written) << c.value;
}

// Kept keys (nested, non-ASCII, integers at their ends, floats, inside "styleAttributes" too)
// come back unchanged, and writing what was read gives the same text.
TEST(WriteCanvas, RoundTripKeepsEveryKeyAndIsAFixpoint) {
    std::mt19937_64 rng(1172);
    for (int i = 0; i < 400; ++i) {
        const Board board = board_testing::random_board(rng);
        const std::string text = write_canvas(board);
        Result<Board> read = read_canvas(text);
        ASSERT_TRUE(read.ok()) << read.error() << "\n" << text;
        EXPECT_EQ(read->losses.total(), 0u) << text;
        ASSERT_TRUE(contents(*read) == contents(board)) << text;
        EXPECT_EQ(write_canvas(*read), text);
    }
}

// The text a save takes is the board as it was when taken, whatever changes after, and is made
// on another thread as on this one; a copy kept from a former take is reused only once no text
// holds it.
TEST(WriteCanvas, TextToWriteIsTheBoardWhenTaken) {
    const struct {
        const char* name;
        void (*change)(Board&);
    } changes[] = {
        {"cards moved", [](Board& b) { for (BoardNode& n : b.nodes) n.x += 40; }},
        {"a card added", [](Board& b) { b.nodes.push_back(BoardNode{.id = "new", .kind = TextCard{"new"}}); }},
        {"everything removed", [](Board& b) { b.nodes.clear(); b.edges.clear(); b.extra.clear(); }},
        {"a kept key changed", [](Board& b) { b.extra["kNew"] = 1; }},
        {"the board replaced", [](Board& b) { b = Board{}; }},
    };
    const auto made_elsewhere = [](const std::function<std::string()>& text) {
        std::string made;
        std::thread worker([&] { made = text(); });
        worker.join();
        return made;
    };
    std::mt19937_64 rng(2077);
    std::shared_ptr<Board> kept;
    for (const auto& c : changes) {
        for (int i = 0; i < 20; ++i) {
            Board board = board_testing::random_board(rng);
            const std::string first = write_canvas(board);
            std::function<std::string()> first_text = canvas_to_write(board, kept);
            c.change(board);
            // The first text still holds its copy: the second is another.
            const std::string second = write_canvas(board);
            std::function<std::string()> second_text = canvas_to_write(board, kept);
            board = board_testing::random_board(rng);
            ASSERT_EQ(made_elsewhere(first_text), first) << c.name;
            ASSERT_EQ(made_elsewhere(second_text), second) << c.name;
            first_text = second_text = nullptr;
            const Board* reused = kept.get();
            const std::string third = write_canvas(board);
            const std::function<std::string()> third_text = canvas_to_write(board, kept);
            EXPECT_EQ(kept.get(), reused);
            c.change(board);
            ASSERT_EQ(made_elsewhere(third_text), third) << c.name;
        }
    }
}

// The model's values as JSON, built without the writer: what a reader of the file must see.
JsonValue expected_json(const Board& b) {
    auto whole = [](float v) {
        return static_cast<std::int64_t>(std::llround(static_cast<double>(v)));
    };
    JsonValue out = JsonValue(b.extra);
    out["nodes"] = JsonValue::array();
    out["edges"] = JsonValue::array();
    for (const BoardNode& n : b.nodes) {
        JsonValue o = JsonValue(n.extra);
        o["id"] = n.id;
        o["type"] = std::string(node_type_word(n.kind));
        if (auto* t = std::get_if<TextCard>(&n.kind)) o["text"] = t->text;
        if (auto* f = std::get_if<FileCard>(&n.kind)) {
            o["file"] = f->file;
            if (f->subpath) o["subpath"] = *f->subpath;
        }
        if (auto* l = std::get_if<LinkCard>(&n.kind)) o["url"] = l->url;
        if (auto* g = std::get_if<GroupCard>(&n.kind)) {
            if (g->label) o["label"] = *g->label;
            if (g->background) o["background"] = *g->background;
            if (g->background_style) o["backgroundStyle"] = *g->background_style;
        }
        o["x"] = whole(n.x);
        o["y"] = whole(n.y);
        o["width"] = whole(n.width);
        o["height"] = whole(n.height);
        if (n.color) o["color"] = *n.color;
        out["nodes"].push_back(std::move(o));
    }
    static const char* const kSides[] = {"top", "right", "bottom", "left"};
    for (const BoardEdge& e : b.edges) {
        JsonValue o = JsonValue(e.extra);
        o["id"] = e.id;
        o["fromNode"] = e.from_node;
        o["toNode"] = e.to_node;
        if (e.from_side) o["fromSide"] = kSides[static_cast<int>(*e.from_side)];
        if (e.to_side) o["toSide"] = kSides[static_cast<int>(*e.to_side)];
        if (e.from_arrowhead) o["fromEnd"] = "arrow";
        if (!e.to_arrowhead) o["toEnd"] = "none";
        if (e.color) o["color"] = *e.color;
        if (e.label) o["label"] = *e.label;
        out["edges"].push_back(std::move(o));
    }
    return out;
}

// One line per board: [written text, expected value], as nlohmann writes them.
std::string oracle_input(const std::vector<Board>& boards) {
    std::string input;
    for (const Board& b : boards)
        input += JsonValue::array({write_canvas(b), expected_json(b)}).dump() + "\n";
    return input;
}

TEST(WriteCanvasOracle, PythonReadsTheModelsValues) {
    if (!json_oracle::have_python()) TAVRIK_MISSING_TOOL("python3 is missing: run scripts/setup");
    std::mt19937_64 rng(17101);
    std::vector<Board> boards;
    for (int i = 0; i < 500; ++i)
        boards.push_back(board_testing::random_board(rng, false, i % 2 == 0));
    auto out = json_oracle::run_python(R"(import json, math, sys
def same(a, b):
    if type(a) is not type(b): return False
    if isinstance(a, dict): return a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    if isinstance(a, list): return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, float): return a == b and math.copysign(1, a) == math.copysign(1, b)
    return a == b
for n, line in enumerate(open(sys.argv[1], encoding='utf-8')):
    text, expected = json.loads(line)
    if not same(json.loads(text), expected): print(n, text)
print('checked', n + 1)
)",
                                       oracle_input(boards));
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, "checked 500\n");
}

// A JSON Canvas 1.0 schema, strict about the fields the format defines.
constexpr const char* kCanvasSchema = R"({
  "$schema": "http://json-schema.org/draft-07/schema#",
  "type": "object",
  "properties": {
    "nodes": {"type": "array", "items": {"$ref": "#/definitions/node"}},
    "edges": {"type": "array", "items": {"$ref": "#/definitions/edge"}}
  },
  "additionalProperties": false,
  "definitions": {
    "color": {"type": "string"},
    "side": {"enum": ["top", "right", "bottom", "left"]},
    "end": {"enum": ["none", "arrow"]},
    "node": {
      "type": "object",
      "required": ["id", "type", "x", "y", "width", "height"],
      "properties": {
        "id": {"type": "string"}, "type": {"enum": ["text", "file", "link", "group"]},
        "x": {"type": "integer"}, "y": {"type": "integer"},
        "width": {"type": "integer"}, "height": {"type": "integer"},
        "color": {"$ref": "#/definitions/color"},
        "text": {"type": "string"}, "file": {"type": "string"}, "subpath": {"type": "string"},
        "url": {"type": "string"}, "label": {"type": "string"}, "background": {"type": "string"},
        "backgroundStyle": {"enum": ["cover", "ratio", "repeat"]}
      },
      "additionalProperties": false,
      "allOf": [
        {"if": {"properties": {"type": {"const": "text"}}}, "then": {"required": ["text"],
         "propertyNames": {"enum": ["id", "type", "x", "y", "width", "height", "color", "text"]}}},
        {"if": {"properties": {"type": {"const": "file"}}}, "then": {"required": ["file"],
         "propertyNames": {"enum": ["id", "type", "x", "y", "width", "height", "color", "file", "subpath"]}}},
        {"if": {"properties": {"type": {"const": "link"}}}, "then": {"required": ["url"],
         "propertyNames": {"enum": ["id", "type", "x", "y", "width", "height", "color", "url"]}}},
        {"if": {"properties": {"type": {"const": "group"}}}, "then": {
         "propertyNames": {"enum": ["id", "type", "x", "y", "width", "height", "color", "label", "background",
                                    "backgroundStyle"]}}}
      ]
    },
    "edge": {
      "type": "object",
      "required": ["id", "fromNode", "toNode"],
      "properties": {
        "id": {"type": "string"}, "fromNode": {"type": "string"}, "toNode": {"type": "string"},
        "fromSide": {"$ref": "#/definitions/side"}, "toSide": {"$ref": "#/definitions/side"},
        "fromEnd": {"$ref": "#/definitions/end"}, "toEnd": {"$ref": "#/definitions/end"},
        "color": {"$ref": "#/definitions/color"}, "label": {"type": "string"}
      },
      "additionalProperties": false
    }
  }
})";

TEST(WriteCanvasOracle, BoardsOfTheFormatsFieldsPassAJsonCanvasSchema) {
    if (std::system("python3 -c 'import jsonschema' > /dev/null 2>&1") != 0)
        TAVRIK_MISSING_TOOL("python3-jsonschema is missing: run scripts/setup");
    std::mt19937_64 rng(10);
    std::vector<Board> boards;
    for (int i = 0; i < 300; ++i)
        boards.push_back(board_testing::random_board(rng, true, i % 2 == 0));
    std::string input = JsonValue(std::string(kCanvasSchema)).dump() + "\n";
    for (const Board& b : boards) input += JsonValue(write_canvas(b)).dump() + "\n";
    // A board with a damaged node must fail, so the schema is known to bite.
    input +=
        JsonValue(
            std::string(
                R"({"nodes":[{"id":"a","type":"text","x":1.5,"y":0,"width":1,"height":1,"text":""}]})"))
            .dump() +
        "\n";
    auto out = json_oracle::run_python(R"(import json, sys, jsonschema
lines = open(sys.argv[1], encoding='utf-8', newline='').read().split('\n')[:-1]
validator = jsonschema.Draft7Validator(json.loads(json.loads(lines[0])))
bad = [n for n, line in enumerate(lines[1:]) if not validator.is_valid(json.loads(json.loads(line)))]
print(bad)
)",
                                       input);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, "[" + std::to_string(boards.size()) + "]\n");
}

}  // namespace
}  // namespace tavrik
