#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <utility>
#include <variant>
#include <vector>

#include "core/excalidraw/element_edits.h"
#include "editor/drawing/drawing_gestures.h"
#include "editor/drawing/drawing_paint.h"
#include "editor/drawing/drawing_ui.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/paint/icon_texture.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {
namespace {

// Hands out screen copies and counts what was copied into them.
class ScreenCopies final : public TextureMaker {
public:
    int made = 0, copies = 0;
    std::vector<ImTextureID> released;
    ImTextureID make(std::string_view, const RgbaPixels&) override { return nullptr; }
    void release(ImTextureID texture) override { released.push_back(texture); }
    ImTextureID make_screen_copy(int width, int height) override {
        ++made;
        last_size = {width, height};
        return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(500 + made));
    }
    void copy_screen(ImTextureID, int, int, int width, int height) override {
        ++copies;
        EXPECT_EQ((std::pair{width, height}), last_size);
    }
    std::pair<int, int> last_size;
};

class DrawingLayerTest : public ::testing::Test {
protected:
    DrawingLayerTest() {
        set_texture_maker(maker);
        Drawing drawing;
        for (int i = 0; i < 400; ++i) {
            DrawingElement e = new_element(ElementKind::rectangle, static_cast<float>(i % 20) * 40 - 400,
                                           static_cast<float>(i / 20) * 30 - 300, 30, 20);
            e.seed = static_cast<std::uint32_t>(i + 1);
            e.roughness = 0;
            drawing.elements.push_back(std::move(e));
        }
        view = new_drawing_view(std::move(drawing), make_id("drawing-layer-test"));
    }
    ~DrawingLayerTest() override { set_texture_maker(nullptr); }

    // What a frame did with the layer.
    struct Seen {
        bool kept = false;  // the kept pixels were drawn
        int vertices = 0;
        int copies = 0;  // captures the frame's painting ran
        friend std::ostream& operator<<(std::ostream& os, const Seen& s) {
            return os << "kept " << s.kept << ", copies " << s.copies << ", vertices " << s.vertices;
        }
    };
    // Whether a frame drew the kept pixels and how often it kept them.
    static ::testing::AssertionResult did(const Seen& seen, bool kept, int copies) {
        if (seen.kept == kept && seen.copies == copies) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << seen;
    }
    // A frame, then its paint callbacks run as the renderer would.
    Seen frame() {
        h.frame([&] { drawing_ui(view, canvas, kit, extras); });
        Seen seen;
        seen.vertices = h.vertex_count();
        const int before = maker->copies;
        for (ImDrawList* list : h.draw_data().lists)
            for (const ImDrawCmd& cmd : list->CmdBuffer) {
                if (cmd.UserCallback) cmd.UserCallback(list, &cmd);
                else if (cmd.ElemCount > 0 && view.layer.texture() && cmd.TexRef.GetTexID() == view.layer.texture())
                    seen.kept = true;
            }
        seen.copies = maker->copies - before;
        return seen;
    }

    std::shared_ptr<ScreenCopies> maker = std::make_shared<ScreenCopies>();
    Harness h{HarnessOptions{.screen_size = {1200, 800}}};
    Theme theme = Theme::base_light();
    FontFace face = default_ui_face();
    KitContext kit{theme, face};
    ImRect canvas{20, 20, 1180, 780};
    DrawingView view = new_drawing_view(Drawing{}, 1);
    DrawingToolbarExtras extras;
};

TEST_F(DrawingLayerTest, APanMovesTheKeptShapesAndAChangePaintsThemAnew) {
    const Seen first = frame();
    EXPECT_TRUE(did(first, false, 1));  // painted whole and kept at once
    EXPECT_EQ(maker->last_size, (std::pair{1160, 760}));
    const int whole = first.vertices;
    ASSERT_GT(whole, 3000);

    // At rest the kept pixels stand for the shapes, and are not copied again.
    const Seen rest = frame();
    EXPECT_TRUE(did(rest, true, 0));
    EXPECT_LT(rest.vertices, whole / 4);

    // A pan by the wheel: the kept pixels moved, only the strip newly shown painted, kept again.
    h.pointer_move({600, 400});
    frame();
    h.push(InputEvent::scroll({0, -50}));
    const Seen pan = frame();
    EXPECT_TRUE(did(pan, true, 1));
    EXPECT_LT(pan.vertices, whole / 2);
    h.push(InputEvent::scroll({-50, 50}));
    const Seen diagonal = frame();
    EXPECT_TRUE(did(diagonal, true, 1));
    EXPECT_LT(diagonal.vertices, whole / 2);
    EXPECT_EQ(maker->made, 1);  // the same texture throughout

    // A pan past the whole canvas has nothing to keep.
    h.push(InputEvent::scroll({0, 2000}));
    EXPECT_TRUE(did(frame(), false, 1));
    h.push(InputEvent::scroll({0, -2000}));
    frame();

    // The drawing changed: painted anew and kept.
    view.drawing.elements[0].x += 7;
    ++view.edits;
    const Seen edited = frame();
    EXPECT_TRUE(did(edited, false, 1));
    EXPECT_GT(edited.vertices, whole / 2);
    EXPECT_TRUE(did(frame(), true, 0));

    // The zoom moving: painted anew each frame and not kept until it rests.
    view.zoom = 1.25f;
    EXPECT_TRUE(did(frame(), false, 0));
    EXPECT_TRUE(did(frame(), false, 1));
    EXPECT_TRUE(did(frame(), true, 0));

    // The theme turned dark: painted anew in its colours.
    theme = Theme::base_dark();
    EXPECT_TRUE(did(frame(), false, 1));
    EXPECT_TRUE(did(frame(), true, 0));
}

TEST_F(DrawingLayerTest, AGestureThatChangesShapesIsNotKeptUntilItEnds) {
    frame();
    ASSERT_TRUE(frame().kept);
    // Dragging a rectangle: its frames paint the shapes and copy nothing; kept once it ends.
    const DrawingElement& e = view.drawing.elements[210];  // amid the canvas
    const DrawingPoint at = to_screen(view, {e.x + e.width / 2, e.y}, {canvas.Min.x, canvas.Min.y});
    const ImVec2 on = {at.x, at.y};
    h.pointer_move(on);
    frame();
    h.pointer_press(on);
    frame();
    h.pointer_move(on + ImVec2(8, 8));
    const Seen moving = frame();
    h.pointer_move(on + ImVec2(30, 20));
    const Seen moved = frame();
    ASSERT_TRUE(view.gesture.has_value());
    ASSERT_TRUE(std::holds_alternative<drawing_gesture::Move>(*view.gesture));
    EXPECT_FALSE(moved.kept);
    EXPECT_EQ(moving.copies + moved.copies, 0);
    h.pointer_release(on + ImVec2(30, 20));
    const Seen released = frame();
    EXPECT_FALSE(view.gesture.has_value());
    EXPECT_EQ(released.copies, 1);
    EXPECT_TRUE(frame().kept);
}

TEST_F(DrawingLayerTest, WithoutScreenCopiesEveryFramePaintsTheShapes) {
    set_texture_maker(nullptr);
    const Seen first = frame(), second = frame();
    EXPECT_FALSE(first.kept || second.kept);
    EXPECT_EQ(first.copies + second.copies, 0);
    EXPECT_EQ(first.vertices, second.vertices);
    EXPECT_EQ(maker->made, 0);
}

}  // namespace
}  // namespace tavrik
