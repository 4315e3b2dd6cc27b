#include "editor/board/board_edits.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/board/board_undo.h"
#include "core/board/canvas_read.h"
#include "core/board/canvas_write.h"
#include "editor/board/board_clipboard.h"

namespace tavrik {
namespace {

// a and b are text cards joined by arrow ab; g is a group holding a wholly and c in part.
constexpr const char* kBoard = R"({"nodes":[
    {"id":"g","type":"group","x":-10,"y":-10,"width":300,"height":200,"label":"G"},
    {"id":"a","type":"text","text":"A","x":0,"y":0,"width":260,"height":140},
    {"id":"b","type":"text","text":"B","x":400,"y":0,"width":100,"height":100},
    {"id":"c","type":"link","url":"https://c","x":250,"y":150,"width":100,"height":100}],
  "edges":[{"id":"ab","fromNode":"a","toNode":"b","label":"L"},{"id":"bc","fromNode":"b","toNode":"c"}]})";

BoardView view_of(const char* text, std::vector<std::string> selection = {}) {
    Result<Board> board = read_canvas(text);
    EXPECT_TRUE(board.ok());
    BoardView view = new_board_view(std::move(*board));
    view.selection = std::move(selection);
    return view;
}

const BoardNode& node(const BoardView& v, const std::string& id) {
    const BoardNode* n = find_canvas_node(v.board.nodes, id);
    EXPECT_NE(n, nullptr) << id;
    static const BoardNode none;
    return n ? *n : none;
}

const BoardNode& last_node(const BoardView& v) {
    return v.board.nodes.back();
}

std::string ids(const std::vector<std::string>& list) {
    std::string out;
    for (const std::string& id : list) out += (out.empty() ? "" : ",") + id;
    return out;
}

std::string node_ids(const BoardView& v) {
    std::vector<std::string> out;
    for (const BoardNode& n : v.board.nodes) out.push_back(n.id);
    return ids(out);
}

std::string edge_ids(const BoardView& v) {
    std::vector<std::string> out;
    for (const BoardEdge& e : v.board.edges) out.push_back(e.id);
    return ids(out);
}

struct EditCase {
    const char* name;
    std::vector<std::string> selection;
    std::function<void(BoardView&)> act;
    std::function<void(const BoardView&)> check;
    std::size_t undo_steps;  // undo entries the action adds
};

