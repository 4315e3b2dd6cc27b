#include "editor/board/board_ui.h"

#include <gtest/gtest.h>

#include "ui/kit/gui/id.h"
#include "ui/kit/gui/region.h"

#include "core/board/board_undo.h"
#include "core/board/canvas_read.h"
#include "editor/board/board_edits.h"
#include "editor/board/board_geometry.h"
#include "editor/board/board_keys.h"
#include "editor/layout/line_figures.h"
#include "fs/mem_fs.h"
#include "ui/kit/harness/harness.h"
#include "ui/shell/sidebar/sidebar_drag.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {
namespace {

// Two text cards side by side at zoom 1; the view's centre puts world and screen points equal.
constexpr const char* kTwoCards = R"({"nodes":[
    {"id":"a","type":"text","text":"A","x":100,"y":200,"width":200,"height":100},
    {"id":"b","type":"text","text":"B","x":500,"y":200,"width":200,"height":100}],"edges":[]})";

struct BoardFrame {
    Harness harness;
    Theme theme = Theme::base_light();
    note_layout::NoPictures pictures;
    BoardView view;
    BoardParams params;
    BoardResponse response;
    const ImRect rect{0, 0, 800, 600};

    explicit BoardFrame(const char* text) : view(new_board_view(std::move(*read_canvas(text)), 9)) {
        params.editor.theme = &theme;
        params.editor.fonts = &harness.fonts();
        params.editor.pictures = &pictures;
        params.editor.caret_blink = false;
        view.fitted = true;
        view.centre = {400, 300};
        frame();
        frame();
    }
    void frame() {
        harness.frame([&] { response = board_ui(view, rect, params); });
    }
    void drag(ImVec2 from, ImVec2 to, Modifiers mods = {}) {
        harness.pointer_move(from);
        frame();
        harness.push(InputEvent::pointer_button({from.x, from.y}, PointerButton::Primary, true, mods));
        frame();
        for (int i = 1; i <= 4; ++i) {
            harness.pointer_move(from + (to - from) * (static_cast<float>(i) / 4.0f));
            frame();
        }
        harness.push(InputEvent::pointer_button({to.x, to.y}, PointerButton::Primary, false, mods));
        frame();
        frame();
    }
    void double_click(ImVec2 at) {
        harness.pointer_move(at);
        frame();
        for (int i = 0; i < 2; ++i) {
            harness.push(InputEvent::pointer_button({at.x, at.y}, PointerButton::Primary, true));
            frame();
            harness.push(InputEvent::pointer_button({at.x, at.y}, PointerButton::Primary, false));
            frame();
        }
        frame();
    }
    const BoardNode& card(const std::string& id) const { return *find_canvas_node(view.board.nodes, id); }
};

TEST(BoardFrame, DragsMoveCardsInOneUndoStepAndConnectCards) {
    BoardFrame f(kTwoCards);
    f.drag({150, 250}, {163.4f, 281});
    EXPECT_EQ(f.card("a").x, 113);  // rounded
    EXPECT_EQ(f.card("a").y, 231);
    EXPECT_EQ(f.view.selection, (std::vector<std::string>{"a"}));
    board_undo(f.view);
    EXPECT_EQ(f.card("a").x, 100);
    EXPECT_TRUE(f.view.board.undo.empty());

    // From a's right connection handle onto b: one arrow, right to left; twice still one.
    f.drag({300, 250}, {520, 240});
    ASSERT_EQ(f.view.board.edges.size(), 1u);
    EXPECT_EQ(f.view.board.edges[0].from_node, "a");
    EXPECT_EQ(f.view.board.edges[0].to_node, "b");
    EXPECT_EQ(f.view.board.edges[0].from_side, BoardSide::Right);
    EXPECT_EQ(f.view.board.edges[0].to_side, BoardSide::Left);
    f.drag({300, 250}, {600, 210});
    EXPECT_EQ(f.view.board.edges.size(), 1u);
    // Released on empty space: a new empty card there, joined to a and open for typing.
    f.drag({200, 300}, {200, 480});
    ASSERT_EQ(f.view.board.nodes.size(), 3u);
    const BoardNode& made = f.view.board.nodes.back();
    EXPECT_EQ(made.x, 70);
    EXPECT_EQ(made.y, 410);
    EXPECT_EQ(f.view.editing_card, made.id);
    EXPECT_EQ(f.view.board.edges.back().to_node, made.id);
    board_undo(f.view);  // the card and its arrow are one step
    EXPECT_EQ(f.view.board.nodes.size(), 2u);
    EXPECT_EQ(f.view.board.edges.size(), 1u);
}

