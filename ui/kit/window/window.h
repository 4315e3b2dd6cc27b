#pragma once
// The desktop window: SDL2 with OpenGL 3 through Dear ImGui's renderer. SDL's events become
// our ordered event list (Ctrl+C/X/V and their Insert/Delete forms become Copy, Cut
// and Paste); each frame the list, the clock and the scale go to the GuiContext, and the
// platform output comes back as clipboard text, the pointer cursor, window commands and the
// time of the next wanted repaint.

#include <cstdint>
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "shared/result.h"
#include "ui/kit/fonts/font_registry.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/window/frame_pace.h"
#include "ui/kit/window/repainter.h"
#include "ui/kit/window/window_app.h"

struct SDL_Window;
union SDL_Event;
struct ImGuiPlatformImeData;

namespace tavrik {

struct WindowOptions {
    std::string title = "tavrik";
    int width = 1280;
    int height = 800;
    bool visible = true;
    bool vsync = true;
    int min_width = 0;
    int min_height = 0;
    bool transparent = false;
    bool maximised = false;
    // No frame from the window system: the application draws its own title bar and edges.
    bool undecorated = false;
    std::optional<std::pair<int, int>> position;  // screen pixels
    // The window is placed at `position` only when this rectangle (x, y, width, height) meets a
    // monitor; otherwise the window system places it.
    std::optional<std::array<int, 4>> position_rect;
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
    // For the window chrome (ui/kit/window/sdl_window_chrome.h).
    SDL_Window* native_handle() const { return window_; }

    // Runs one frame with the events gathered since the last one.
    PlatformOutput frame(const std::function<void()>& body);
    // Sleeps until input arrives, a repaint is due or `max_wait` seconds pass. The frame after a
    // wait that only ran out checks on the application: it is drawn, and reported as a frame,
    // only when what it shows changed.
    void wait(double max_wait);
    // Frames until the window is closed, sleeping while nothing needs painting.
    void run(const std::function<void()>& body);
    bool should_close() const;
    // As the window manager's close button: the next frame's facts ask to close, and the
    // application may still cancel (a note it could not save).
    void ask_to_close() { close_asked_ = true; }
    // Takes the window off the screen at once; it and its context stay until it is destroyed.
    void hide();

    // The application hooks: called by frame() when set.
    void set_raw_input_hook(std::function<void(RawInput&)> hook) { raw_input_hook_ = std::move(hook); }
    void set_clear_color(std::function<std::array<float, 4>()> color) { clear_color_ = std::move(color); }
    // The window as it is now (after the frame's events were taken).
    WindowFacts facts() const;
    void apply_requests(const std::vector<WindowRequest>& requests);
    // GL_RENDERER of the window's context.
    std::string renderer() const;

    // The last frame as rendered (read back before the buffers are swapped).
    Screenshot screenshot() const { return last_frame_; }
    void set_capture(bool on) { capture_ = on; }

    std::string clipboard_text() const;
    void set_clipboard_text(const std::string& text);

    void push_event(InputEvent event) { pending_.push_back(std::move(event)); }
    // The modifier keys held now.
    Modifiers held_modifiers() const;
    bool fullscreen() const;
    void set_fullscreen(bool on);

private:
    Window() = default;
    void apply(const PlatformOutput& out);
    void use_fonts();
    // Takes the events SDL has queued; true when one asks for a repaint.
    void take_events();
    void translate(const SDL_Event& event);
    // Lets go of the modifiers SDL still holds whose keys the window system has up (an input
    // method kept their releases), with a release event for each.
    void settle_modifiers();
    // A composition ended (committed, taken back or cancelled): its modifiers are settled.
    void composition_taken_down();
    double now() const;
    void set_text_input_rect(ImVec2 at, float height);

    SDL_Window* window_ = nullptr;
    void* gl_ = nullptr;  // SDL_GLContext
    bool close_requested_ = false;
    bool close_asked_ = false;  // taken into close_requested_ with the next frame's events
    std::uint16_t key_mods_ = 0;  // SDL's modifiers at the latest key event
    // The input method's composition is showing (its last preedit was not empty).
    bool composing_ = false;
    // A composition was just taken down; the text that follows at once is its commit.
    bool composition_ended_ = false;
    // A composition showed since SDL's modifiers last agreed with the window system's keys.
    bool modifiers_unsure_ = false;
    // Modifier sides (KMOD_*) let go of by settle_modifiers: SDL still has their keys down and
    // takes the next press for a repeat.
    std::uint16_t settled_away_ = 0;
    std::vector<std::string> drop_;  // the files of the drop under way
    std::optional<CursorIcon> shown_cursor_;
    std::optional<std::array<int, 4>> text_input_rect_;
    // Full screen by hand where no window manager runs: the window covers its display, and this
    // is where it was.
    std::optional<std::array<int, 4>> windowed_;
    std::optional<ImVec2> imgui_ime_at_;  // ImGui's own text field caret, points
    float imgui_ime_height_ = 0.0f;
    friend void note_imgui_ime(Window& window, const ImGuiPlatformImeData& data);
    ImGuiContext* context_ = nullptr;
    FontRegistry fonts_;
    GuiContext gui_;
    class ImGuiInputFeeder* feeder_ = nullptr;
    InputEvents pending_;
    std::vector<void*> cursors_;
    double next_repaint_ = 0.0;  // on now()'s clock; infinity: none wanted
    FramePace pace_;
    bool capture_ = false;
    Screenshot last_frame_;
    bool screenshot_wanted_ = false;  // asked before capturing was on: deliver the next frame
    std::vector<std::shared_ptr<const Screenshot>> delivered_;
    float pixels_per_point_ = 1.0f;
    std::function<void(RawInput&)> raw_input_hook_;
    std::function<std::array<float, 4>()> clear_color_;
    std::optional<double> last_frame_cpu_;
    int max_texture_side_ = 0;
    Repainter repainter_;
    std::uint64_t texture_uploads_seen_ = 0;
    bool exposed_ = false;  // the window system may have lost the window's pixels
    bool quiet_ = false;    // the last wait ran out with no input, repaint or wake
    std::optional<std::uint64_t> last_drawn_;  // what the last quiet frame put on the screen (drawn_frame_hash)
    bool vsync_ = true;
};

// Keeps the OpenGL driver loaded after the window system shuts down, so that leak reports can
// name its frames and the leak suppressions for it apply.
void keep_gl_driver_loaded();

// Opens the window, builds the application with `create` once the window exists, runs frames
// until the window closes, then calls the application's exit hook and drops it.
Result<void> run_window_app(WindowOptions options,
                            const std::function<std::unique_ptr<WindowApp>(CreationContext&)>& create);

}  // namespace tavrik
