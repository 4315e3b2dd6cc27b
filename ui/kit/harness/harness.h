#pragma once
// Runs GUI frames without a window: an ImGui context with a CPU-built font atlas and no
// renderer. Tests queue input events, run frames with their widget code, and inspect what the
// widgets returned, the draw lists, painted texts, the platform output and the accessibility
// tree. The clock only moves when the test moves it.

#include <functional>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include <imgui.h>

#include "ui/kit/fonts/font_registry.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/gui/imgui_input.h"
#include "ui/kit/paint/layers.h"

namespace tavrik {

struct HarnessOptions {
    ImVec2 screen_size{800, 600};
    float pixels_per_point = 1.0f;
    bool accessibility = true;
    // Zero padding puts the first widget at (0, 0).
    ImVec2 window_padding{0, 0};
    // A frame's keys all reach that frame unless set: as the window spreads them, one press of a
    // key per pass.
    bool one_press_per_pass = false;
};

class Harness {
public:
    explicit Harness(HarnessOptions options = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    GuiContext& gui() { return gui_; }
    FontRegistry& fonts() { return fonts_; }

    // Input for the next frame.
    void push(InputEvent event) { queued_.push_back(std::move(event)); }
    // Press now; the release, modifiers let go too, arrives with the following frame.
    void key(Key key, Modifiers mods = {});
    void type(std::string text) { push(InputEvent::typed(std::move(text))); }
    // As the window reports keys typed faster than the frames come, all for the next frame:
    // each character's key press (letters, digits, the space; Shift around a capital), its text
    // and the key's release.
    void type_keys(std::string_view text);
    // A key pressed and let go of for the next frame, its modifier keys pressed before it and let
    // go of after it.
    void tap(Key key, Modifiers mods = {});
    void paste(std::string text) { push(InputEvent::paste(std::move(text))); }
    void pointer_move(ImVec2 pos) { push(InputEvent::pointer_moved({pos.x, pos.y})); }
    void pointer_press(ImVec2 pos, PointerButton button = PointerButton::Primary);
    void pointer_release(ImVec2 pos, PointerButton button = PointerButton::Primary);

    // The clock seen by the next frame.
    void set_time(double seconds) { time_ = seconds; }
    void advance(double seconds) { time_ += seconds; }
    double time() const { return time_; }
    // Whether the window counts as shown and focused from the next frame on.
    void set_window_focused(bool focused) { window_focused_ = focused; }

    // One frame: `body` runs inside a full-screen window at (0, 0).
    PlatformOutput frame(const std::function<void()>& body);
    // Moves there, presses in the next frame and releases in the one after; returns the last
    // frame's output.
    PlatformOutput click(ImVec2 pos, const std::function<void()>& body);

    // What ImGui's own text editor reads when it pastes.
    std::string clipboard;
    const FrameDrawData& draw_data() const { return draw_data_; }
    const std::vector<PaintedText>& painted_text() const { return painted_; }
    // Where the last frame painted a galley with exactly this text, if it did.
    std::optional<ImRect> painted_rect(std::string_view text) const;
    const PlatformOutput& last_output() const { return output_; }
    // Number of vertices of the last frame in all layers.
    int vertex_count() const { return draw_data_.data.TotalVtxCount; }

private:
    HarnessOptions options_;
    FontRegistry fonts_;
    GuiContext gui_;
    ImGuiContext* context_ = nullptr;
    ImGuiContext* previous_ = nullptr;
    ImGuiInputFeeder feeder_;
    InputEvents queued_;
    InputEvents release_next_;
    double time_ = 0.0;
    bool window_focused_ = true;
    FrameDrawData draw_data_;
    std::vector<PaintedText> painted_;
    PlatformOutput output_;
};

}  // namespace tavrik