TEST(BoardFrame, TypingInACardThenEscapeIsOneUndoStep) {
    BoardFrame f(kTwoCards);
    f.double_click({200, 250});
    ASSERT_EQ(f.view.editing_card, "a");
    f.harness.type("bc");
    f.frame();
    f.harness.type("d");
    f.frame();
    f.harness.key(Key::Escape);
    f.frame();
    f.frame();
    EXPECT_FALSE(f.view.editing_card);
    EXPECT_EQ(std::get<TextCard>(f.card("a").kind).text, "Abcd");
    board_undo(f.view);
    EXPECT_EQ(std::get<TextCard>(f.card("a").kind).text, "A");
    EXPECT_TRUE(f.view.board.undo.empty());

    // A double click on empty space makes a card there, open for typing.
    f.double_click({400, 500});
    ASSERT_EQ(f.view.board.nodes.size(), 3u);
    EXPECT_EQ(f.view.editing_card, f.view.board.nodes.back().id);
}

TEST(BoardFrame, BoardKeysAndTheClipboard) {
    BoardFrame f(kTwoCards);
    f.harness.pointer_move({150, 250});
    f.frame();
    f.harness.push(InputEvent::pointer_button({150, 250}, PointerButton::Primary, true));
    f.frame();
    f.harness.push(InputEvent::pointer_button({150, 250}, PointerButton::Primary, false));
    f.frame();
    ASSERT_EQ(f.view.selection, (std::vector<std::string>{"a"}));
    ASSERT_TRUE(board_focused(f.view));
    f.harness.push(InputEvent::copy());
    f.frame();
    ASSERT_TRUE(f.harness.last_output().copied_text);
    const std::string copied = *f.harness.last_output().copied_text;
    EXPECT_NE(copied.find("\"text\":\"A\""), std::string::npos);
    // The board's keys are commands the application runs on it (its chords are tested there).
    run_board_key(f.view, BoardKey::MoveRightFar);
    EXPECT_EQ(f.card("a").x, 110);
    run_board_key(f.view, BoardKey::Delete);
    EXPECT_EQ(f.view.board.nodes.size(), 1u);
    run_board_key(f.view, BoardKey::Undo);
    EXPECT_EQ(f.view.board.nodes.size(), 2u);
    f.harness.paste(copied);
    f.frame();
    ASSERT_EQ(f.view.board.nodes.size(), 3u);
    EXPECT_EQ(std::get<TextCard>(f.view.board.nodes.back().kind).text, "A");
    EXPECT_NE(f.view.board.nodes.back().id, "a");  // a fresh id
}

TEST(BoardFrame, TheWheelZoomsWithinItsLimitsAndTheToolBarPicksTools) {
    BoardFrame f(kTwoCards);
    Modifiers ctrl{.ctrl = true, .command = true};
    f.harness.pointer_move({400, 300});
    for (int i = 0; i < 40; ++i) {
        InputEvent wheel = InputEvent::of(InputEvent::Kind::Scroll);
        wheel.delta = {0, 1000};
        wheel.modifiers = ctrl;
        f.harness.push(wheel);
        f.harness.push(InputEvent::key_event(Key::ControlLeft, true, ctrl));
        f.frame();
    }
    EXPECT_FLOAT_EQ(f.view.zoom, 2.5f);
    f.harness.push(InputEvent::key_event(Key::ControlLeft, false));
    f.frame();
    f.view.zoom = 1.0f;
    f.view.centre = {400, 300};
    // The wheel alone pans.
    InputEvent wheel = InputEvent::of(InputEvent::Kind::Scroll);
    wheel.delta = {0, 50};
    f.harness.push(wheel);
    f.frame();
    EXPECT_EQ(f.view.zoom, 1.0f);
    EXPECT_EQ(f.view.centre.y, 250);
    // The text tool's button (the third), then a click, makes a 260 x 140 card and goes back to select.
    f.harness.pointer_move({400 - 83 + 4 + 64 + 15, 12 + 4 + 15});
    f.frame();
    f.harness.push(InputEvent::pointer_button({400 - 83 + 4 + 64 + 15, 31}, PointerButton::Primary, true));
    f.frame();
    f.harness.push(InputEvent::pointer_button({400 - 83 + 4 + 64 + 15, 31}, PointerButton::Primary, false));
    f.frame();
    EXPECT_EQ(f.view.tool, BoardTool::Text);
}

