#include "ui/kit/gui/imgui_input.h"

#include <algorithm>

#include <imgui_internal.h>

namespace tavrik {
namespace {

constexpr float points_per_wheel_step = 50.0f;

const char* get_clipboard(ImGuiContext*) {
    auto* self = static_cast<ImGuiInputFeeder*>(ImGui::GetPlatformIO().Platform_ClipboardUserData);
    return self ? self->clipboard_for_imgui() : "";
}

void set_clipboard(ImGuiContext*, const char* text) {
    auto* self = static_cast<ImGuiInputFeeder*>(ImGui::GetPlatformIO().Platform_ClipboardUserData);
    if (self && self->set_clipboard_text) self->set_clipboard_text(text ? text : "");
}

void feed_modifiers(ImGuiIO& io, const Modifiers& m) {
    io.AddKeyEvent(ImGuiMod_Ctrl, m.ctrl);
    io.AddKeyEvent(ImGuiMod_Shift, m.shift);
    io.AddKeyEvent(ImGuiMod_Alt, m.alt);
    io.AddKeyEvent(ImGuiMod_Super, m.mac_cmd);
}

}  // namespace

std::optional<ImGuiKey> imgui_key(Key key) {
    const int k = static_cast<int>(key);
    if (key >= Key::A && key <= Key::Z) return static_cast<ImGuiKey>(ImGuiKey_A + (k - static_cast<int>(Key::A)));
    if (key >= Key::Num0 && key <= Key::Num9) return static_cast<ImGuiKey>(ImGuiKey_0 + (k - static_cast<int>(Key::Num0)));
    if (key >= Key::F1 && key <= Key::F24) return static_cast<ImGuiKey>(ImGuiKey_F1 + (k - static_cast<int>(Key::F1)));
    switch (key) {
    case Key::ArrowDown: return ImGuiKey_DownArrow;
    case Key::ArrowLeft: return ImGuiKey_LeftArrow;
    case Key::ArrowRight: return ImGuiKey_RightArrow;
    case Key::ArrowUp: return ImGuiKey_UpArrow;
    case Key::Escape: return ImGuiKey_Escape;
    case Key::Tab: return ImGuiKey_Tab;
    case Key::Backspace: return ImGuiKey_Backspace;
    case Key::Enter: return ImGuiKey_Enter;
    case Key::Space: return ImGuiKey_Space;
    case Key::Insert: return ImGuiKey_Insert;
    case Key::Delete: return ImGuiKey_Delete;
    case Key::Home: return ImGuiKey_Home;
    case Key::End: return ImGuiKey_End;
    case Key::PageUp: return ImGuiKey_PageUp;
    case Key::PageDown: return ImGuiKey_PageDown;
    case Key::Comma: return ImGuiKey_Comma;
    case Key::Backslash: return ImGuiKey_Backslash;
    case Key::Slash: return ImGuiKey_Slash;
    case Key::OpenBracket: return ImGuiKey_LeftBracket;
    case Key::CloseBracket: return ImGuiKey_RightBracket;
    case Key::Backtick: return ImGuiKey_GraveAccent;
    case Key::Minus: return ImGuiKey_Minus;
    case Key::Period: return ImGuiKey_Period;
    case Key::Equals: return ImGuiKey_Equal;
    case Key::Semicolon: return ImGuiKey_Semicolon;
    case Key::Quote: return ImGuiKey_Apostrophe;
    case Key::BrowserBack: return ImGuiKey_AppBack;
    case Key::ShiftLeft: return ImGuiKey_LeftShift;
    case Key::ShiftRight: return ImGuiKey_RightShift;
    case Key::ControlLeft: return ImGuiKey_LeftCtrl;
    case Key::ControlRight: return ImGuiKey_RightCtrl;
    case Key::AltLeft: return ImGuiKey_LeftAlt;
    case Key::AltRight: return ImGuiKey_RightAlt;
    case Key::SuperLeft: return ImGuiKey_LeftSuper;
    case Key::SuperRight: return ImGuiKey_RightSuper;
    case Key::IntlBackslash: return ImGuiKey_Oem102;
    default: return std::nullopt;
    }
}

const char* ImGuiInputFeeder::clipboard_for_imgui() {
    if (paste_text_) clipboard_buffer_ = *paste_text_;
    else clipboard_buffer_ = clipboard_text ? clipboard_text() : std::string();
    return clipboard_buffer_.c_str();
}

namespace {

// ImGui takes a press for the next of a double click when its frame comes within its double-click
// time of the last press's frame, so on slow frames a quick double click is two single ones. The
// window system times the presses themselves: its count decides. ImGui compares the press's
// frame time (this one's, once NewFrame adds the delta) with the last press's, kept here.
void count_clicks_as_told(ImGuiIO& io, int button, std::uint8_t clicks) {
    if (button < 0 || button >= ImGuiMouseButton_COUNT) return;
    const double at = ImGui::GetTime() + static_cast<double>(io.DeltaTime);
    io.MouseClickedTime[button] = clicks >= 2 ? at : at - 2.0 * static_cast<double>(io.MouseDoubleClickTime) - 1.0;
}

}  // namespace

void ImGuiInputFeeder::install(ImGuiIO& io) {
    io.ConfigInputTrickleEventQueue = false;
    // Ctrl+Tab and Ctrl+Shift+Tab are the application's tab commands: ImGui's own window
    // switcher (its overlay and window list) stays off.
    ImGuiContext& g = *ImGui::GetCurrentContext();
    g.ConfigNavWindowingKeyNext = 0;
    g.ConfigNavWindowingKeyPrev = 0;
    ImGuiPlatformIO& platform = ImGui::GetPlatformIO();
    platform.Platform_ClipboardUserData = this;
    platform.Platform_GetClipboardTextFn = get_clipboard;
    platform.Platform_SetClipboardTextFn = set_clipboard;
}

void ImGuiInputFeeder::feed(ImGuiIO& io, const InputEvents& events, float delta_time, ImVec2 screen_size) {
    io.DisplaySize = screen_size;
    io.DeltaTime = std::max(delta_time, 1e-4f);
    paste_text_.reset();
    for (ImGuiKey k : release_keys_) io.AddKeyEvent(k, false);
    for (int b : release_buttons_) io.AddMouseButtonEvent(b, false);
    if (restore_modifiers_) feed_modifiers(io, held_);
    restore_modifiers_ = false;
    release_keys_.clear();
    release_buttons_.clear();
    std::vector<ImGuiKey> pressed_now;
    std::vector<int> buttons_now;
    const auto pressed_in_frame = [](const auto& list, auto v) { return std::find(list.begin(), list.end(), v) != list.end(); };
    for (const InputEvent& e : events) {
        switch (e.kind) {
        case InputEvent::Kind::Key: {
            held_ = e.modifiers;
            feed_modifiers(io, e.modifiers);
            const std::optional<ImGuiKey> k = imgui_key(e.key);
            if (!k) break;
            if (e.pressed) {
                io.AddKeyEvent(*k, true);
                pressed_now.push_back(*k);
            } else if (pressed_in_frame(pressed_now, *k)) {
                release_keys_.push_back(*k);
            } else {
                io.AddKeyEvent(*k, false);
            }
            break;
        }
        case InputEvent::Kind::Copy:
        case InputEvent::Kind::Cut:
        case InputEvent::Kind::Paste: {
            // ImGui's text editor knows these only as Ctrl+C, Ctrl+X and Ctrl+V.
            const ImGuiKey k = e.kind == InputEvent::Kind::Copy  ? ImGuiKey_C
                               : e.kind == InputEvent::Kind::Cut ? ImGuiKey_X
                                                                 : ImGuiKey_V;
            if (e.kind == InputEvent::Kind::Paste) paste_text_ = e.text;
            Modifiers ctrl;
            ctrl.ctrl = true;
            feed_modifiers(io, ctrl);
            io.AddKeyEvent(k, true);
            // The chord's key let go of in this frame too (Ctrl+V tapped fast) lets go next frame.
            pressed_now.push_back(k);
            release_keys_.push_back(k);
            restore_modifiers_ = true;
            break;
        }
        case InputEvent::Kind::Text:
            io.AddInputCharactersUTF8(e.text.c_str());
            break;
        case InputEvent::Kind::Ime:
            if (e.ime == ImePhase::Commit) io.AddInputCharactersUTF8(e.text.c_str());
            break;
        case InputEvent::Kind::PointerMoved:
            io.AddMousePosEvent(e.pos.x, e.pos.y);
            break;
        case InputEvent::Kind::PointerButton:
            held_ = e.modifiers;
            feed_modifiers(io, e.modifiers);
            io.AddMousePosEvent(e.pos.x, e.pos.y);
            if (e.pressed) {
                if (e.clicks > 0) count_clicks_as_told(io, static_cast<int>(e.button), e.clicks);
                io.AddMouseButtonEvent(static_cast<int>(e.button), true);
                buttons_now.push_back(static_cast<int>(e.button));
            } else if (pressed_in_frame(buttons_now, static_cast<int>(e.button))) {
                release_buttons_.push_back(static_cast<int>(e.button));
            } else {
                io.AddMouseButtonEvent(static_cast<int>(e.button), false);
            }
            break;
        case InputEvent::Kind::PointerGone:
            io.AddMousePosEvent(-FLT_MAX, -FLT_MAX);
            break;
        case InputEvent::Kind::Scroll:
            io.AddMouseWheelEvent(e.delta.x / points_per_wheel_step, e.delta.y / points_per_wheel_step);
            break;
        case InputEvent::Kind::WindowFocus:
            io.AddFocusEvent(e.pressed);
            break;
        default:
            break;
        }
    }
}

}  // namespace tavrik
