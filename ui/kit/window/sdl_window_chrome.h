#pragma once
// Window chrome for the SDL window. The window answers the system's hit test: a press on the
// title bar's empty space or on an edge or corner goes to the window manager, which moves or
// resizes the window itself (with its snapping and tiling). Such presses never reach the
// application, so a second press on the empty space within the double-click time maximises or
// restores the window here.

#include <cstdint>
#include <optional>

#include "ui/kit/window/window_chrome.h"
#include "ui/kit/window/window_hit.h"

struct SDL_Window;

namespace tavrik {

class Window;

class SdlWindowChrome final : public WindowChrome {
public:
    explicit SdlWindowChrome(Window& window);
    ~SdlWindowChrome() override;
    SdlWindowChrome(const SdlWindowChrome&) = delete;
    SdlWindowChrome& operator=(const SdlWindowChrome&) = delete;

    void set_move_area(std::optional<ImRect> under_pointer, ImVec2 pointer) override;
    void begin_move() override {}
    void begin_resize(ResizeDirection) override {}
    void minimize() override;
    void maximize() override;
    void restore() override;
    void close() override;
    bool maximized() const override;
    bool fullscreen() const override;
    void set_icon(const RgbaPixels& icon) override;

    // Called once a frame before the GUI update: carries out a double-click on the title bar;
    // true when it did.
    bool track();

    // The system's question: what a primary press at this point (window pixels) does.
    WindowHit hit(int x, int y);

private:
    Window& window_;
    SDL_Window* handle_;
    std::optional<ImRect> move_area_;
    ImVec2 pointer_{0, 0};
    std::optional<BarPress> last_move_press_;
    bool toggle_maximised_ = false;
};

}  // namespace tavrik
