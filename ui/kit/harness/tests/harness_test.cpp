#include <gtest/gtest.h>

#include "ui/kit/gui/tests/shift_held.h"

#include <atomic>
#include <thread>

#include <imgui.h>
#include <imgui_stdlib.h>

#include "ui/kit/gui/region.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/text/galley_cache.h"
#include "ui/kit/text/galley_paint.h"

namespace tavrik {
namespace {

TEST(Harness, EventsArriveInOrderAndKeysReleaseNextFrame) {
    Harness h;
    h.key(Key::A, Modifiers::ctrl_only());
    h.type("x");
    h.paste("pasted");
    h.push(InputEvent::preedit("ka"));
    h.push(InputEvent::commit("か"));
    std::vector<InputEvent::Kind> kinds;
    h.frame([&] {
        for (const InputEvent& e : gui().events()) kinds.push_back(e.kind);
        EXPECT_TRUE(gui().events()[0].is_key_press(Key::A));
        EXPECT_TRUE(gui().modifiers().ctrl);
        EXPECT_TRUE(ImGui::IsKeyDown(ImGuiKey_A));
    });
    using K = InputEvent::Kind;
    EXPECT_EQ(kinds, (std::vector<K>{K::Key, K::Text, K::Paste, K::Ime, K::Ime}));
    h.frame([&] {
        ASSERT_EQ(gui().events().size(), 1u);
        EXPECT_FALSE(gui().events()[0].pressed);
        EXPECT_FALSE(gui().modifiers().ctrl);
    });
    // ImGui's queue hands it the pasting chord and the release over the next frames.
    h.frame([&] { EXPECT_TRUE(gui().events().empty()); });
    h.frame([&] {
        EXPECT_FALSE(ImGui::IsKeyDown(ImGuiKey_A));
        EXPECT_FALSE(ImGui::GetIO().KeyCtrl);
    });
}

TEST(Harness, PassCounterAndTypedMemory) {
    Harness h;
    std::uint64_t first = 0;
    h.frame([&] {
        first = gui().pass();
        Id id = make_id("thing");
        gui().memory().insert<int>(id, 7);
        gui().memory().insert<std::string>(id, "seven");
    });
    h.frame([&] {
        EXPECT_EQ(gui().pass(), first + 1);
        Id id = make_id("thing");
        ASSERT_NE(gui().memory().get<int>(id), nullptr);
        EXPECT_EQ(*gui().memory().get<int>(id), 7);
        EXPECT_EQ(*gui().memory().get<std::string>(id), "seven");
        EXPECT_EQ(gui().memory().get<float>(id), nullptr);
        EXPECT_TRUE(gui().memory().remove<int>(id));
        EXPECT_EQ(gui().memory().get<int>(id), nullptr);
        EXPECT_NE(gui().memory().get<std::string>(id), nullptr);
    });
    EXPECT_NE(id_with(make_id("a"), "open"), id_with(make_id("b"), "open"));
    EXPECT_NE(id_with(make_id("a"), std::uint64_t{1}), id_with(make_id("a"), std::uint64_t{2}));
}

TEST(Harness, BoolAnimationFollowsTheClock) {
    Harness h;
    const Id id = make_id("anim");
    float v = -1;
    h.set_time(10.0);
    h.frame([&] { v = gui().animate_bool(id, false, 0.2f); });
    EXPECT_EQ(v, 0.0f);
    EXPECT_FALSE(h.last_output().repaint_after.has_value());

    PlatformOutput out = h.frame([&] { v = gui().animate_bool(id, true, 0.2f); });
    EXPECT_EQ(v, 0.0f);
    ASSERT_TRUE(out.repaint_after.has_value());
    EXPECT_EQ(*out.repaint_after, 0.0);

    h.advance(0.05);
    h.frame([&] { v = gui().animate_bool(id, true, 0.2f); });
    EXPECT_NEAR(v, 0.25f, 1e-4f);

    // Turning back starts from where the animation stands.
    h.advance(0.05);
    h.frame([&] { v = gui().animate_bool(id, false, 0.2f); });
    EXPECT_NEAR(v, 0.5f, 1e-4f);
    h.advance(0.05);
    h.frame([&] { v = gui().animate_bool(id, false, 0.2f); });
    EXPECT_NEAR(v, 0.25f, 1e-4f);

    h.advance(1.0);
    out = h.frame([&] { v = gui().animate_bool(id, false, 0.2f); });
    EXPECT_EQ(v, 0.0f);
    EXPECT_FALSE(out.repaint_after.has_value());

    // Easing shapes the value, not the timing.
    h.frame([&] { gui().animate_bool(id, true, 1.0f, Easing::CubicInOut); });
    h.advance(0.25);
    h.frame([&] { v = gui().animate_bool(id, true, 1.0f, Easing::CubicInOut); });
    EXPECT_NEAR(v, ease(Easing::CubicInOut, 0.25f), 1e-4f);
    EXPECT_LT(v, 0.25f);
}

TEST(Harness, ValueAnimationRetargetsFromTheCurrentValue) {
    Harness h;
    const Id id = make_id("width");
    float v = 0;
    h.frame([&] { v = gui().animate_value(id, 6.0f, 0.1f); });
    EXPECT_EQ(v, 6.0f);
    h.frame([&] { v = gui().animate_value(id, 30.0f, 0.1f); });
    EXPECT_EQ(v, 6.0f);
    h.advance(0.05);
    h.frame([&] { v = gui().animate_value(id, 30.0f, 0.1f); });
    EXPECT_NEAR(v, 18.0f, 1e-3f);
    h.frame([&] { v = gui().animate_value(id, 0.0f, 0.1f); });
    EXPECT_NEAR(v, 18.0f, 1e-3f);
    h.advance(0.1);
    h.frame([&] { v = gui().animate_value(id, 0.0f, 0.1f); });
    EXPECT_EQ(v, 0.0f);
}

// A repaint asked during a pass goes out with its output and wakes nothing (else a caret's
// blink, asked every pass for half a second on, drew frames without pause); one asked between
// passes, as a worker does, wakes the loop.
TEST(Harness, RepaintRequestsFromOtherThreadsWakeTheLoop) {
    Harness h;
    std::atomic<int> woken{0};
    h.gui().set_wake_callback([&] { ++woken; });
    h.set_time(5.0);
    h.frame([&] {
        gui().request_repaint_after(2.0);
        gui().request_repaint_after(0.5);
    });
    EXPECT_EQ(h.last_output().repaint_after, 0.5);
    EXPECT_EQ(woken.load(), 0);
    std::thread worker([&] { h.gui().request_repaint_after(1.25); });
    worker.join();
    EXPECT_EQ(woken.load(), 1);
    PlatformOutput out = h.frame([] {});
    EXPECT_EQ(out.repaint_after, 1.25);
    out = h.frame([] {});
    EXPECT_FALSE(out.repaint_after.has_value());
}

TEST(Harness, FocusMovesWithTabAndRespectsLocks) {
    Harness h;
    const Id a = make_id("a"), b = make_id("b"), c = make_id("c");
    bool lock_b = false;
    bool show_c = true;
    auto body = [&] {
        for (Id id : {a, b, c}) {
            if (id == c && !show_c) continue;
            gui().register_focusable(id);
            if (id == b && lock_b) gui().lock_focus(b, FocusLock{.tab = true});
        }
    };
    h.frame(body);
    EXPECT_FALSE(gui_if_any() && h.gui().focused());
    h.key(Key::Tab);
    h.frame(body);
    EXPECT_TRUE(h.gui().has_focus(a));
    h.key(Key::Tab);
    h.frame(body);
    EXPECT_TRUE(h.gui().has_focus(b));
    h.key(Key::Tab, test_keys::shift_only());
    h.frame(body);
    EXPECT_TRUE(h.gui().has_focus(a));

    h.frame([&] { gui().request_focus(b); body(); });
    lock_b = true;
    h.frame(body);  // the lock holds from the frame it was set
    h.key(Key::Tab);
    h.frame(body);
    EXPECT_TRUE(h.gui().has_focus(b));

    lock_b = false;
    h.frame(body);
    h.key(Key::Escape);
    h.frame(body);
    EXPECT_FALSE(h.gui().focused().has_value());

    // Focus goes when its widget is no longer drawn.
    h.frame([&] { gui().request_focus(c); body(); });
    EXPECT_TRUE(h.gui().has_focus(c));
    show_c = false;
    h.frame(body);
    EXPECT_FALSE(h.gui().focused().has_value());
}

TEST(Harness, ImGuiTextEditorSeesTypedTextAndClipboard) {
    Harness h;
    std::string text;
    bool focus = true;
    auto body = [&] {
        if (focus) ImGui::SetKeyboardFocusHere();
        focus = false;
        ImGui::InputText("##field", &text);
    };
    h.frame(body);
    h.frame(body);
    h.type("héllo");
    h.frame(body);
    EXPECT_EQ(text, "héllo");

    // Ctrl+A, Ctrl+C reaches the platform output as copied text.
    h.key(Key::A, Modifiers::ctrl_only());
    h.frame(body);
    h.key(Key::C, Modifiers::ctrl_only());
    PlatformOutput out = h.frame(body);
    ASSERT_TRUE(out.copied_text.has_value());
    EXPECT_EQ(*out.copied_text, "héllo");
}

TEST(Harness, PaintedGalleysAreLoggedWithTheirRectangles) {
    Harness h;
    h.frame([&] {
        GalleyPtr g = layout_job(LayoutJob::simple("Hello", TextFormat{}, INFINITY));
        paint_galley(ImGui::GetWindowDrawList(), ImVec2(20, 30), g, Color32::rgb(200, 200, 200));
    });
    ASSERT_EQ(h.painted_text().size(), 1u);
    std::optional<ImRect> at = h.painted_rect("Hello");
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(at->Min.x, 20.0f);
    EXPECT_EQ(at->Min.y, 30.0f);
    EXPECT_GT(at->GetWidth(), 20.0f);
    EXPECT_FALSE(h.painted_rect("Hell").has_value());
    EXPECT_GT(h.vertex_count(), 5 * 4 - 1);
}

TEST(Harness, GalleysAreSharedWithinAPassAndKeptAcrossPasses) {
    Harness h;
    GalleyPtr a, b, c;
    LayoutJob job = LayoutJob::simple("Same", TextFormat{}, INFINITY);
    h.frame([&] {
        a = layout_job(job);
        b = layout_job(job);
    });
    EXPECT_EQ(a.get(), b.get());
    // A new size is drawn in the frame that first shows it.
    TextFormat big;
    big.size = 40.0f;
    h.frame([&] { c = layout_job(LayoutJob::simple("Big", big, INFINITY)); });
    ASSERT_FALSE(c->glyphs.empty());
    EXPECT_TRUE(c->glyphs[0].visible);
    EXPECT_NEAR(c->rect.GetHeight(), 40.0f, 1.0f);
    // Fonts changed: the next pass lays out again.
    ASSERT_TRUE(h.fonts().set_family("extra", h.fonts().family_faces(family_proportional).front(), {}).ok());
    h.frame([] {});
    h.frame([&] { b = layout_job(job); });
    EXPECT_NE(a.get(), b.get());
}

TEST(Harness, SecretNodesNeverCarryAValue) {
    Harness h;
    h.frame([&] {
        AccessTree& tree = gui().access_tree();
        ASSERT_TRUE(tree.active());
        AccessNode* field = tree.node(make_id("pw"), AccessRole::PasswordInput);
        field->set_value("hunter2");
        field->label = "Password";
        AccessNode* plain = tree.node(make_id("name"), AccessRole::TextInput);
        plain->set_value("Ada");
    });
    const AccessTree& tree = h.gui().access_tree();
    EXPECT_FALSE(tree.find(make_id("pw"))->value.has_value());
    EXPECT_EQ(tree.find(make_id("name"))->value, "Ada");
    EXPECT_EQ(tree.root()->children.size(), 2u);

    Harness off(HarnessOptions{.accessibility = false});
    off.frame([&] { EXPECT_EQ(gui().access_tree().node(make_id("x"), AccessRole::Button), nullptr); });
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

TEST(Regions, ChildRegionsClipAndRememberedAreas) {
    Harness h;
    ImVec2 content;
    ImVec4 clip;
    h.frame([&] {
        content = child_region(ImRect(100, 50, 200, 90), make_id("panel"), RegionOptions{}, [&] {
            ImVec2 at = ImGui::GetCursorScreenPos();
            EXPECT_EQ(at.x, 100.0f);
            EXPECT_EQ(at.y, 50.0f);
            clip = ImGui::GetWindowDrawList()->_ClipRectStack.back();
            ImGui::Dummy(ImVec2(300, 10));
        });
        remember_area_rect(make_id("palette"), ImRect(1, 2, 3, 4));
    });
    EXPECT_EQ(content.x, 300.0f);
    EXPECT_EQ(clip.x, 100.0f);
    EXPECT_EQ(clip.z, 200.0f);
    h.frame([&] {
        ASSERT_TRUE(area_rect(make_id("palette")).has_value());
        EXPECT_EQ(area_rect(make_id("palette"))->Max.y, 4.0f);
        EXPECT_FALSE(area_rect(make_id("other")).has_value());
    });
}

}  // namespace
}  // namespace tavrik