// Each row acts on the board, is checked, then undone (the board as before) and redone (the
// board as after).
TEST(BoardEdits, EveryEditUndoesAndRedoes) {
    const EditCase cases[] = {
        {"text card centred on the point and being edited",
         {},
         [](BoardView& v) { add_text_card(v, "hi", 130, 70); },
         [](const BoardView& v) {
             const BoardNode& n = last_node(v);
             EXPECT_EQ(std::get<TextCard>(n.kind).text, "hi");
             EXPECT_EQ(n.x, 0);
             EXPECT_EQ(n.width, 260);
             EXPECT_EQ(v.editing_card, n.id);
             EXPECT_EQ(ids(v.selection), n.id);
         },
         1},
        {"link card 360 x 100",
         {},
         [](BoardView& v) { add_link_card(v, "https://x", 180.4f, 50.5f); },
         [](const BoardView& v) {
             const BoardNode& n = last_node(v);
             EXPECT_EQ(std::get<LinkCard>(n.kind).url, "https://x");
             EXPECT_EQ(n.x, 0);
             EXPECT_EQ(n.y, 1);  // 0.5 rounds away from zero
             EXPECT_FALSE(v.editing_card);
         },
         1},
        {"file card of its size",
         {},
         [](BoardView& v) { add_file_card(v, "n/a.md", 0, 0, 400, 300); },
         [](const BoardView& v) {
             EXPECT_EQ(last_node(v).x, -200);
             EXPECT_EQ(last_node(v).height, 300);
         },
         1},
        {"group around the selected cards, lowest",
         {"b", "c"},
         [](BoardView& v) { add_group(v, 0, 0); },
         [](const BoardView& v) {
             const BoardNode& g = v.board.nodes.front();
             EXPECT_TRUE(std::holds_alternative<GroupCard>(g.kind));
             EXPECT_EQ(g.x, 220);
             EXPECT_EQ(g.y, -30);
             EXPECT_EQ(g.width, 310);
             EXPECT_EQ(g.height, 310);
             ASSERT_TRUE(v.label_edit);
             EXPECT_EQ(v.label_edit->target, (LabelTarget{LabelKind::Group, g.id}));
         },
         1},
        {"group drawn 59 x 200 is a click",
         {},
         [](BoardView& v) {
             place_drawn_card(v, BoardTool::Group, {0, 0}, {59, 200});
         },
         [](const BoardView& v) {
             EXPECT_EQ(v.board.nodes.front().width, 600);
             EXPECT_EQ(v.board.nodes.front().x, -300);
         },
         1},
        {"group drawn 60 x 40 takes the rectangle",
         {},
         [](BoardView& v) {
             place_drawn_card(v, BoardTool::Group, {60.4f, 40}, {0, 0});
         },
         [](const BoardView& v) {
             const BoardNode& g = v.board.nodes.front();
             EXPECT_EQ(g.x, 0);
             EXPECT_EQ(g.width, 60);
             EXPECT_EQ(g.height, 40);
         },
         1},
        {"text drawn big is one step",
         {},
         [](BoardView& v) {
             place_drawn_card(v, BoardTool::Text, {10, 10}, {110, 90});
         },
         [](const BoardView& v) {
             EXPECT_EQ(last_node(v).x, 10);
             EXPECT_EQ(last_node(v).width, 100);
             EXPECT_EQ(last_node(v).height, 80);
         },
         1},
        {"deleting a card takes its arrows and stops its editing",
         {"b"},
         [](BoardView& v) {
             v.editing_card = "b";
             delete_selection(v);
         },
         [](const BoardView& v) {
             EXPECT_EQ(node_ids(v), "g,a,c");
             EXPECT_EQ(edge_ids(v), "");
             EXPECT_FALSE(v.editing_card);
             EXPECT_TRUE(v.selection.empty());
         },
         1},
        {"deleting an arrow alone",
         {"ab"},
         [](BoardView& v) { delete_selection(v); },
         [](const BoardView& v) { EXPECT_EQ(edge_ids(v), "bc"); },
         1},
        {"colour of cards and arrows",
         {"a", "ab"},
         [](BoardView& v) { set_selection_color(v, "3"); },
         [](const BoardView& v) {
             EXPECT_EQ(node(v, "a").color, "3");
             EXPECT_EQ(v.board.edges[0].color, "3");
             EXPECT_FALSE(node(v, "b").color);
         },
         1},
        {"send back and bring front",
         {"c", "a"},
         [](BoardView& v) {
             send_selection_back(v);
             EXPECT_EQ(node_ids(v), "a,c,g,b");
             bring_selection_front(v);
         },
         [](const BoardView& v) { EXPECT_EQ(node_ids(v), "g,b,a,c"); },
         2},
        {"arrow style and ends",
         {},
         [](BoardView& v) {
             set_arrow_style(v, "ab", "path", "dotted");
             set_arrow_ends(v, "ab", true, false);
         },
         [](const BoardView& v) {
             EXPECT_EQ(style_attribute(v.board.edges[0], "path"), "dotted");
             EXPECT_TRUE(v.board.edges[0].from_arrowhead);
             EXPECT_FALSE(v.board.edges[0].to_arrowhead);
         },
         2},
        {"a missing arrow still takes its undo step",
         {},
         [](BoardView& v) { set_arrow_ends(v, "zz", true, true); },
         [](const BoardView&) {},
         1},
        {"nudging a group moves what lies wholly inside",
         {"g"},
         [](BoardView& v) { move_selection(v, 0.5f, -2); },
         [](const BoardView& v) {
             EXPECT_EQ(node(v, "g").x, -9.5f);
             EXPECT_EQ(node(v, "a").y, -2);
             EXPECT_EQ(node(v, "c").x, 250);  // only partly inside
         },
         1},
        {"a move drag over 30 frames is one step",
         {"a"},
         [](BoardView& v) {
             begin_move_drag(v, {5, 5});
             for (int f = 1; f <= 30; ++f) drag_move_to(v, {5.0f + f * 1.3f, 5});
         },
         [](const BoardView& v) {
             EXPECT_EQ(node(v, "a").x, 39);  // round(30 x 1.3)
             EXPECT_EQ(node(v, "b").x, 400);
         },
         1},
        {"label typed with blanks stores the word",
         {},
         [](BoardView& v) {
             begin_label_edit(v, {LabelKind::Arrow, "bc"});
             v.label_edit->buffer = " \u00a0word\t";
             commit_label_edit(v);
         },
         [](const BoardView& v) { EXPECT_EQ(v.board.edges[1].label, "word"); },
         1},
        {"an all-blank label removes the label",
         {},
         [](BoardView& v) {
             begin_label_edit(v, {LabelKind::Group, "g"});
             EXPECT_EQ(v.label_edit->buffer, "G");
             v.label_edit->buffer = "  ";
             commit_label_edit(v);
         },
         [](const BoardView& v) {
             EXPECT_FALSE(std::get<GroupCard>(node(v, "g").kind).label);
             EXPECT_FALSE(v.label_edit);
         },
         1},
        {"an unchanged label adds no step",
         {},
         [](BoardView& v) {
             edit_item(v, "ab");
             v.label_edit->buffer = "L ";
             commit_label_edit(v);
         },
         [](const BoardView&) {},
         0},
        {"paste a board: centred, fresh ids, connected, selected",
         {},
         [](BoardView& v) {
             paste_board_text(v,
                              R"({"nodes":[{"id":"p","x":0,"y":0,"width":100,"height":100},)"
                              R"({"id":"q","x":200,"y":0,"width":100,"height":100}],)"
                              R"("edges":[{"id":"pq","fromNode":"p","toNode":"q"},)"
                              R"({"id":"px","fromNode":"p","toNode":"gone"}],"version":"9"})",
                              1000, 1000);
         },
         [](const BoardView& v) {
             ASSERT_EQ(v.board.nodes.size(), 6u);
             const BoardNode& p = v.board.nodes[4];
             const BoardNode& q = v.board.nodes[5];
             EXPECT_EQ(p.x, 850);
             EXPECT_EQ(q.x, 1050);
             EXPECT_EQ(p.y, 950);
             EXPECT_NE(p.id, "p");
             // The arrow to a card that was not pasted is left out.
             ASSERT_EQ(v.board.edges.size(), 3u);
             EXPECT_EQ(v.board.edges[2].from_node, p.id);
             EXPECT_EQ(v.board.edges[2].to_node, q.id);
             EXPECT_NE(v.board.edges[2].id, "pq");
             EXPECT_EQ(ids(v.selection), p.id + "," + q.id + "," + v.board.edges[2].id);
             EXPECT_EQ(v.board.extra.count("version"), 0u);
         },
         1},
        {"paste one address makes a link card",
         {},
         [](BoardView& v) { paste_board_text(v, "  https://example.org/a\n", 0, 0); },
         [](const BoardView& v) {
             EXPECT_EQ(std::get<LinkCard>(last_node(v).kind).url, "https://example.org/a");
         },
         1},
        {"paste an address with a blank makes a text card, not edited",
         {},
         [](BoardView& v) { paste_board_text(v, "https://a b", 0, 0); },
         [](const BoardView& v) {
             EXPECT_EQ(std::get<TextCard>(last_node(v).kind).text, "https://a b");
             EXPECT_FALSE(v.editing_card);
             EXPECT_EQ(ids(v.selection), last_node(v).id);
         },
         1},
        {"paste a word without a prefix makes a text card",
         {},
         [](BoardView& v) { paste_board_text(v, "Https://x", 0, 0); },
         [](const BoardView& v) {
             EXPECT_EQ(std::get<TextCard>(last_node(v).kind).text, "Https://x");
         },
         1},
        {"paste {} makes a text card",
         {},
         [](BoardView& v) { paste_board_text(v, "{}", 0, 0); },
         [](const BoardView& v) { EXPECT_EQ(std::get<TextCard>(last_node(v).kind).text, "{}"); },
         1},
        {"duplicate lands 30 right and below",
         {"a"},
         [](BoardView& v) { duplicate_selection(v); },
         [](const BoardView& v) {
             EXPECT_EQ(last_node(v).x, 30);
             EXPECT_EQ(last_node(v).y, 30);
             EXPECT_EQ(std::get<TextCard>(last_node(v).kind).text, "A");
             EXPECT_EQ(ids(v.selection), last_node(v).id);
         },
         1},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        BoardView v = view_of(kBoard, c.selection);
        const BoardSnapshot before = board_snapshot(v.board);
        c.act(v);
        c.check(v);
        EXPECT_EQ(v.board.undo.size(), c.undo_steps);
        EXPECT_EQ(v.board.revision == 0, c.undo_steps == 0);
        const std::uint64_t revision = v.board.revision;
        const BoardSnapshot after = board_snapshot(v.board);
        for (std::size_t i = 0; i < c.undo_steps; ++i) board_undo(v);
        EXPECT_TRUE(board_snapshot(v.board) == before);
        for (std::size_t i = 0; i < c.undo_steps; ++i) board_redo(v);
        EXPECT_TRUE(board_snapshot(v.board) == after);
        EXPECT_EQ(v.board.revision, revision + 2 * c.undo_steps);
    }
}

