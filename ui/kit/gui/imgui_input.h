#pragma once
// Hands one frame's event list to ImGui's own input state (ImGui 1.86 polls key and button
// states), so ImGui's text editor and hover logic see the same input as our widgets. A press
// and release arriving in one frame keep the key down for that frame and release it next.

#include <array>
#include <functional>
#include <optional>
#include <string>

#include <imgui.h>

#include "ui/kit/gui/input_event.h"

namespace tavrik {

class ImGuiInputFeeder {
public:
    // Sets io.KeyMap to our key numbering and the clipboard hooks.
    void install(ImGuiIO& io);
    void feed(ImGuiIO& io, const InputEvents& events, float delta_time, ImVec2 screen_size);

    // What ImGui's own text editor pastes on Ctrl+V.
    std::function<std::string()> clipboard_text;
    // Where ImGui's own text editor copies to.
    std::function<void(std::string)> set_clipboard_text;

    const char* clipboard_for_imgui();

private:
    std::optional<std::string> paste_text_;
    bool ctrl_release_next_ = false;
    std::array<bool, key_count> release_next_{};
    std::array<bool, 3> button_release_next_{};
    std::string clipboard_buffer_;
    ImVec2 mouse_{-FLT_MAX, -FLT_MAX};
};

}  // namespace tavrik
