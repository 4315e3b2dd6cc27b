#include "ui/kit/gui/imgui_input.h"

#include <algorithm>

namespace tavrik {
namespace {

constexpr float points_per_wheel_step = 50.0f;

const char* get_clipboard(void* user) {
    auto* self = static_cast<ImGuiInputFeeder*>(user);
    return self->clipboard_for_imgui();
}

void set_clipboard(void* user, const char* text) {
    auto* self = static_cast<ImGuiInputFeeder*>(user);
    if (self->set_clipboard_text) self->set_clipboard_text(text ? text : "");
}

}  // namespace

const char* ImGuiInputFeeder::clipboard_for_imgui() {
    if (paste_text_) clipboard_buffer_ = *paste_text_;
    else clipboard_buffer_ = clipboard_text ? clipboard_text() : std::string();
    return clipboard_buffer_.c_str();
}

void ImGuiInputFeeder::install(ImGuiIO& io) {
    auto map = [&](ImGuiKey_ imkey, Key key) { io.KeyMap[imkey] = static_cast<int>(key); };
    map(ImGuiKey_Tab, Key::Tab);
    map(ImGuiKey_LeftArrow, Key::ArrowLeft);
    map(ImGuiKey_RightArrow, Key::ArrowRight);
    map(ImGuiKey_UpArrow, Key::ArrowUp);
    map(ImGuiKey_DownArrow, Key::ArrowDown);
    map(ImGuiKey_PageUp, Key::PageUp);
    map(ImGuiKey_PageDown, Key::PageDown);
    map(ImGuiKey_Home, Key::Home);
    map(ImGuiKey_End, Key::End);
    map(ImGuiKey_Insert, Key::Insert);
    map(ImGuiKey_Delete, Key::Delete);
    map(ImGuiKey_Backspace, Key::Backspace);
    map(ImGuiKey_Space, Key::Space);
    map(ImGuiKey_Enter, Key::Enter);
    map(ImGuiKey_Escape, Key::Escape);
    map(ImGuiKey_KeyPadEnter, Key::Enter);
    map(ImGuiKey_A, Key::A);
    map(ImGuiKey_C, Key::C);
    map(ImGuiKey_V, Key::V);
    map(ImGuiKey_X, Key::X);
    map(ImGuiKey_Y, Key::Y);
    map(ImGuiKey_Z, Key::Z);
    io.ClipboardUserData = this;
    io.GetClipboardTextFn = get_clipboard;
    io.SetClipboardTextFn = set_clipboard;
}

void ImGuiInputFeeder::feed(ImGuiIO& io, const InputEvents& events, float delta_time, ImVec2 screen_size) {
    io.DisplaySize = screen_size;
    io.DeltaTime = std::max(delta_time, 1e-4f);
    for (int k = 0; k < key_count; ++k) {
        if (release_next_[k]) io.KeysDown[k] = false;
    }
    release_next_.fill(false);
    if (ctrl_release_next_) io.KeyCtrl = false;
    ctrl_release_next_ = false;
    paste_text_.reset();
    for (int b = 0; b < 3; ++b) {
        if (button_release_next_[b]) io.MouseDown[b] = false;
    }
    button_release_next_.fill(false);
    io.MouseWheel = 0.0f;
    io.MouseWheelH = 0.0f;

    std::array<bool, key_count> pressed_now{};
    std::array<bool, 3> button_now{};
    for (const InputEvent& e : events) {
        switch (e.kind) {
        case InputEvent::Kind::Key: {
            auto k = static_cast<int>(e.key);
            if (k < 0 || k >= key_count) break;
            if (e.pressed) {
                io.KeysDown[k] = true;
                pressed_now[k] = true;
            } else if (pressed_now[k]) {
                release_next_[k] = true;
            } else {
                io.KeysDown[k] = false;
            }
            io.KeyCtrl = e.modifiers.ctrl;
            io.KeyShift = e.modifiers.shift;
            io.KeyAlt = e.modifiers.alt;
            io.KeySuper = e.modifiers.mac_cmd;
            break;
        }
        case InputEvent::Kind::Copy:
        case InputEvent::Kind::Cut:
        case InputEvent::Kind::Paste: {
            // ImGui's text editor knows these only as Ctrl+C, Ctrl+X and Ctrl+V.
            Key k = e.kind == InputEvent::Kind::Copy ? Key::C : e.kind == InputEvent::Kind::Cut ? Key::X : Key::V;
            if (e.kind == InputEvent::Kind::Paste) paste_text_ = e.text;
            io.KeysDown[static_cast<int>(k)] = true;
            pressed_now[static_cast<int>(k)] = true;
            release_next_[static_cast<int>(k)] = true;
            io.KeyCtrl = true;
            ctrl_release_next_ = true;
            break;
        }
        case InputEvent::Kind::Text:
            io.AddInputCharactersUTF8(e.text.c_str());
            break;
        case InputEvent::Kind::Ime:
            if (e.ime == ImePhase::Commit) io.AddInputCharactersUTF8(e.text.c_str());
            break;
        case InputEvent::Kind::PointerMoved:
            mouse_ = ImVec2(e.pos.x, e.pos.y);
            break;
        case InputEvent::Kind::PointerButton: {
            mouse_ = ImVec2(e.pos.x, e.pos.y);
            auto b = static_cast<int>(e.button);
            if (e.pressed) {
                io.MouseDown[b] = true;
                button_now[b] = true;
            } else if (button_now[b]) {
                button_release_next_[b] = true;
            } else {
                io.MouseDown[b] = false;
            }
            io.KeyCtrl = e.modifiers.ctrl;
            io.KeyShift = e.modifiers.shift;
            io.KeyAlt = e.modifiers.alt;
            break;
        }
        case InputEvent::Kind::PointerGone:
            mouse_ = ImVec2(-FLT_MAX, -FLT_MAX);
            break;
        case InputEvent::Kind::Scroll:
            io.MouseWheel += e.delta.y / points_per_wheel_step;
            io.MouseWheelH += e.delta.x / points_per_wheel_step;
            break;
        case InputEvent::Kind::WindowFocus:
            if (!e.pressed) {
                std::fill(std::begin(io.KeysDown), std::end(io.KeysDown), false);
                std::fill(std::begin(io.MouseDown), std::end(io.MouseDown), false);
            }
            break;
        default:
            break;
        }
    }
    io.MousePos = mouse_;
}

}  // namespace tavrik