// A drag carries its cards by their place in the list; cards put in before them while the drag
// runs (another program's change) move the places, and the drag still moves the same cards.
TEST(BoardEdits, ADragFollowsItsCardsWhenTheListChangesUnderIt) {
    BoardView v = view_of(kBoard, {"g"});
    begin_move_drag(v, {0, 0});
    drag_move_to(v, {10, 0});
    ASSERT_TRUE(board_undo_point(v.board, false));
    BoardNode added;
    added.id = "new";
    v.board.nodes.insert(v.board.nodes.begin(), added);
    drag_move_to(v, {20, 5});
    EXPECT_EQ(node(v, "g").x, 10);
    EXPECT_EQ(node(v, "a").x, 20);
    EXPECT_EQ(node(v, "a").y, 5);
    EXPECT_EQ(node(v, "b").x, 400);
    EXPECT_EQ(node(v, "new").x, 0);
    board_undo(v);
    board_undo(v);
    EXPECT_EQ(node_ids(v), "g,a,b,c");
    EXPECT_EQ(node(v, "a").x, 0);
}

TEST(BoardEdits, CopyTakesSelectedCardsAndTheArrowsBetweenThem) {
    EXPECT_FALSE(copy_selection(view_of(kBoard, {"ab", "bc"})));
    std::optional<std::string> text = copy_selection(view_of(kBoard, {"b", "a"}));
    ASSERT_TRUE(text);
    Result<Board> copied = read_canvas(*text);
    ASSERT_TRUE(copied.ok());
    ASSERT_EQ(copied->nodes.size(), 2u);
    EXPECT_EQ(copied->nodes[0].id, "a");  // board order
    ASSERT_EQ(copied->edges.size(), 1u);  // bc ends at an unselected card
    EXPECT_EQ(copied->edges[0].id, "ab");
}

