#include "editor/drawing/drawing_ui.h"

#include <gtest/gtest.h>

#include "core/excalidraw/drawing_shapes.h"
#include "core/excalidraw/element_edits.h"
#include "editor/drawing/drawing_paint.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {
namespace {

class DrawingUiTest : public ::testing::Test {
protected:
    DrawingUiTest() : kit{theme, face} { h.gui().log_painted_text = true; }

    DrawingResponse frame() {
        DrawingResponse r;
        h.frame([&] { r = drawing_ui(view, canvas, kit, extras); });
        return r;
    }
    void click(ImVec2 at) {
        h.pointer_move(at);
        frame();
        h.pointer_press(at);
        frame();
        h.pointer_release(at);
        frame();
        frame();
    }
    void drag(ImVec2 from, ImVec2 to) {
        h.pointer_move(from);
        frame();
        h.pointer_press(from);
        frame();
        h.pointer_move(from + ImVec2(6, 6));
        frame();
        h.pointer_move(to);
        frame();
        h.pointer_release(to);
        frame();
        frame();
    }

    Harness h{HarnessOptions{.screen_size = {1200, 800}}};
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    KitContext kit;
    ImRect canvas{20, 20, 1180, 780};  // 1160 x 760
    DrawingView view = new_drawing_view(Drawing{}, make_id("drawing-ui-test"));
    DrawingToolbarExtras extras;
};

TEST_F(DrawingUiTest, CameraToolbarAndHint) {
    frame();
    EXPECT_EQ(view.zoom, 1.0f);
    EXPECT_EQ(view.pan, (DrawingPoint{580, 380}));  // world (0, 0) at the canvas centre
    EXPECT_TRUE(h.painted_rect("Pick a tool above and draw, or press R for a rectangle, P to draw by hand, T for text"));

    DrawingView fitted = new_drawing_view(Drawing{}, make_id("fitted"));
    DrawingElement e;
    e.width = e.height = 100;
    fitted.drawing.elements = {e};
    place_drawing_camera(fitted, canvas);
    EXPECT_EQ(fitted.zoom, 1.0f);  // min(1000 / 100, 600 / 100) held at 1

    EXPECT_EQ(drawing_toolbar_width(extras), 352.0f);
    extras.buttons.push_back({"plugin", "key", "Label", Icon{}});
    EXPECT_EQ(drawing_toolbar_width(extras), 395.0f);
    extras.stamps.push_back({"Box", "Shapes", {e}});
    EXPECT_EQ(drawing_toolbar_width(extras), 429.0f);

    for (float f : {100.0f, 0.0001f}) {
        zoom_drawing_about(fitted, canvas, {300, 300}, f);
        EXPECT_TRUE(fitted.zoom == 8.0f || fitted.zoom == 0.1f);
    }
}

TEST_F(DrawingUiTest, KeysPickToolsAndTheCanvasDraws) {
    click({900, 600});  // gives the canvas the keyboard
    h.key(Key::R);
    frame();
    EXPECT_EQ(view.tool, DrawingTool::Rectangle);
    h.key(Key::Num9);
    frame();
    EXPECT_EQ(view.tool, DrawingTool::Rectangle);
    drag({700, 300}, {900, 450});
    ASSERT_EQ(view.drawing.elements.size(), 1u);
    EXPECT_EQ(view.drawing.elements[0].width, 200.0f);
    EXPECT_EQ(view.tool, DrawingTool::Select);
    EXPECT_EQ(view.edits, 1u);
    EXPECT_FALSE(view.cache.empty());

    // Selection and panning keep the cache; moving the element rebuilds it once the move is
    // counted, as every change is. Until then the frames don't walk the elements for the key.
    const std::uint64_t key = view.cache_key;
    view.selection.clear();
    view.pan.x += 30;
    frame();
    EXPECT_EQ(view.cache_key, key);
    view.drawing.elements[0].x += 5;
    frame();
    EXPECT_EQ(view.cache_key, key);
    ++view.edits;
    frame();
    EXPECT_NE(view.cache_key, key);

    // A drag with Space held pans instead of drawing.
    const DrawingPoint pan = view.pan;
    h.push(InputEvent::key_event(Key::Space, true));
    frame();
    view.tool = DrawingTool::Rectangle;
    drag({700, 500}, {760, 540});
    h.push(InputEvent::key_event(Key::Space, false));
    frame();
    EXPECT_EQ(view.drawing.elements.size(), 1u);
    EXPECT_GT(view.pan.x, pan.x + 50);  // from where the drag began to move
    view.tool = DrawingTool::Select;

    h.key(Key::Z, Modifiers::ctrl_only());
    frame();
    EXPECT_TRUE(view.drawing.elements.empty());
    h.key(Key::Y, Modifiers::ctrl_only());
    frame();
    EXPECT_EQ(view.drawing.elements.size(), 1u);
}

TEST_F(DrawingUiTest, EscapeAfterATextClickLeavesNothing) {
    view.tool = DrawingTool::Text;
    click({800, 400});
    ASSERT_TRUE(view.editing);
    h.key(Key::Escape);
    frame();
    frame();
    EXPECT_FALSE(view.editing);
    EXPECT_TRUE(view.drawing.elements.empty());
    EXPECT_TRUE(view.undo.empty());
    EXPECT_EQ(view.edits, 0u);
}

TEST_F(DrawingUiTest, EscapeEndsATypedTextAndKeepsItSelected) {
    view.tool = DrawingTool::Text;
    click({800, 400});
    ASSERT_TRUE(view.editing);
    frame();
    frame();  // the field takes the keyboard
    h.type("Hi");
    frame();
    ASSERT_TRUE(view.editing);
    EXPECT_EQ(view.editing->second, "Hi");
    h.key(Key::Escape);
    frame();
    frame();
    ASSERT_EQ(view.drawing.elements.size(), 1u);
    EXPECT_EQ(view.drawing.elements[0].text, "Hi");
    EXPECT_EQ(view.selection, std::vector<std::string>{view.drawing.elements[0].id});
    EXPECT_EQ(view.tool, DrawingTool::Select);
    EXPECT_EQ(view.edits, 1u);
}

TEST_F(DrawingUiTest, TheStylePanelRestylesTheSelection) {
    DrawingElement oval;
    oval.id = "e";
    oval.kind = ElementKind::ellipse;
    oval.width = oval.height = 60;
    oval.opacity = 35;
    view.drawing.elements = {oval};
    view.selection = {"e"};
    frame();
    const std::optional<ImRect> cross = h.painted_rect("Cross");
    ASSERT_TRUE(cross);
    click(cross->GetCenter());
    EXPECT_EQ(view.drawing.elements[0].fillStyle, "cross-hatch");
    EXPECT_EQ(view.drawing.elements[0].opacity, 35.0f);
    EXPECT_EQ(view.undo.size(), 1u);
}

TEST_F(DrawingUiTest, AStampLandsInViewSelectedAndUndoesInOneStep) {
    DrawingElement a;
    a.id = "a";
    a.x = 1000;
    a.width = a.height = 20;
    extras.stamps.push_back({"Box", "Shapes", {a}});
    frame();
    ASSERT_TRUE(view.visible);
    place_stamp(view, extras.stamps[0]);
    ASSERT_EQ(view.drawing.elements.size(), 1u);
    const ElementBox b = element_bounds(view.drawing.elements[0]);
    EXPECT_NEAR((b.min_x + b.max_x) / 2, (view.visible->min_x + view.visible->max_x) / 2, 0.01);
    EXPECT_NE(view.drawing.elements[0].id, "a");
    EXPECT_EQ(view.selection, std::vector<std::string>{view.drawing.elements[0].id});
    EXPECT_TRUE(drawing_undo(view));
    EXPECT_TRUE(view.drawing.elements.empty());
}

TEST_F(DrawingUiTest, ShapesOutsideTheCanvasCostNoVertices) {
    DrawingElement near_box, far_box;
    near_box.id = "near";
    near_box.width = near_box.height = 50;
    near_box.strokeStyle = "dashed";
    far_box = near_box;
    far_box.id = "far";
    far_box.x = 100000;
    std::vector<DrawingShape> near_shapes, far_shapes;
    element_shapes(near_box, near_shapes);
    element_shapes(far_box, far_shapes);
    const auto vertices = [&](const std::vector<DrawingShape>& shapes) {
        h.frame([&] {
            ImDrawList* dl = ImGui::GetWindowDrawList();
            dl->PushClipRect({0, 0}, {400, 400});
            for (const DrawingShape& s : shapes) paint_drawing_shape(kit, dl, s, false, {100, 100}, 1.0f);
            dl->PopClipRect();
        });
        return h.vertex_count();
    };
    const int none = vertices({});
    EXPECT_GT(vertices(near_shapes), none);
    EXPECT_EQ(vertices(far_shapes), none);
}

TEST_F(DrawingUiTest, AConcaveFillCoversOnlyItsOwnArea) {
    // An L of six corners, from a corner that can't see the whole of it: the notch between its
    // arms stays clear (a fan from the first corner would cover it).
    drawing_shape::Fill l{{{100, 0}, {100, 30}, {30, 30}, {30, 100}, {0, 100}, {0, 0}}, "#ff0000", 1.0f};
    h.frame([&] { paint_drawing_shape(kit, ImGui::GetWindowDrawList(), l, false, {100, 100}, 1.0f); });
    const ImDrawList* dl = h.draw_data().data.CmdLists[0];
    float covered = 0.0f;
    bool notch = false;
    for (int i = 0; i + 2 < dl->IdxBuffer.Size; i += 3) {
        const ImVec2 a = dl->VtxBuffer[dl->IdxBuffer[i]].pos, b = dl->VtxBuffer[dl->IdxBuffer[i + 1]].pos,
                     c = dl->VtxBuffer[dl->IdxBuffer[i + 2]].pos;
        covered += std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
        const ImVec2 m{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3};
        notch = notch || (m.x > 140 && m.y > 140);
    }
    // The L's area and the toolkit's anti-aliased fringes; a convex fill would add the notch's 4900.
    EXPECT_GE(covered, 100 * 30 + 30 * 70 - 1);
    EXPECT_LT(covered, 100 * 30 + 30 * 70 + 1000);
    EXPECT_FALSE(notch);
}

// A stroke that ends where it starts is painted as the closed outline of its corners, every
// corner joined alike (the first one too); an open stroke keeps both its ends.
TEST_F(DrawingUiTest, AStrokeBackAtItsStartIsPaintedClosed) {
    struct Case {
        std::vector<DrawingPoint> points;
        bool closed;
    };
    const Case cases[] = {
        {{{0, 0}, {60, 0}, {60, 40}, {0, 40}, {0, 0}}, true},
        {{{0, 0}, {60, 0}, {60, 40}, {0, 40}}, false},
        {{{0, 0}, {60, 0}, {0, 0}}, false},  // there and back: a line, not an outline
    };
    for (const Case& c : cases) {
        const drawing_shape::Stroke stroke{c.points, "#1e1e1e", std::nullopt, 1.0f, 1.0f};
        std::vector<ImVec2> pts;
        for (const DrawingPoint& p : c.points) pts.emplace_back(100 + p.x, 100 + p.y);
        if (c.closed) pts.pop_back();
        std::vector<ImDrawVert> painted, expected;
        h.frame([&] {
            ImDrawList* dl = ImGui::GetWindowDrawList();
            const int start = dl->VtxBuffer.Size;
            paint_drawing_shape(kit, dl, stroke, false, {100, 100}, 1.0f);
            painted.assign(dl->VtxBuffer.begin() + start, dl->VtxBuffer.end());
            const int middle = dl->VtxBuffer.Size;
            dl->AddPolyline(pts.data(), static_cast<int>(pts.size()), display_color("#1e1e1e", false).to_imgui(),
                            c.closed ? ImDrawFlags_Closed : ImDrawFlags_None, 1.0f);
            expected.assign(dl->VtxBuffer.begin() + middle, dl->VtxBuffer.end());
        });
        ASSERT_EQ(painted.size(), expected.size()) << c.points.size();
        for (std::size_t i = 0; i < painted.size(); ++i) {
            EXPECT_EQ(painted[i].pos.x, expected[i].pos.x) << i;
            EXPECT_EQ(painted[i].pos.y, expected[i].pos.y) << i;
        }
    }
}

TEST(DrawingPaint, DisplayColours) {
    EXPECT_EQ(display_color("transparent", false), Color32::transparent());
    EXPECT_EQ(display_color("#ffffff", true), Color32::rgb(0x12, 0x12, 0x12));
    EXPECT_EQ(display_color("#33669980", false), Color32::rgb(0x33, 0x66, 0x99));
    EXPECT_EQ(display_color("red", false), Color32::rgb(0xa0, 0xa0, 0xa0));
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

// The triangles painted through the kept meshes are those each shape paints anew, on the first
// frame, after a pan (the meshes moved) and after a zoom (made again); shapes too large to keep
// are painted anew.
TEST(DrawingMeshes, PaintWhatEachShapePaints) {
    Harness h{HarnessOptions{.screen_size = {1200, 800}}};
    const Theme theme = Theme::base_light();
    const FontFace face = default_ui_face();
    const KitContext kit{theme, face};
    Drawing drawing;
    const ElementKind kinds[] = {ElementKind::rectangle, ElementKind::ellipse, ElementKind::diamond, ElementKind::arrow,
                                 ElementKind::line};
    for (int i = 0; i < 60; ++i) {
        DrawingElement e = new_element(kinds[i % 5], static_cast<float>(i % 10) * 110, static_cast<float>(i / 10) * 90, 90, 60);
        // A new element's seed is random: fixed ones give each run the same hand-drawn strokes.
        e.seed = static_cast<std::uint32_t>(1000 + i);
        e.backgroundColor = i % 2 ? "#a5d8ff" : "transparent";
        e.fillStyle = i % 3 ? "hachure" : "solid";
        e.strokeStyle = i % 4 == 1 ? "dashed" : "solid";
        if (e.kind == ElementKind::arrow || e.kind == ElementKind::line) e.points = {{0, 0}, {90, 60}};
        drawing.elements.push_back(std::move(e));
    }
    DrawingElement far = new_element(ElementKind::line, 0, 0, 2e6f, 10);  // far too wide to keep
    far.points = {{-1e6f, 0}, {1e6f, 10}};
    drawing.elements.push_back(std::move(far));
    DrawingView view = new_drawing_view(std::move(drawing), 5);
    refresh_drawing_cache(view);

    struct Step {
        ImVec2 offset;
        float zoom;
    };
    const Step steps[] = {{{40, 30}, 1.0f}, {{-220.5f, 77.25f}, 1.0f}, {{10, 10}, 0.45f}, {{600, 400}, 2.5f}};
    for (const Step& step : steps) {
        view.zoom = step.zoom;
        h.frame([&] {
            ImDrawList anew(ImGui::GetDrawListSharedData()), kept(ImGui::GetDrawListSharedData());
            for (ImDrawList* dl : {&anew, &kept}) {
                dl->_ResetForNewFrame();
                dl->Flags |= ImDrawListFlags_AllowVtxOffset;
                dl->PushClipRect(ImVec2(0, 0), ImVec2(1200, 800));
                dl->PushTexture(ImGui::GetFont()->OwnerAtlas->TexRef);
            }
            for (const DrawingShape& shape : view.cache) paint_drawing_shape(kit, &anew, shape, false, step.offset, view.zoom);
            // The frame a zoom arrives at paints anew; the meshes are made at the next. The first
            // frame's zoom is at rest: its meshes are made at once, for the pan that may follow.
            paint_drawing_cache(kit, &kept, view, false, step.offset);
            ASSERT_EQ(view.meshes.made && view.meshes.zoom == step.zoom, step.zoom == steps[0].zoom);
            kept._ResetForNewFrame();
            kept.Flags |= ImDrawListFlags_AllowVtxOffset;
            kept.PushClipRect(ImVec2(0, 0), ImVec2(1200, 800));
            kept.PushTexture(ImGui::GetFont()->OwnerAtlas->TexRef);
            paint_drawing_cache(kit, &kept, view, false, step.offset);
            ASSERT_TRUE(view.meshes.made && view.meshes.zoom == step.zoom);
            ASSERT_EQ(kept.VtxBuffer.Size, anew.VtxBuffer.Size) << step.zoom;
            ASSERT_EQ(kept.IdxBuffer.Size, anew.IdxBuffer.Size) << step.zoom;
            ASSERT_GT(anew.VtxBuffer.Size, 500);
            for (int i = 0; i < anew.VtxBuffer.Size; ++i) {
                const ImDrawVert &a = anew.VtxBuffer[i], &b = kept.VtxBuffer[i];
                ASSERT_NEAR(a.pos.x, b.pos.x, 0.05f) << i;  // the same to a twentieth of a pixel
                ASSERT_NEAR(a.pos.y, b.pos.y, 0.05f) << i;
                ASSERT_EQ(a.col, b.col) << i;
                ASSERT_EQ(a.uv.x, b.uv.x) << i;
                ASSERT_EQ(a.uv.y, b.uv.y) << i;
            }
            for (int i = 0; i < anew.IdxBuffer.Size; ++i) ASSERT_EQ(kept.IdxBuffer[i], anew.IdxBuffer[i]) << i;
        });
        EXPECT_TRUE(view.meshes.pieces.back().live);
    }
}

TEST(DrawingCursor, EachToolShowsItsShape) {
    using T = DrawingTool;
    struct Case {
        T tool;
        bool panning, over_element;
        CursorIcon want;
    };
    const Case cases[] = {
        {T::Select, false, false, CursorIcon::Default}, {T::Select, false, true, CursorIcon::Move},
        {T::Hand, false, false, CursorIcon::Grab},      {T::Select, true, true, CursorIcon::Grabbing},
        {T::Hand, true, false, CursorIcon::Grabbing},   {T::Text, false, false, CursorIcon::Text},
        {T::Rectangle, false, false, CursorIcon::Crosshair}, {T::Diamond, false, false, CursorIcon::Crosshair},
        {T::Ellipse, false, false, CursorIcon::Crosshair},   {T::Arrow, false, false, CursorIcon::Crosshair},
        {T::Line, false, false, CursorIcon::Crosshair},      {T::Draw, false, false, CursorIcon::Crosshair},
        {T::Eraser, false, false, CursorIcon::Crosshair},
    };
    for (const Case& c : cases)
        EXPECT_EQ(drawing_cursor(c.tool, c.panning, c.over_element), c.want) << static_cast<int>(c.tool) << c.panning;
}

}  // namespace
}  // namespace tavrik
