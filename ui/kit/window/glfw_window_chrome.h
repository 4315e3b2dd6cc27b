#pragma once
// Window chrome for the GLFW window. GLFW 3.3 cannot hand a move or resize to the window
// manager, so the window is undecorated and moved or resized by hand: the pointer's position
// on the screen when the press began is kept, and each frame until the button is let go the
// window's position or size follows the pointer's movement since then.

#include <optional>

#include "ui/kit/window/window_chrome.h"

struct GLFWwindow;

namespace tavrik {

class Window;

class GlfwWindowChrome final : public WindowChrome {
public:
    explicit GlfwWindowChrome(Window& window);

    void begin_move() override;
    void begin_resize(ResizeDirection direction) override;
    void minimize() override;
    void maximize() override;
    void restore() override;
    void close() override;
    bool maximized() const override;
    bool fullscreen() const override;
    void set_icon(const RgbaPixels& icon) override;

    // Called once a frame (before the GUI update): follows the pointer while a move or
    // resize is held; true while one is.
    bool track();

private:
    struct Hold {
        std::optional<ResizeDirection> resize;  // none: a move
        double pointer_x = 0, pointer_y = 0;    // on the screen, when the press began
        int x = 0, y = 0, width = 0, height = 0;
    };
    void pointer_on_screen(double& x, double& y) const;
    void begin(std::optional<ResizeDirection> resize);

    Window& window_;
    GLFWwindow* handle_;
    std::optional<Hold> hold_;
};

}  // namespace tavrik