TEST(BoardUndo, KeepsTwoHundredStepsAndANewChangeEmptiesRedo) {
    BoardView v = view_of(kBoard);
    for (int i = 0; i < 201; ++i) move_selection((v.selection = {"a"}, v), 1, 0);
    EXPECT_EQ(v.board.undo.size(), kMaxBoardUndo);
    EXPECT_EQ(node(v, "a").x, 201);
    for (int i = 0; i < 201; ++i) board_undo(v);
    EXPECT_EQ(node(v, "a").x, 1);  // the oldest step went
    EXPECT_EQ(v.board.redo.size(), 200u);
    move_selection(v, 1, 0);
    EXPECT_TRUE(v.board.redo.empty());
}

TEST(BoardUndo, UndoWithNothingToUndoOnlyEndsEditing) {
    BoardView v = view_of(kBoard);
    v.editing_card = "a";
    board_undo(v);
    EXPECT_FALSE(v.editing_card);
    EXPECT_EQ(v.board.revision, 0u);
    begin_label_edit(v, {LabelKind::Group, "g"});
    ASSERT_TRUE(v.label_edit);
    board_redo(v);
    EXPECT_FALSE(v.label_edit);
    EXPECT_EQ(v.board.revision, 0u);  // the label was unchanged
}

TEST(BoardUndo, SnapshotsPastTheMemoryCapDropTheOldestKeepingTheNewest) {
    Board board;
    BoardNode big;
    big.id = "big";
    big.kind = TextCard{std::string(std::size_t{20} << 20, 'x')};  // 20 MiB of text
    board.nodes.push_back(big);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(board_undo_point(board, false));
    EXPECT_EQ(board.undo.size(), 3u);  // 3 x 20 MiB fit in 64 MiB, 4 do not
    std::get<TextCard>(board.nodes[0].kind).text.assign(std::size_t{70} << 20, 'y');
    ASSERT_TRUE(board_undo_point(board, false));
    EXPECT_EQ(board.undo.size(), 1u);  // alone over the cap, and kept
    EXPECT_EQ(std::get<TextCard>(board.undo.back().nodes[0].kind).text.size(),
              std::size_t{70} << 20);
}

