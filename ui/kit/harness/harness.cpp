#include "ui/kit/harness/harness.h"

#include <cassert>
#include <optional>

#include "ui/kit/gui/root_window.h"

namespace tavrik {
namespace {

void rebuild_fonts(FontRegistry& fonts) {
    Result<void> built = fonts.rebuild();
    assert(built.ok() && "font atlas failed to build");
    (void)built;
    ImGui::GetIO().FontDefault = fonts.default_font();
}

// No renderer: textures are taken as made, updated and destroyed at once; a non-null id keeps
// draw commands comparable.
void settle_textures() {
    for (ImTextureData* tex : ImGui::GetPlatformIO().Textures) {
        if (tex->Status == ImTextureStatus_WantCreate) {
            tex->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(tex->UniqueID + 1)));
            tex->SetStatus(ImTextureStatus_OK);
        } else if (tex->Status == ImTextureStatus_WantUpdates) {
            tex->SetStatus(ImTextureStatus_OK);
        } else if (tex->Status == ImTextureStatus_WantDestroy && tex->UnusedFrames > 0) {
            tex->SetTexID(ImTextureID_Invalid);
            tex->SetStatus(ImTextureStatus_Destroyed);
        }
    }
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
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    // Sizes are in points; ImGui rasterises them at the framebuffer's scale.
    ImGui::GetStyle().FontSizeBase = 14.0f;
    gui_.attach_to_current_imgui();
    gui_.set_one_press_per_pass(options_.one_press_per_pass);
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
    // Draw lists kept in the memory belong to the context's shared data: they go first.
    gui_.memory().clear();
    ImGui::DestroyContext(context_);
    ImGui::SetCurrentContext(previous_ == context_ ? nullptr : previous_);
}

void Harness::key(Key key, Modifiers mods) {
    push(InputEvent::key_event(key, true, mods));
    // A chord lets go of its modifiers with its key, so later typing is not taken for shortcuts.
    release_next_.push_back(InputEvent::key_event(key, false));
}

void Harness::tap(Key key, Modifiers mods) {
    std::vector<Key> held;
    if (mods.ctrl) held.push_back(Key::ControlLeft);
    if (mods.alt) held.push_back(Key::AltLeft);
    if (mods.shift) held.push_back(Key::ShiftLeft);
    for (Key k : held) push(InputEvent::key_event(k, true, mods));
    push(InputEvent::key_event(key, true, mods));
    push(InputEvent::key_event(key, false, mods));
    for (Key k : held) push(InputEvent::key_event(k, false));
}

void Harness::type_keys(std::string_view text) {
    for (const char c : text) {
        std::optional<Key> key;
        const bool capital = c >= 'A' && c <= 'Z';
        if (c >= 'a' && c <= 'z') key = static_cast<Key>(static_cast<int>(Key::A) + (c - 'a'));
        if (capital) key = static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
        if (c >= '0' && c <= '9') key = static_cast<Key>(static_cast<int>(Key::Num0) + (c - '0'));
        if (c == ' ') key = Key::Space;
        Modifiers mods;
        mods.shift = capital;
        if (capital) push(InputEvent::key_event(Key::ShiftLeft, true, mods));
        if (key) push(InputEvent::key_event(*key, true, mods));
        type(std::string(1, c));
        if (key) push(InputEvent::key_event(*key, false, mods));
        if (capital) push(InputEvent::key_event(Key::ShiftLeft, false));
    }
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
    // Zoomed, the same pixels hold fewer, larger points.
    const float zoom = gui_.zoom_factor();
    const ImVec2 screen(options_.screen_size.x / zoom, options_.screen_size.y / zoom);
    input.screen_size = screen;
    input.pixels_per_point = options_.pixels_per_point * zoom;
    ImGui::GetIO().DisplayFramebufferScale = ImVec2(input.pixels_per_point, input.pixels_per_point);
    input.window_focused = window_focused_;
    gui_.begin_pass(input);
    feeder_.feed(ImGui::GetIO(), gui_.events(), gui_.delta_time(), screen);

    fonts_.begin_frame(true);
    ImGui::NewFrame();
    begin_root_window(screen, options_.window_padding);
    if (body) body();
    end_root_window();
    ImGui::Render();
    settle_textures();
    collect_draw_data(draw_data_);
    painted_ = gui_.painted_text();
    output_ = gui_.end_pass();
    if (output_.copied_text) clipboard = *output_.copied_text;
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
