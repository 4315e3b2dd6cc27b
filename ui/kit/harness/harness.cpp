#include "ui/kit/harness/harness.h"

#include <cassert>

#include "ui/kit/gui/root_window.h"

namespace tavrik {
namespace {

void rebuild_fonts(FontRegistry& fonts) {
    Result<void> built = fonts.rebuild();
    assert(built.ok() && "font atlas failed to build");
    (void)built;
    ImGuiIO& io = ImGui::GetIO();
    // No renderer: any non-null texture id keeps draw commands comparable.
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(1)));
    io.FontDefault = fonts.default_font();
}

}  // namespace

Harness::Harness(HarnessOptions options) : options_(options) {
    previous_ = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext(fonts_.atlas());
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplayFramebufferScale = ImVec2(options_.pixels_per_point, options_.pixels_per_point);
    // Fonts are rasterised in pixels; ImGui's own widgets measure in points.
    io.FontGlobalScale = 1.0f / options_.pixels_per_point;
    gui_.attach_to_current_imgui();
    gui_.fonts = &fonts_;
    gui_.set_accessibility(options_.accessibility);
    gui_.log_painted_text = true;
    feeder_.install(io);
    feeder_.clipboard_text = [this] { return clipboard; };
    feeder_.set_clipboard_text = [this](std::string text) { gui_.copy_text(std::move(text)); };
    fonts_.set_default_size(14.0f * options_.pixels_per_point);
    rebuild_fonts(fonts_);
}

Harness::~Harness() {
    ImGui::SetCurrentContext(context_);
    ImGui::DestroyContext(context_);
    ImGui::SetCurrentContext(previous_ == context_ ? nullptr : previous_);
}

void Harness::key(Key key, Modifiers mods) {
    push(InputEvent::key_event(key, true, mods));
    // A chord lets go of its modifiers with its key, so later typing is not taken for shortcuts.
    release_next_.push_back(InputEvent::key_event(key, false));
}

void Harness::pointer_press(ImVec2 pos, PointerButton button) {
    push(InputEvent::pointer_button({pos.x, pos.y}, button, true));
}

void Harness::pointer_release(ImVec2 pos, PointerButton button) {
    push(InputEvent::pointer_button({pos.x, pos.y}, button, false));
}

PlatformOutput Harness::frame(const std::function<void()>& body) {
    ImGui::SetCurrentContext(context_);
    if (fonts_.rebuild_due()) rebuild_fonts(fonts_);

    FrameInput input;
    input.events = std::move(queued_);
    queued_ = std::move(release_next_);
    release_next_.clear();
    input.time = time_;
    input.screen_size = options_.screen_size;
    input.pixels_per_point = options_.pixels_per_point;
    input.window_focused = window_focused_;
    gui_.begin_pass(input);
    feeder_.feed(ImGui::GetIO(), gui_.events(), gui_.delta_time(), options_.screen_size);

    ImGui::NewFrame();
    begin_root_window(options_.screen_size, options_.window_padding);
    if (body) body();
    end_root_window();
    ImGui::Render();
    collect_draw_data(draw_data_);
    painted_ = gui_.painted_text();
    output_ = gui_.end_pass();
    if (output_.copied_text) clipboard = *output_.copied_text;
    // Fonts the last two frames asked for are built before the next one, as the window does.
    fonts_.end_frame();
    if (fonts_.rebuild_due()) rebuild_fonts(fonts_);
    return output_;
}

std::optional<ImRect> Harness::painted_rect(std::string_view text) const {
    for (const PaintedText& p : painted_) {
        if (p.text == text) return p.rect;
    }
    return std::nullopt;
}

PlatformOutput Harness::click(ImVec2 pos, const std::function<void()>& body) {
    // ImGui decides which window is hovered from the previous frame.
    pointer_move(pos);
    frame(body);
    pointer_press(pos);
    frame(body);
    pointer_release(pos);
    return frame(body);
}

}  // namespace tavrik