TEST(BoardFrame, ResizeBoxSelectAndLabelEdits) {
    BoardFrame f(R"({"nodes":[
        {"id":"a","type":"text","text":"A","x":100,"y":200,"width":200,"height":100},
        {"id":"b","type":"text","text":"B","x":500,"y":200,"width":200,"height":100}],
      "edges":[{"id":"ab","fromNode":"a","toNode":"b","styleAttributes":{"pathfindingMethod":"direct"}}]})");
    // Select a, then drag its bottom-right handle: one undo step, whole numbers, at least 60 x 40.
    f.drag({150, 250}, {150, 250});
    f.view.selection = {"a"};
    f.drag({300, 300}, {250, 261});
    EXPECT_EQ(f.card("a").width, 150);
    EXPECT_EQ(f.card("a").height, 61);
    f.drag({250, 261}, {120, 200});
    EXPECT_EQ(f.card("a").width, 60);
    EXPECT_EQ(f.card("a").height, 40);
    EXPECT_EQ(f.card("a").x, 100);  // the top-left corner stays
    board_undo(f.view);
    EXPECT_EQ(f.card("a").width, 150);

    // A box from empty space over both cards' edges selects them; with Shift the earlier selection stays.
    f.view.selection.clear();
    f.drag({50, 150}, {120, 210});
    EXPECT_EQ(f.view.selection, (std::vector<std::string>{"a"}));
    f.drag({480, 150}, {520, 210}, Modifiers{.shift = true});
    EXPECT_EQ(f.view.selection, (std::vector<std::string>{"a", "b"}));

    // A double click on the arrow opens its label; Enter commits it as one undo step.
    f.view.selection.clear();
    f.double_click({400, 242});
    ASSERT_TRUE(f.view.label_edit);
    f.harness.type("Then");
    f.frame();
    f.harness.key(Key::Enter);
    f.frame();
    f.frame();
    EXPECT_FALSE(f.view.label_edit);
    EXPECT_EQ(f.view.board.edges[0].label, "Then");
    board_undo(f.view);
    EXPECT_EQ(f.view.board.edges[0].label, std::nullopt);
    // Escape drops what was typed.
    f.double_click({400, 242});
    f.harness.type("Never");
    f.frame();
    f.harness.key(Key::Escape);
    f.frame();
    EXPECT_FALSE(f.view.label_edit);
    EXPECT_EQ(f.view.board.edges[0].label, std::nullopt);
}

TEST(BoardFrame, FilesDraggedFromTheTreeBecomeCardsOrLinks) {
    BoardFrame f(kTwoCards);
    auto drop_at = [&](ImVec2 at, std::string_view path) {
        set_sidebar_drag_payload(file_drag_payload(path, std::nullopt));
        f.harness.pointer_move(at);
        f.frame();
        f.harness.push(InputEvent::pointer_button({at.x, at.y}, PointerButton::Primary, true));
        f.frame();
        f.harness.push(InputEvent::pointer_button({at.x, at.y}, PointerButton::Primary, false));
        f.frame();
        clear_sidebar_drag_payload();
    };
    drop_at({400, 500}, "Notes/Plan.md");  // empty space: a 400 x 400 note card centred there
    ASSERT_EQ(f.view.board.nodes.size(), 3u);
    const BoardNode& made = f.view.board.nodes.back();
    EXPECT_EQ(std::get<FileCard>(made.kind).file, "Notes/Plan.md");
    EXPECT_EQ((std::pair(made.x, made.width)), (std::pair(200.0f, 400.0f)));
    drop_at({150, 250}, "Notes/Plan.md");  // onto text card a: the link on a line of its own
    EXPECT_EQ(std::get<TextCard>(f.card("a").kind).text, "A\n" + file_drag_payload("Notes/Plan.md", std::nullopt).link);
    drop_at({400, 500}, "Other.md");  // onto the note file card: the app appends to that note
    ASSERT_TRUE(f.response.append_to_note);
    EXPECT_EQ(f.response.append_to_note->first, "Notes/Plan.md");
    EXPECT_EQ(f.view.board.nodes.size(), 3u);
}

