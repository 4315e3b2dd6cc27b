#include "core/board/canvas_read.h"

#include <gtest/gtest.h>

#include "core/board/canvas_write.h"
#include "core/board/tests/canvas_oracle.h"
#include "core/board/tests/random_board.h"
#include "core/json/json_read.h"

namespace tavrik {
namespace {

std::string one_card_text(const std::string& card) {
    return R"({"nodes":[)" + card + "]}";
}

// The line of the first card or arrow as written back.
std::string written_line(const Board& board, std::size_t line) {
    const std::string text = write_canvas(board);
    std::size_t at = 0;
    for (std::size_t i = 0; i < line; ++i) at = text.find('\n', at) + 1;
    return text.substr(at, text.find('\n', at) - at);
}

TEST(ReadCanvas, RefusesOnlyWhatIsNoBoard) {
    struct Case {
        const char* text;
        const char* error;  // empty: reads
    };
    const Case cases[] = {
        {"", ""},
        {" \t\n\u00a0\u3000", ""},
        {"{}", ""},
        {"[]", "it isn't a canvas file"},
        {"42", "it isn't a canvas file"},
        {R"({"nodes":{}})", "its “nodes” isn't a list"},
        {R"({"edges":"x"})", "its “edges” isn't a list"},
        {R"({"nodes":1,"edges":2})", "its “nodes” isn't a list"},
        {R"({"nodes":null,"edges":null})", ""},
    };
    for (const Case& c : cases) {
        Result<Board> r = read_canvas(c.text);
        if (*c.error == 0) {
            ASSERT_TRUE(r.ok()) << c.text << ": " << r.error();
            EXPECT_TRUE(r->nodes.empty() && r->edges.empty() && r->extra.empty()) << c.text;
            EXPECT_EQ(r->revision, 0u);
            EXPECT_EQ(r->losses.total(), 0u);
        } else {
            ASSERT_FALSE(r.ok()) << c.text;
            EXPECT_EQ(r.error(), c.error) << c.text;
        }
    }
    Result<Board> lone_brace = read_canvas("{");
    ASSERT_FALSE(lone_brace.ok());
    EXPECT_EQ(lone_brace.error().rfind("it isn't a canvas file (", 0), 0u) << lone_brace.error();
    EXPECT_EQ(lone_brace.error().back(), ')');
}

TEST(ReadCanvas, NullListsAreWrittenBackEmpty) {
    Result<Board> r = read_canvas(R"({"nodes":null})");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(write_canvas(*r), "{\n\t\"nodes\":[],\n\t\"edges\":[]\n}");
}

// Each card or arrow read from the file and written back, with what reading left out.
TEST(ReadCanvas, CardsAndArrowsAsWrittenBack) {
    struct Case {
        const char* name;
        std::string item;  // a card, or an arrow when it has "fromNode"
        std::string written;
        CanvasLosses losses;
    };
    const Case cases[] = {
        {"empty id kept",
         R"({"id":"","type":"text","text":"a"})",
         R"({"id":"","type":"text","text":"a","x":0,"y":0,"width":260,"height":140})",
         {}},
        {"type word is case-sensitive",
         R"({"id":"a","type":"Text","text":"t"})",
         R"({"id":"a","type":"Text","x":0,"y":0,"width":260,"height":140,"text":"t"})",
         {}},
        {"empty type word kept",
         R"({"id":"a","type":""})",
         R"({"id":"a","type":"","x":0,"y":0,"width":260,"height":140})",
         {}},
        {"no type is a text card",
         R"({"id":"a","text":"t"})",
         R"({"id":"a","type":"text","text":"t","x":0,"y":0,"width":260,"height":140})",
         {}},
        {"rounding half away from zero",
         R"({"id":"a","x":10.6,"y":-0.5,"width":2.5,"height":-2.5})",
         R"({"id":"a","type":"text","text":"","x":11,"y":-1,"width":3,"height":-3})",
         {}},
        {"big x through a 32-bit float",
         R"({"id":"a","x":1e10,"y":-10000000000,"width":-7})",
         R"({"id":"a","type":"text","text":"","x":10000000000,"y":-10000000000,"width":-7,"height":140})",
         {}},
        {"coordinates past the range counted, the card at its defaults",
         R"({"id":"a","x":1e20,"y":18446744073709551615,"width":-1.5e10,"height":1e300})",
         R"({"id":"a","type":"text","text":"","x":0,"y":0,"width":260,"height":140})",
         {0, 0, 4}},
        {"file card and subpath",
         R"({"id":"f","type":"file","subpath":"#h","file":"a/b.md","text":"kept"})",
         R"({"id":"f","type":"file","file":"a/b.md","subpath":"#h","x":0,"y":0,"width":260,"height":140,"text":"kept"})",
         {}},
        {"link card keeps a label",
         R"({"id":"l","type":"link","url":"https://x","label":"L"})",
         R"({"id":"l","type":"link","url":"https://x","x":0,"y":0,"width":260,"height":140,"label":"L"})",
         {}},
        {"group fields after the size",
         R"({"id":"g","type":"group","backgroundStyle":"cover","label":"G","color":"1"})",
         R"({"id":"g","type":"group","x":0,"y":0,"width":260,"height":140,"label":"G","backgroundStyle":"cover","color":"1"})",
         {}},
        {"unknown keys after color in byte order",
         R"({"id":"a","zeta":1,"Alpha":[],"color":"#fff","beta":{"b":1,"a":2}})",
         R"({"id":"a","type":"text","text":"","x":0,"y":0,"width":260,"height":140,"color":"#fff","Alpha":[],"beta":{"a":2,"b":1},"zeta":1})",
         {}},
        {"mistyped optional key kept once",
         R"({"id":"a","color":3,"type":"group","label":false})",
         R"({"id":"a","type":"group","x":0,"y":0,"width":260,"height":140,"color":3,"label":false})",
         {}},
        {"mistyped written keys counted, written once",
         R"({"id":7,"type":["text"],"text":null,"x":"1","width":true})",
         "",
         {0, 0, 5}},
        {"default arrow ends",
         R"({"id":"e","fromNode":"a","toNode":"b"})",
         R"({"id":"e","fromNode":"a","toNode":"b"})",
         {}},
        {"every arrow field",
         R"({"label":"L","toEnd":"none","fromEnd":"arrow","toSide":"left","fromSide":"top","color":"2","toNode":"b","fromNode":"a","id":"e","x":1})",
         R"({"id":"e","fromNode":"a","fromSide":"top","fromEnd":"arrow","toNode":"b","toSide":"left","toEnd":"none","color":"2","label":"L","x":1})",
         {}},
        {"unknown side and end words dropped",
         R"({"id":"e","fromNode":"a","toNode":"b","fromSide":"middle","fromEnd":"triangle","toEnd":"arrow"})",
         R"({"id":"e","fromNode":"a","toNode":"b"})",
         {0, 0, 2}},
        {"mistyped side kept",
         R"({"id":"e","fromNode":"a","toNode":"b","fromSide":1,"id":"last"})",
         R"({"id":"last","fromNode":"a","toNode":"b","fromSide":1})",
         {}},
        {"mistyped arrow id counted", R"({"id":5,"fromNode":"a","toNode":"b"})", "", {0, 0, 1}},
    };
    for (const Case& c : cases) {
        const bool arrow = c.item.find("fromNode") != std::string::npos;
        Result<Board> r =
            read_canvas(arrow ? R"({"edges":[)" + c.item + "]}" : one_card_text(c.item));
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.error();
        EXPECT_EQ(r->losses, c.losses) << c.name;
        const std::string line = written_line(*r, arrow ? 3 : 2);
        if (!c.written.empty()) {
            EXPECT_EQ(line, "\t\t" + c.written) << c.name;
        }
        // No key is ever written twice.
        Result<Board> again = read_canvas(write_canvas(*r));
        ASSERT_TRUE(again.ok()) << c.name;
        EXPECT_EQ(again->losses.total(), 0u) << c.name << ": " << line;
    }
}

TEST(ReadCanvas, CardWithoutIdGetsANewOneWrittenBack) {
    Result<Board> r = read_canvas(one_card_text(R"({"type":"text","text":"x"})"));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r->nodes.size(), 1u);
    const std::string& id = r->nodes[0].id;
    EXPECT_EQ(id.size(), 16u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(write_canvas(*r).find("{\"id\":\"" + id + "\""), std::string::npos);
}

TEST(ReadCanvas, DamagedEntriesAreSkippedAndCounted) {
    Result<Board> r = read_canvas(R"({"nodes":[{"id":"a"},42,{"id":"b"},"x",[],{"id":"c"}],
        "edges":[{"id":"1","fromNode":"a","toNode":"b"},{"id":"2","fromNode":"a"},null,
                 {"id":"3","fromNode":"a","toNode":7},{"id":"4","fromNode":"b","toNode":"c"}]})");
    ASSERT_TRUE(r.ok());
    std::string order;
    for (const BoardNode& n : r->nodes) order += n.id;
    order += "|";
    for (const BoardEdge& e : r->edges) order += e.id;
    EXPECT_EQ(order, "abc|14");
    EXPECT_EQ(r->losses, (CanvasLosses{3, 3, 0}));
}

TEST(ReadCanvas, UnknownTopLevelKeysFollowTheArrowList) {
    Result<Board> r =
        read_canvas(R"({"version":"1.0","edges":[],"Meta":{"b":[1.5,-2]},"nodes":[]})");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(write_canvas(*r),
              "{\n\t\"nodes\":[],\n\t\"edges\":[],\n\t\"Meta\":{\"b\":[1.5,-2]},\n\t\"version\":"
              "\"1.0\"\n}");
}

// What the cards read member by member while the file is read must agree with the oracle.
void expect_same_reading(const std::string& text) {
    const Result<Board> read = read_canvas(text);
    const Result<Board> expected = board_testing::read_through_objects(text);
    ASSERT_EQ(read.ok(), expected.ok()) << text << ": " << (read.ok() ? expected.error() : read.error());
    if (!read.ok()) {
        EXPECT_EQ(read.error(), expected.error()) << text;
        return;
    }
    // A card without an id of text gets a new one on each reading.
    std::vector<BoardNode> nodes = read->nodes, expected_nodes = expected->nodes;
    for (std::size_t i = 0; i < std::min(nodes.size(), expected_nodes.size()); ++i) {
        if (nodes[i].id != expected_nodes[i].id && text.find('"' + nodes[i].id + '"') == std::string::npos &&
            text.find('"' + expected_nodes[i].id + '"') == std::string::npos)
            nodes[i].id = expected_nodes[i].id = "";
    }
    EXPECT_EQ(nodes, expected_nodes) << text;
    EXPECT_EQ(read->edges, expected->edges) << text;
    EXPECT_EQ(read->extra, expected->extra) << text;
    EXPECT_EQ(read->losses, expected->losses) << text;
}

TEST(ReadCanvas, CardsReadAsTheFileIsReadAgreeWithCardsReadFromTheirObjects) {
    const char* cards[] = {
        // the last of a repeated key wins, whatever the types of the two
        R"({"id":"a","text":"one","text":"two"})",
        R"({"id":"a","x":1,"x":"far","y":"near","y":2})",
        R"({"id":"a","text":5,"text":"t","color":"1","color":3})",
        R"({"id":"a","text":"t","text":[1,{"b":2}],"id":"b"})",
        R"({"id":7,"type":"text","id":"c"})",
        R"({"id":7})",
        // the type decides which texts are fields, also when it comes after them
        R"({"text":"kept","url":"u","id":"f","type":"file","file":"f.md","subpath":"#h"})",
        R"({"id":"g","label":"L","type":"group","background":"b.png","backgroundStyle":"cover","text":"stay"})",
        R"({"id":"l","type":"link","url":"https://x.org","file":"kept"})",
        R"({"id":"o","type":"weird","url":"u","text":"t"})",
        R"({"id":"t","type":5,"text":"x"})",
        R"({"id":"t","type":"file","type":"text","text":"back to text"})",
        // numbers in every form, and members that only look like fields
        R"({"id":"n","x":1e3,"y":-5,"width":18446744073709551615,"height":2.5,"z":-0,"X":"1"})",
        R"({"id":"n","width":true,"height":null,"x":{"y":1}})",
        // values inside a card, a "nodes" among them
        R"({"id":"p","plugin":{"card":"p/k","data":{"nodes":[1,{"a":[]}]}},"list":[[],[[]],{}]})",
    };
    for (const char* card : cards) expect_same_reading(one_card_text(card));

    const char* files[] = {
        R"({"nodes":[1,"s",null,true,[{"id":"q"}],{},{"id":"ok"}]})",
        R"({"nodes":[{"id":"a"}],"nodes":[{"id":"b","x":"bad"}]})",
        R"({"nodes":[{"id":"a","x":"bad"}],"nodes":null})",
        R"({"nodes":[{"id":"a"}],"nodes":{}})",
        R"({"nodes":7,"nodes":[{"id":"c"}],"edges":[{"id":"1","fromNode":"c","toNode":"c"},{"id":"2"}]})",
        R"({"meta":{"nodes":[{"id":"x"}]},"nodes":[],"version":"1.0"})",
        R"([{"nodes":[{"id":"a"}]}])",
        R"({"nodes":[{"id":"a"}],"edges":5})",
        R"({"nodes":[{"id":"a"},)",
        R"({"nodes":[{"id":"a","text":"\ud800"}]})",
        R"({"nodes":[{"id":"a","x":1e999}]})",
    };
    for (const char* file : files) expect_same_reading(file);

    // Nesting up to the limit and one past it, inside a card and inside the top-level object.
    for (std::size_t depth : {kMaxJsonDepth - 4, kMaxJsonDepth - 3, kMaxJsonDepth - 2, kMaxJsonDepth - 1}) {
        const std::string nested = std::string(depth, '[') + std::string(depth, ']');
        expect_same_reading(one_card_text(R"({"id":"d","deep":)" + nested + "}"));
        expect_same_reading(R"({"nodes":[)" + nested + "]}");
        expect_same_reading(R"({"deep":)" + nested + R"(,"nodes":[{"id":"d"}]})");
    }

    std::mt19937_64 rng(12);
    for (int i = 0; i < 200; ++i) expect_same_reading(write_canvas(board_testing::random_board(rng, false, i % 2 == 0)));
}

TEST(ReadCanvas, RepeatedIdsAreAllKept) {
    Result<Board> r = read_canvas(one_card_text(R"({"id":"a","x":1},{"id":"a","x":2})"));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r->nodes.size(), 2u);
    EXPECT_EQ(find_canvas_node(r->nodes, "a")->x, 1.0f);
}

}  // namespace
}  // namespace tavrik
