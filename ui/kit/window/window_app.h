#pragma once
// The application side of the window: the window layer makes the window, calls the creation
// hook once, then per frame hands the application the frame's raw input (to adjust before the
// GUI context sees it) and the window's facts, runs its update, carries out the window
// requests it made, and when the window is to close (and the close was not cancelled in that
// frame) calls the exit hook once.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>

#include "shared/result.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/gui/input_event.h"

namespace tavrik {

struct WindowFacts {
    bool close_requested = false;
    bool focused = false;
    bool maximised = false;
    bool minimised = false;
    ImVec2 inner_size{0, 0};  // points
    std::optional<ImVec2> outer_position;  // screen pixels
    // Whether the outer rectangle meets a monitor; none when it cannot be told.
    std::optional<bool> on_monitor;
    // CPU seconds the previous frame's processing took.
    std::optional<double> previous_frame_cpu;
};

struct WindowRequest {
    // Screenshot: the pixels of the frame just drawn arrive in a later frame's RawInput.
    enum class Kind : std::uint8_t { CancelClose, Restore, Focus, Attention, OuterPosition, Close, Screenshot };
    Kind kind = Kind::Focus;
    ImVec2 position{0, 0};
    friend bool operator==(const WindowRequest&, const WindowRequest&) = default;
};

struct WindowFrame {
    WindowFacts facts;
    std::vector<WindowRequest> requests;

    void request(WindowRequest::Kind kind) { requests.push_back({kind, {0, 0}}); }
    void set_outer_position(ImVec2 at) { requests.push_back({WindowRequest::Kind::OuterPosition, at}); }
    bool requested(WindowRequest::Kind kind) const;
};

struct Screenshot;

// The frame's input before the GUI context sees it. The hook may set `time` to replace the
// clock for the frame (a fixed clock for recording).
struct RawInput {
    InputEvents events;
    std::optional<int> max_texture_side;
    std::vector<std::shared_ptr<const Screenshot>> screenshots;
    std::optional<double> time;
};

class WindowApp {
public:
    virtual ~WindowApp() = default;
    virtual void update(GuiContext& gui, WindowFrame& frame) = 0;
    virtual void on_exit() = 0;
    // Straight RGBA, 0..1.
    virtual std::array<float, 4> clear_color() const = 0;
    virtual void raw_input_hook(GuiContext& gui, RawInput& input) = 0;
};

class WindowChrome;

struct CreationContext {
    GuiContext& gui;
    std::string renderer;  // GL_RENDERER
    // The chrome of a window without a system frame, owned by the window layer; else none.
    WindowChrome* chrome = nullptr;
};

}  // namespace tavrik