TEST(BoardFrame, NoteCardsShowTheirSectionReadThroughTheVault) {
    MemFs fs("/vault");
    ASSERT_TRUE(fs.create_dir_all("Notes").ok());
    ASSERT_TRUE(fs.write("Notes/Plan.md", "# Plan\nintro\n## Goals\nship it\n### Detail\nsmall\n## Later\nnot now").ok());
    ASSERT_TRUE(fs.write("Big.md", std::string(kMaxNoteCardBytes + 1, 'x')).ok());
    BoardFrame f(R"({"nodes":[
        {"id":"a","type":"file","file":"Notes/Plan.md","subpath":"#goals","x":100,"y":100,"width":250,"height":200},
        {"id":"b","type":"file","file":"Big.md","x":450,"y":100,"width":250,"height":200},
        {"id":"c","type":"file","file":"../Outside.md","x":100,"y":350,"width":250,"height":150}]})");
    f.params.editor.vault_fs = &fs;
    f.params.vault_folder = std::filesystem::path("/vault");
    f.frame();
    EXPECT_TRUE(f.harness.painted_rect("## Goals\nship it\n### Detail\nsmall\n"));
    EXPECT_TRUE(f.harness.painted_rect("Too large to show here"));
    EXPECT_TRUE(f.harness.painted_rect("Not found in this vault"));
    EXPECT_TRUE(f.harness.painted_rect("Plan"));  // the caption, without ".md"
}

// A zoomed-out board of many small cards joined by short arrows: the window draws every vertex in
// software here, so each card and arrow keeps to a small budget, while a card seen up close keeps
// its rounded corners.
TEST(BoardFrame, AZoomedOutBoardPaintsFewVerticesPerCard) {
    std::string text = R"({"nodes":[)";
    std::string edges;
    constexpr int kSide = 20;
    for (int i = 0; i < kSide * kSide; ++i) {
        if (i) text += ",";
        text += R"({"id":"c)" + std::to_string(i) + R"(","type":"text","text":"Card","x":)" +
                std::to_string((i % kSide) * 300) + R"(,"y":)" + std::to_string((i / kSide) * 200) +
                R"(,"width":260,"height":140})";
        if (i % kSide) {
            if (!edges.empty()) edges += ",";
            edges += R"({"id":"e)" + std::to_string(i) + R"(","fromNode":"c)" + std::to_string(i - 1) +
                     R"(","toNode":"c)" + std::to_string(i) + R"("})";
        }
    }
    text += R"(],"edges":[)" + edges + "]}";
    BoardFrame f(text.c_str());
    f.view.zoom = 0.1f;
    f.view.centre = {kSide * 150.0f, kSide * 100.0f};  // all 400 cards (600 x 400 pixels) in view
    f.frame();
    const int empty = [] {
        BoardFrame none(R"({"nodes":[],"edges":[]})");
        none.view.zoom = 0.1f;
        none.frame();
        return none.harness.vertex_count();
    }();
    // Each card with its arrow: a face, a border and a bar of text (12 vertices), a line and a
    // head (about 14). Rounded corners, an outline band and every sample of each curve came
    // to about 90.
    const int per_card = (f.harness.vertex_count() - empty) / (kSide * kSide);
    EXPECT_GT(per_card, 12);
    EXPECT_LE(per_card, 40);

    // Up close a card keeps its rounded corners: points on the arcs, none at the corners.
    BoardFrame near(kTwoCards);
    const ImDrawData& data = near.harness.draw_data().data;
    int at_corner = 0, on_arc = 0;
    for (int l = 0; l < data.CmdListsCount; ++l) {
        for (const ImDrawVert& v : data.CmdLists[l]->VtxBuffer) {
            at_corner += v.pos.x == 100 && v.pos.y == 200;
            on_arc += v.pos.x > 100.5f && v.pos.x < 109.5f && v.pos.y > 200.5f && v.pos.y < 209.5f;
        }
    }
    EXPECT_EQ(at_corner, 0) << "a card up close has its rounded corners";
    EXPECT_GT(on_arc, 0) << "a card up close has its rounded corners";
}

