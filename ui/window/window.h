#pragma once
// The desktop window: GLFW 3.3 with OpenGL 3 through Dear ImGui's renderer. GLFW callbacks
// become our ordered event list (Ctrl+C/X/V and their Insert/Delete forms become Copy, Cut
// and Paste); each frame the list, the clock and the scale go to the GuiContext, and the
// platform output comes back as clipboard text, the pointer cursor, window commands and the
// time of the next wanted repaint.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shared/result.h"
#include "ui/fonts/font_registry.h"
#include "ui/gui/gui_context.h"

struct GLFWwindow;

namespace tavrik {

struct WindowOptions {
    std::string title = "tavrik";
    int width = 1280;
    int height = 800;
    bool visible = true;
    bool vsync = true;
};

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // top row first

    std::uint32_t pixel(int x, int y) const;
    Result<void> write_png(const std::string& path) const;
};

class Window {
public:
    static Result<std::unique_ptr<Window>> open(WindowOptions options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    GuiContext& gui() { return gui_; }
    FontRegistry& fonts() { return fonts_; }

    // Runs one frame with the events gathered since the last one.
    PlatformOutput frame(const std::function<void()>& body);
    // Sleeps until input arrives, a repaint is due or `max_wait` seconds pass.
    void wait(double max_wait);
    // Frames until the window is closed, sleeping while nothing needs painting.
    void run(const std::function<void()>& body);
    bool should_close() const;

    // The last frame as rendered (read back before the buffers are swapped).
    Screenshot screenshot() const { return last_frame_; }
    void set_capture(bool on) { capture_ = on; }

    std::string clipboard_text() const;
    void set_clipboard_text(const std::string& text);

    // Called by the GLFW callbacks.
    void push_event(InputEvent event) { pending_.push_back(std::move(event)); }
    Modifiers modifiers_from_glfw(int mods) const;

private:
    Window() = default;
    void apply(const PlatformOutput& out);
    void upload_fonts();

    GLFWwindow* window_ = nullptr;
    ImGuiContext* context_ = nullptr;
    FontRegistry fonts_;
    GuiContext gui_;
    class ImGuiInputFeeder* feeder_ = nullptr;
    InputEvents pending_;
    std::vector<void*> cursors_;
    std::uint64_t uploaded_generation_ = 0;
    double next_repaint_ = 0.0;  // absolute glfw time; infinity: none wanted
    bool capture_ = false;
    Screenshot last_frame_;
    float pixels_per_point_ = 1.0f;
    bool fullscreen_ = false;
    int windowed_[4] = {0, 0, 0, 0};
};

}  // namespace tavrik