// A board that lost entries on reading refuses every change; a save would lose them.
TEST(BoardUndo, ABoardThatLostEntriesRefusesChanges) {
    BoardView v = view_of(R"({"nodes":[{"id":"a"},42],"edges":[]})", {"a"});
    ASSERT_EQ(v.board.losses.skipped_nodes, 1u);
    const std::string before = write_canvas(v.board);
    const std::function<void(BoardView&)> edits[] = {
        [](BoardView& b) { add_text_card(b, "t", 0, 0); },
        [](BoardView& b) { add_group(b, 0, 0); },
        [](BoardView& b) { move_selection(b, 5, 5); },
        [](BoardView& b) { set_selection_color(b, "1"); },
        [](BoardView& b) { paste_board_text(b, R"({"nodes":[{"id":"z"}]})", 0, 0); },
        [](BoardView& b) { duplicate_selection(b); },
        [](BoardView& b) {
            begin_move_drag(b, {0, 0});
            drag_move_to(b, {9, 9});
        },
        [](BoardView& b) { delete_selection(b); },
    };
    for (const auto& edit : edits) edit(v);
    EXPECT_EQ(write_canvas(v.board), before);
    EXPECT_EQ(v.board.revision, 0u);
    EXPECT_TRUE(v.board.undo.empty());
}

TEST(BoardEdits, SelectionAndRevealing) {
    BoardView v = view_of(kBoard, {"zz", "c", "ab"});
    prune_selection(v);
    EXPECT_EQ(ids(v.selection), "c,ab");
    select_all(v);
    EXPECT_EQ(ids(v.selection), "g,a,b,c,ab,bc");
    EXPECT_FALSE(reveal_card(v, "ab"));
    EXPECT_TRUE(reveal_card(v, "b"));
    EXPECT_EQ(v.centre, (Point{450, 50}));
    EXPECT_TRUE(v.fitted);
    EXPECT_EQ(ids(v.selection), "b");
    // Enter on a link card or a plugin's text card does nothing.
    edit_item(v, "c");
    v.plugin_cards = {"a"};
    edit_item(v, "a");
    EXPECT_FALSE(v.editing_card || v.label_edit);
    edit_item(v, "b");
    EXPECT_EQ(v.editing_card, "b");
}

// Each selected id finds the first card with it, whatever order the selection lists them in:
// ids repeated on the board, in board order, backwards, arrows and ids of nothing.
TEST(BoardView, SelectedCardsAreTheFirstWithTheirIds) {
    constexpr const char* kRepeated = R"({"nodes":[
        {"id":"a","type":"text","text":"1","x":0,"y":0},{"id":"b","type":"text","text":"2","x":0,"y":0},
        {"id":"a","type":"text","text":"3","x":0,"y":0},{"id":"c","type":"text","text":"4","x":0,"y":0},
        {"id":"b","type":"text","text":"5","x":0,"y":0}],
      "edges":[{"id":"e","fromNode":"a","toNode":"c"}]})";
    const struct {
        std::vector<std::string> selection;
        std::vector<std::size_t> at;
    } cases[] = {
        {{"a", "b", "c"}, {0, 1, 3}},
        {{"a", "b", "a", "c", "b"}, {0, 1, 0, 3, 1}},
        {{"b", "a"}, {1, 0}},
        {{"c", "b", "a"}, {3, 1, 0}},
        {{"e", "a", "zz", "c"}, {kNoCard, 0, kNoCard, 3}},
        {{}, {}},
    };
    BoardView v = view_of(kRepeated);
    for (const auto& c : cases) {
        v.selection = c.selection;
        EXPECT_EQ(view_selected_cards(v), c.at) << ids(c.selection);
    }
    select_all(v);
    EXPECT_EQ(view_selected_cards(v), (std::vector<std::size_t>{0, 1, 0, 3, 1, kNoCard}));
}

}  // namespace
}  // namespace tavrik