// The grid's dots under an opaque card are not sent, the card covers them; those under a group
// (see-through) and in the open are.
TEST(BoardFrame, GridDotsUnderCardsAreNotSent) {
    BoardFrame f(R"({"nodes":[
        {"id":"a","type":"text","text":"","x":100,"y":100,"width":200,"height":100},
        {"id":"g","type":"group","x":400,"y":100,"width":200,"height":200}],"edges":[]})");
    const ImU32 dot = f.theme.text_faint.scaled(0.28f).to_imgui();
    const auto dots_in = [&](const ImRect& box) {
        int n = 0;
        const ImDrawData& data = f.harness.draw_data().data;
        for (int l = 0; l < data.CmdListsCount; ++l)
            for (const ImDrawVert& v : data.CmdLists[l]->VtxBuffer) n += v.col == dot && box.Contains(v.pos);
        return n;
    };
    EXPECT_EQ(dots_in(ImRect(102, 102, 298, 198)), 0);
    EXPECT_GT(dots_in(ImRect(402, 102, 598, 298)), 0);
    EXPECT_GT(dots_in(ImRect(100, 320, 300, 420)), 0);
}

// Between cards closer than an arrowhead is long (8 pixels at a quarter zoom), the arrow's line
// lies under its head: the arrow paints what its head alone paints. Farther apart, the line shows.
TEST(BoardFrame, ALineUnderItsArrowheadIsNotPainted) {
    const auto arrow_vertices = [](int gap) {  // in board units, 4 to the pixel
        const std::string cards = R"({"nodes":[
            {"id":"a","type":"text","text":"","x":100,"y":200,"width":100,"height":60},
            {"id":"b","type":"text","text":"","x":)" + std::to_string(200 + gap) +
                                  R"(,"y":200,"width":100,"height":60}],"edges":[)";
        BoardFrame with((cards + R"({"id":"e","fromNode":"a","toNode":"b"}]})").c_str());
        BoardFrame without((cards + "]}").c_str());
        for (BoardFrame* f : {&with, &without}) {
            f->view.zoom = 0.25f;
            f->frame();
        }
        return with.harness.vertex_count() - without.harness.vertex_count();
    };
    Harness h;
    h.frame([] {});
    const int empty = h.vertex_count();
    h.frame([&] { draw_arrowhead(ImGui::GetWindowDrawList(), Color32::rgb(0, 0, 0), {300, 230}, {1, 0}, 8.0f); });
    const int head = h.vertex_count() - empty;
    ASSERT_GT(head, 0);
    for (const int gap : {8, 24}) EXPECT_EQ(arrow_vertices(gap), head) << gap;
    EXPECT_GT(arrow_vertices(160), head);
}

