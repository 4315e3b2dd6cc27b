#include "editor/drawing/drawing_gestures.h"

#include <gtest/gtest.h>

#include "core/excalidraw/drawing_file.h"
#include "core/excalidraw/element_edits.h"

namespace tavrik {
namespace {

std::uint64_t fixed_clock() { return 1'700'000'000'000; }

DrawingView blank_view() {
    DrawingView view = new_drawing_view(Drawing{}, make_id("drawing-test"));
    view.clock = fixed_clock;
    return view;
}

DrawingElement box(std::string id, float x, float y, float w, float h) {
    DrawingElement e;
    e.id = std::move(id);
    e.x = x;
    e.y = y;
    e.width = w;
    e.height = h;
    return e;
}

// A drag with the current tool from one world point to another, the camera at rest.
void drag(DrawingView& view, DrawingPoint from, DrawingPoint to, bool shift = false) {
    DragInput in;
    in.world = from;
    in.screen = from;
    in.shift = shift;
    drag_started(view, in);
    drag_moved(view, to, to, shift);
    drag_stopped(view, to);
}

const TextMeasure kMeasure = [](std::string_view text, float size) {
    return std::pair{static_cast<float>(text.size()) * size * 0.5f, size * 1.2f};
};

TEST(DrawingGestures, ShapesFromDrags) {
    DrawingView view = blank_view();
    view.tool = DrawingTool::Rectangle;
    drag(view, {10, 10}, {4, 30}, true);
    ASSERT_EQ(view.drawing.elements.size(), 1u);
    const DrawingElement& r = view.drawing.elements[0];
    EXPECT_EQ(r.x, -10.0f);
    EXPECT_EQ(r.y, 10.0f);
    EXPECT_EQ(r.width, 20.0f);
    EXPECT_EQ(r.height, 20.0f);
    EXPECT_TRUE(r.rounded);
    EXPECT_EQ(r.extra.at("updated"), fixed_clock());
    EXPECT_EQ(view.selection, std::vector<std::string>{r.id});
    EXPECT_EQ(view.tool, DrawingTool::Select);
    EXPECT_EQ(view.edits, 1u);
    EXPECT_EQ(view.undo.size(), 1u);

    // Too small to keep: no element, no undo step, no change.
    view.tool = DrawingTool::Ellipse;
    drag(view, {100, 100}, {101, 101});
    EXPECT_EQ(view.drawing.elements.size(), 1u);
    EXPECT_EQ(view.undo.size(), 1u);
    EXPECT_EQ(view.edits, 1u);
    view.tool = DrawingTool::Line;
    drag(view, {0, 0}, {1, 0});
    EXPECT_EQ(view.drawing.elements.size(), 1u);

    view.tool = DrawingTool::Arrow;
    drag(view, {0, 0}, {30, -40});
    const DrawingElement& a = view.drawing.elements.back();
    EXPECT_EQ(a.kind, ElementKind::arrow);
    EXPECT_EQ(a.points, (std::vector<DrawingPoint>{{0, 0}, {30, -40}}));
    EXPECT_EQ(a.endArrowhead, "arrow");
    EXPECT_EQ(a.height, 40.0f);
}

TEST(DrawingGestures, FreehandKeepsItsToolAndSpacing) {
    DrawingView view = blank_view();
    view.tool = DrawingTool::Draw;
    DragInput in;
    in.world = {5, 5};
    drag_started(view, in);
    for (DrawingPoint p : {DrawingPoint{5.5f, 5}, {6, 5}, {7, 5}, {9, 5}, {9, 9}}) drag_moved(view, p, p, false);
    drag_stopped(view, DrawingPoint{9, 9});
    ASSERT_EQ(view.drawing.elements.size(), 1u);
    // 0.5 and 1.0 from the last point are too close; 2.0 and 4.0 away are kept.
    EXPECT_EQ(view.drawing.elements[0].points, (std::vector<DrawingPoint>{{0, 0}, {2, 0}, {4, 0}, {4, 4}}));
    EXPECT_EQ(view.drawing.elements[0].width, 4.0f);
    EXPECT_EQ(view.tool, DrawingTool::Draw);
    // A stroke of one point stays.
    drag(view, {50, 50}, {50.5f, 50});
    EXPECT_EQ(view.drawing.elements.size(), 2u);
}

TEST(DrawingGestures, MovesResizesAndBoxes) {
    DrawingView view = blank_view();
    view.drawing.elements = {box("r", 0, 0, 100, 40), box("t", 40, 15, 20, 10)};
    view.drawing.elements[1].kind = ElementKind::text;
    view.drawing.elements[1].containerId = "r";
    view.tool = DrawingTool::Select;
    // A move that ends where it started leaves nothing behind.
    DragInput in;
    in.world = {50, 5};
    drag_started(view, in);
    drag_moved(view, {70, 25}, {}, false);
    drag_moved(view, {50, 5}, {}, false);
    EXPECT_FALSE(drag_stopped(view, DrawingPoint{50, 5}));
    EXPECT_TRUE(view.undo.empty());
    EXPECT_EQ(view.edits, 0u);
    // Clicking the bound text picked the container; moving it carries the text along.
    EXPECT_EQ(view.selection, std::vector<std::string>{"r"});
    drag(view, {50, 5}, {60, 15});
    EXPECT_EQ(view.drawing.elements[0].x, 10.0f);
    EXPECT_EQ(view.drawing.elements[1].x, 50.0f);
    EXPECT_EQ(view.undo.size(), 1u);
    // A resize from the bottom-right handle always counts.
    drag(view, {110 + 4, 50 + 4}, {110 + 4, 50 + 4});
    EXPECT_EQ(view.undo.size(), 2u);
    EXPECT_EQ(view.edits, 2u);
    drag(view, {114, 54}, {210, 90});
    EXPECT_EQ(view.drawing.elements[0].width, 200.0f);
    EXPECT_EQ(view.drawing.elements[0].height, 80.0f);

    view.selection.clear();
    drag(view, {-50, -50}, {500, 500});
    EXPECT_EQ(view.selection, std::vector<std::string>{"r"});  // bound texts are not boxed
    view.drawing.elements[0].locked = true;
    EXPECT_FALSE(hit_test_elements(view.drawing.elements, {110, 50}, 1));
}

TEST(DrawingGestures, EraseDeleteAndDuplicateKeepBoundTextWithItsShape) {
    DrawingView view = blank_view();
    view.drawing.elements = {box("r", 0, 0, 100, 40), box("t", 40, 15, 20, 10), box("far", 500, 500, 5, 5)};
    view.drawing.elements[1].kind = ElementKind::text;
    view.drawing.elements[1].containerId = "r";
    view.drawing.elements[0].extra["boundElements"] = JsonValue::parse(R"([{"id":"t","type":"text"}])");

    view.selection = {"r"};
    EXPECT_TRUE(duplicate_selection(view));
    ASSERT_EQ(view.drawing.elements.size(), 5u);
    const DrawingElement& copy = view.drawing.elements[3];
    const DrawingElement& label = view.drawing.elements[4];
    EXPECT_EQ(copy.x, 10.0f);
    EXPECT_EQ(label.containerId, copy.id);
    EXPECT_EQ(copy.extra.at("boundElements")[0]["id"], label.id);
    EXPECT_EQ(view.selection, std::vector<std::string>{copy.id});

    view.tool = DrawingTool::Eraser;
    EXPECT_FALSE(canvas_clicked(view, {300, 300}, false, kMeasure));  // nothing under the pointer
    EXPECT_EQ(view.undo.size(), 1u);
    EXPECT_TRUE(canvas_clicked(view, {0, 0}, false, kMeasure));  // the original, not its copy
    EXPECT_TRUE(view.drawing.elements[0].isDeleted);
    EXPECT_TRUE(view.drawing.elements[1].isDeleted);  // the text went with its container
    EXPECT_FALSE(view.drawing.elements[3].isDeleted);

    view.selection = {copy.id};
    EXPECT_TRUE(delete_selection(view));
    EXPECT_TRUE(view.drawing.elements[3].isDeleted);
    EXPECT_TRUE(view.drawing.elements[4].isDeleted);
    EXPECT_EQ(view.drawing.elements.size(), 5u);  // deleted elements stay in the file
}

TEST(DrawingGestures, TextEdits) {
    DrawingView view = blank_view();
    view.tool = DrawingTool::Text;
    // A click and Escape without typing: no element, no undo step, no change.
    canvas_clicked(view, {10, 10}, false, kMeasure);
    ASSERT_TRUE(view.editing);
    EXPECT_FALSE(finish_text_edit(view, kMeasure));
    EXPECT_TRUE(view.drawing.elements.empty());
    EXPECT_TRUE(view.undo.empty());
    EXPECT_EQ(view.edits, 0u);

    canvas_clicked(view, {10, 10}, false, kMeasure);
    view.editing->second = "one\ntwo\nthree";
    EXPECT_TRUE(finish_text_edit(view, kMeasure));
    ASSERT_EQ(view.drawing.elements.size(), 1u);
    EXPECT_GE(view.drawing.elements[0].height, 75.0f);
    EXPECT_EQ(view.tool, DrawingTool::Select);
    EXPECT_EQ(view.undo.size(), 1u);

    // Double-clicking a shape edits its bound text; finishing selects the shape.
    view.drawing.elements.push_back(box("r", 200, 200, 100, 40));
    DrawingElement bound = box("b", 240, 215, 20, 10);
    bound.kind = ElementKind::text;
    bound.containerId = "r";
    bound.text = "old";
    view.drawing.elements.push_back(bound);
    canvas_double_clicked(view, {205, 205}, kMeasure);
    ASSERT_TRUE(view.editing);
    EXPECT_EQ(view.editing->first, "b");
    view.editing->second = "new";
    EXPECT_TRUE(finish_text_edit(view, kMeasure));
    EXPECT_EQ(view.selection, std::vector<std::string>{"r"});
    EXPECT_EQ(view.drawing.elements[2].text, "new");
}

TEST(DrawingGestures, UndoKeepsItsBoundsAndSkipsBrokenSnapshots) {
    DrawingView view = blank_view();
    view.drawing.elements = {box("r", 0, 0, 10, 10)};
    for (int i = 0; i < 201; ++i) {
        drawing_undo_point(view);
        view.drawing.elements[0].x = static_cast<float>(i + 1);
    }
    EXPECT_EQ(view.undo.size(), kDrawingUndoSteps);
    view.redo = {"x"};
    drawing_undo_point(view);
    EXPECT_TRUE(view.redo.empty());

    // Snapshots past 64 MiB go, oldest first; the newest stays however large.
    DrawingView big = blank_view();
    DrawingElement heavy = box("h", 0, 0, 1, 1);
    heavy.extra["blob"] = std::string(20u << 20, 'x');
    big.drawing.elements = {heavy};
    for (int i = 0; i < 5; ++i) drawing_undo_point(big);
    EXPECT_EQ(big.undo.size(), 3u);

    DrawingView broken = blank_view();
    broken.drawing.elements = {box("kept", 0, 0, 1, 1)};
    broken.undo = {"not a drawing"};
    EXPECT_FALSE(drawing_undo(broken));
    EXPECT_TRUE(broken.undo.empty());
    EXPECT_EQ(broken.drawing.elements[0].id, "kept");

    drawing_undo_point(broken);
    broken.drawing.elements.clear();
    EXPECT_TRUE(drawing_undo(broken));
    EXPECT_EQ(broken.drawing.elements.size(), 1u);
    EXPECT_TRUE(drawing_redo(broken));
    EXPECT_TRUE(broken.drawing.elements.empty());
}

TEST(DrawingGestures, ReloadKeepsTheTypedTextAndIsOneUndoStep) {
    DrawingView view = blank_view();
    view.tool = DrawingTool::Text;
    canvas_clicked(view, {10, 10}, false, kMeasure);
    view.editing->second = "typing";
    const std::size_t steps = view.undo.size();
    Drawing other;
    other.elements = {box("theirs", 0, 0, 5, 5)};
    reload_drawing(view, other);
    ASSERT_EQ(view.drawing.elements.size(), 2u);
    EXPECT_EQ(view.drawing.elements[0].id, "theirs");
    EXPECT_EQ(view.drawing.elements[1].id, view.editing->first);
    EXPECT_EQ(view.undo.size(), steps + 1);
    EXPECT_EQ(view.edits, 0u);
}

TEST(DrawingGestures, ReloadKeepsTheSelectedElementsThatAreStillThere) {
    DrawingView view = blank_view();
    view.drawing.elements = {box("a", 0, 0, 5, 5), box("b", 10, 0, 5, 5), box("c", 20, 0, 5, 5)};
    view.selection = {"c", "b", "a"};
    Drawing other;
    other.elements = {box("a", 0, 0, 5, 5), box("c", 20, 0, 5, 5), box("b", 10, 0, 5, 5)};
    other.elements[2].isDeleted = true;  // b was deleted, and a deleted element can't stay picked
    reload_drawing(view, other);
    EXPECT_EQ(view.selection, (std::vector<std::string>{"c", "a"}));
}

TEST(DrawingGestures, ReadOnlyViewsRefuseEveryChange) {
    DrawingView view = blank_view();
    view.drawing.elements = {box("r", 0, 0, 100, 40)};
    view.read_only = true;
    const std::string before = write_drawing(view.drawing);
    view.selection = {"r"};
    EXPECT_FALSE(delete_selection(view));
    EXPECT_FALSE(duplicate_selection(view));
    view.tool = DrawingTool::Rectangle;
    drag(view, {200, 200}, {300, 300});
    view.tool = DrawingTool::Select;
    drag(view, {50, 20}, {80, 60});
    view.tool = DrawingTool::Eraser;
    canvas_clicked(view, {50, 20}, false, kMeasure);
    DrawingStyle style;
    style.strokeColor = "#e03131";
    EXPECT_FALSE(apply_style(view, style));
    EXPECT_EQ(write_drawing(view.drawing), before);
    EXPECT_EQ(view.edits, 0u);
    EXPECT_TRUE(view.undo.empty());
}

TEST(DrawingGestures, StyleChangesApplyToTheSelectionInOneStep) {
    DrawingView view = blank_view();
    DrawingElement oval = box("e", 0, 0, 50, 50);
    oval.kind = ElementKind::ellipse;
    oval.opacity = 35;
    oval.strokeWidth = 3;
    view.drawing.elements = {oval};
    view.selection = {"e"};
    DrawingStyle s = view.style;
    s.strokeColor = oval.strokeColor;
    s.fillStyle = "cross-hatch";
    s.opacity = 35;
    s.strokeWidth = 3;
    EXPECT_TRUE(apply_style(view, s));
    EXPECT_EQ(view.drawing.elements[0].fillStyle, "cross-hatch");
    EXPECT_EQ(view.drawing.elements[0].opacity, 35.0f);
    EXPECT_EQ(view.style.strokeWidth, 3.0f);
    EXPECT_EQ(view.undo.size(), 1u);
    view.selection.clear();
    s.strokeColor = "#2f9e44";
    EXPECT_FALSE(apply_style(view, s));  // only the style for new elements
    EXPECT_EQ(view.style.strokeColor, "#2f9e44");
    EXPECT_EQ(view.undo.size(), 1u);
}

}  // namespace
}  // namespace tavrik
