#pragma once
// Hands one frame's event list to ImGui's own input queue, so ImGui's text editor and hover
// logic see the same input as our widgets, in the frame they arrive (ImGui's trickling, which
// would hold back events our widgets have already acted on, is off). ImGui applies a frame's
// events in its own order (text before keys, at most one editing key), so the pass cut of
// `GuiContext::begin_pass` spreads them over passes in the order pressed instead. A press and
// release of one key or button arriving in one frame keep it down for that frame and release it
// in the next.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>

#include "ui/kit/gui/input_event.h"

namespace tavrik {

// ImGui's key for one of ours; none for keys ImGui has no name for.
std::optional<ImGuiKey> imgui_key(Key key);

class ImGuiInputFeeder {
public:
    // Sets the clipboard hooks of the current context and turns off its Ctrl+Tab window switcher.
    void install(ImGuiIO& io);
    void feed(ImGuiIO& io, const InputEvents& events, float delta_time, ImVec2 screen_size);

    // What ImGui's own text editor pastes on Ctrl+V.
    std::function<std::string()> clipboard_text;
    // Where ImGui's own text editor copies to.
    std::function<void(std::string)> set_clipboard_text;

    const char* clipboard_for_imgui();

private:
    std::optional<std::string> paste_text_;
    std::string clipboard_buffer_;
    Modifiers held_{};
    std::vector<ImGuiKey> release_keys_;
    std::vector<int> release_buttons_;
    bool restore_modifiers_ = false;  // after a clipboard chord, the keys held before it
};

}  // namespace tavrik