// Arrows are painted one after another from a shared line buffer: a short arrow painted after a
// long curve draws only its own line, so each arrow adds what it adds on its own.
TEST(BoardFrame, EachArrowPaintsOnlyItsOwnLine) {
    const std::string cards = R"({"nodes":[
        {"id":"a","type":"text","text":"","x":40,"y":40,"width":80,"height":60},
        {"id":"b","type":"text","text":"","x":600,"y":460,"width":80,"height":60},
        {"id":"c","type":"text","text":"","x":300,"y":40,"width":80,"height":60},
        {"id":"d","type":"text","text":"","x":420,"y":40,"width":80,"height":60}],"edges":[)";
    const std::string long_curve = R"({"id":"l","fromNode":"a","toNode":"b","fromSide":"bottom","toSide":"left"})";
    const std::string short_dash =
        R"({"id":"s","fromNode":"c","toNode":"d","fromSide":"right","toSide":"left","styleAttributes":{"path":"long-dashed"}})";
    const std::string short_line = R"({"id":"t","fromNode":"c","toNode":"d","fromSide":"right","toSide":"left"})";
    const auto vertices = [&](const std::vector<std::string>& edges) {
        std::string text = cards;
        for (std::size_t i = 0; i < edges.size(); ++i) text += (i ? "," : "") + edges[i];
        BoardFrame f((text + "]}").c_str());
        return f.harness.vertex_count();
    };
    const int none = vertices({});
    const int curve = vertices({long_curve}) - none;
    ASSERT_GT(curve, 0);
    for (const std::string& after : {short_line, short_dash}) {
        const int alone = vertices({after}) - none;
        ASSERT_GT(alone, 0);
        EXPECT_EQ(vertices({long_curve, after}) - none, curve + alone) << after;
    }
}

// Answers for three picture files: one ready (200 x 100), one loading, one missing.
class ThreePictures final : public note_layout::PictureSource {
public:
    note_layout::PictureState picture(std::string_view path, std::optional<float>) override {
        asked.emplace_back(path);
        using Kind = note_layout::PictureState::Kind;
        if (path == "pics/wide.png") return {Kind::Ready, 200, 100, "", texture};
        if (path == "pics/gone.png") return {Kind::Failed, 0, 0, "Image not found", nullptr};
        return {};
    }
    note_layout::PictureState video_thumbnail(std::string_view) override { return {}; }
    std::shared_ptr<const IconTexture> texture =
        std::make_shared<IconTexture>(nullptr, reinterpret_cast<ImTextureID>(std::uintptr_t{0x5eed}));
    std::vector<std::string> asked;
};

// The bounds of the vertices drawn with a texture; none when nothing is.
std::optional<ImRect> drawn_with(const ImDrawData& data, ImTextureID texture) {
    std::optional<ImRect> out;
    for (int l = 0; l < data.CmdListsCount; ++l) {
        const ImDrawList* list = data.CmdLists[l];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.GetTexID() != texture) continue;
            for (unsigned i = cmd.IdxOffset; i < cmd.IdxOffset + cmd.ElemCount; ++i) {
                const ImVec2 p = list->VtxBuffer[cmd.VtxOffset + list->IdxBuffer[i]].pos;
                if (!out) out = ImRect(p, p);
                else out->Add(p);
            }
        }
    }
    return out;
}

TEST(BoardFrame, PictureFileCardsShowTheirPictureFittedOrTheStoresAnswer) {
    BoardFrame f(R"({"nodes":[
        {"id":"a","type":"file","file":"pics/wide.png","x":100,"y":100,"width":250,"height":200},
        {"id":"b","type":"file","file":"pics/gone.png","x":450,"y":100,"width":250,"height":200},
        {"id":"c","type":"file","file":"pics/slow.png","x":100,"y":350,"width":250,"height":150}]})");
    ThreePictures pictures;
    f.params.editor.pictures = &pictures;
    f.frame();
    for (const char* path : {"pics/wide.png", "pics/gone.png", "pics/slow.png"})
        EXPECT_NE(std::find(pictures.asked.begin(), pictures.asked.end(), path), pictures.asked.end()) << path;
    // Inside the 1-pixel frame (248 x 198) the 2:1 picture is 248 x 124, centred.
    const std::optional<ImRect> shown = drawn_with(f.harness.draw_data().data, pictures.texture->id());
    ASSERT_TRUE(shown);
    EXPECT_NEAR(shown->Min.x, 101, 0.5f);
    EXPECT_NEAR(shown->Max.x, 349, 0.5f);
    EXPECT_NEAR(shown->Min.y, 138, 0.5f);
    EXPECT_NEAR(shown->Max.y, 262, 0.5f);
    EXPECT_TRUE(f.harness.painted_rect("gone.png"));
    EXPECT_TRUE(f.harness.painted_rect("Image not found"));
    EXPECT_FALSE(f.harness.painted_rect("Not found in this vault"));
}

TEST(BoardFrame, PluginCardsAreDrawnByTheirPluginAndMoveLikeCards) {
    BoardFrame f(kTwoCards);
    std::vector<std::pair<std::string, ImRect>> drawn;
    f.params.is_plugin_card = [](const BoardNode& card) { return card.id == "b"; };
    f.params.draw_plugin_card = [&](const BoardNode& card, const ImRect& r) { drawn.emplace_back(card.id, r); };
    f.frame();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].first, "b");
    // The card's rectangle shrunk by 12 world units a side, at zoom 1 and at zoom 2.
    auto corners = [](const ImRect& r) { return std::vector<float>{r.Min.x, r.Min.y, r.Max.x, r.Max.y}; };
    EXPECT_EQ(corners(drawn[0].second), (std::vector<float>{512, 212, 688, 288}));
    f.view.zoom = 2.0f;
    f.view.centre = {600, 250};
    drawn.clear();
    f.frame();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(corners(drawn[0].second), (std::vector<float>{224, 224, 576, 376}));
    f.view.zoom = 1.0f;
    f.view.centre = {400, 300};
    f.frame();
    // Double-clicking it opens no editor; dragging it moves it with an undo point.
    f.double_click({600, 250});
    EXPECT_FALSE(f.view.editing_card);
    f.drag({600, 250}, {640, 250});
    EXPECT_EQ(f.card("b").x, 540);
    board_undo(f.view);
    EXPECT_EQ(f.card("b").x, 500);
}

// A plugin whose drawing is a region of its own, covering the card's inside: pressing there
// still moves the card.
TEST(BoardFrame, APluginCardDrawnInItsOwnRegionStillMoves) {
    BoardFrame f(kTwoCards);
    f.params.is_plugin_card = [](const BoardNode& card) { return card.id == "b"; };
    f.params.draw_plugin_card = [](const BoardNode&, const ImRect& r) {
        (void)child_region(r, make_id("a-plugins-region"), RegionOptions{}, [] { ImGui::TextUnformatted("drawn"); });
    };
    f.frame();
    f.drag({600, 250}, {640, 270});
    EXPECT_EQ(f.card("b").x, 540);
    EXPECT_EQ(f.card("b").y, 220);
    EXPECT_EQ(f.view.selection, std::vector<std::string>{"b"});
    EXPECT_FALSE(f.view.drag);
    board_undo(f.view);
    EXPECT_EQ(f.card("b").x, 500);
}

// Groups of one place and size show as one: the top one's label, a selected stack's single
// outline; a group elsewhere and one of another size still show their own.
TEST(BoardFrame, AStackOfGroupsShowsItsTopOne) {
    BoardFrame f(R"({"nodes":[
        {"id":"g1","type":"group","label":"Low","x":100,"y":100,"width":300,"height":200},
        {"id":"g2","type":"group","label":"Mid","x":100,"y":100,"width":300,"height":200},
        {"id":"g3","type":"group","label":"Top","x":100,"y":100,"width":300,"height":200},
        {"id":"g4","type":"group","label":"Wider","x":100,"y":100,"width":320,"height":200},
        {"id":"g5","type":"group","label":"Apart","x":500,"y":100,"width":200,"height":200}],"edges":[]})");
    for (const char* shown : {"Top", "Wider", "Apart"}) EXPECT_TRUE(f.harness.painted_rect(shown)) << shown;
    for (const char* hidden : {"Low", "Mid"}) EXPECT_FALSE(f.harness.painted_rect(hidden)) << hidden;
    f.view.selection = {"g1", "g2"};
    f.frame();
    const int one = f.harness.vertex_count();
    f.view.selection = {"g1", "g2", "g3"};
    f.frame();
    EXPECT_EQ(f.harness.vertex_count(), one);  // the third of the stack draws no outline of its own
}

}  // namespace
}  // namespace tavrik
