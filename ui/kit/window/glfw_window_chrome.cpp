#include "ui/kit/window/glfw_window_chrome.h"

#include <algorithm>

#include <GLFW/glfw3.h>
#include <imgui.h>

#include "ui/kit/window/window.h"

namespace tavrik {

GlfwWindowChrome::GlfwWindowChrome(Window& window) : window_(window), handle_(window.native_handle()) {}

void GlfwWindowChrome::pointer_on_screen(double& x, double& y) const {
    int wx = 0, wy = 0;
    glfwGetWindowPos(handle_, &wx, &wy);
    double cx = 0, cy = 0;
    glfwGetCursorPos(handle_, &cx, &cy);
    x = wx + cx;
    y = wy + cy;
}

void GlfwWindowChrome::begin(std::optional<ResizeDirection> resize) {
    if (glfwGetMouseButton(handle_, GLFW_MOUSE_BUTTON_LEFT) != GLFW_PRESS) return;
    if (maximized() || fullscreen()) {
        if (resize) return;
        restore();
    }
    Hold hold;
    hold.resize = resize;
    glfwGetWindowPos(handle_, &hold.x, &hold.y);
    // The move or resize counts from where the button went down: the toolkit only reports a
    // drag once the pointer has already travelled a few points.
    const ImVec2 pressed = ImGui::GetIO().MouseClickedPos[0];
    const float scale = window_.gui().pixels_per_point();
    hold.pointer_x = hold.x + static_cast<double>(pressed.x * scale);
    hold.pointer_y = hold.y + static_cast<double>(pressed.y * scale);
    glfwGetWindowSize(handle_, &hold.width, &hold.height);
    hold_ = hold;
}

void GlfwWindowChrome::begin_move() { begin(std::nullopt); }
void GlfwWindowChrome::begin_resize(ResizeDirection direction) { begin(direction); }
void GlfwWindowChrome::minimize() { glfwIconifyWindow(handle_); }
void GlfwWindowChrome::maximize() { glfwMaximizeWindow(handle_); }
void GlfwWindowChrome::restore() { glfwRestoreWindow(handle_); }
void GlfwWindowChrome::close() { glfwSetWindowShouldClose(handle_, GLFW_TRUE); }
bool GlfwWindowChrome::maximized() const { return glfwGetWindowAttrib(handle_, GLFW_MAXIMIZED) != 0; }
bool GlfwWindowChrome::fullscreen() const { return glfwGetWindowMonitor(handle_) != nullptr; }

void GlfwWindowChrome::set_icon(const RgbaPixels& icon) {
    if (icon.width == 0 || icon.height == 0 || icon.rgba.size() != std::size_t{icon.width} * icon.height * 4) return;
    // GLFW copies the pixels before it returns.
    GLFWimage image{static_cast<int>(icon.width), static_cast<int>(icon.height),
                    const_cast<unsigned char*>(icon.rgba.data())};
    glfwSetWindowIcon(handle_, 1, &image);
}

bool GlfwWindowChrome::track() {
    if (!hold_) return false;
    if (glfwGetMouseButton(handle_, GLFW_MOUSE_BUTTON_LEFT) != GLFW_PRESS) {
        hold_.reset();
        return false;
    }
    double px = 0, py = 0;
    pointer_on_screen(px, py);
    const int dx = static_cast<int>(px - hold_->pointer_x);
    const int dy = static_cast<int>(py - hold_->pointer_y);
    if (!hold_->resize) {
        glfwSetWindowPos(handle_, hold_->x + dx, hold_->y + dy);
        return true;
    }
    int x = hold_->x, y = hold_->y, w = hold_->width, h = hold_->height;
    const ResizeDirection d = *hold_->resize;
    const bool west = d == ResizeDirection::West || d == ResizeDirection::NorthWest || d == ResizeDirection::SouthWest;
    const bool east = d == ResizeDirection::East || d == ResizeDirection::NorthEast || d == ResizeDirection::SouthEast;
    const bool north = d == ResizeDirection::North || d == ResizeDirection::NorthWest || d == ResizeDirection::NorthEast;
    const bool south = d == ResizeDirection::South || d == ResizeDirection::SouthWest || d == ResizeDirection::SouthEast;
    constexpr int smallest = 120;
    if (east) w = std::max(smallest, hold_->width + dx);
    if (south) h = std::max(smallest, hold_->height + dy);
    if (west) {
        w = std::max(smallest, hold_->width - dx);
        x = hold_->x + hold_->width - w;
    }
    if (north) {
        h = std::max(smallest, hold_->height - dy);
        y = hold_->y + hold_->height - h;
    }
    if (west || north) glfwSetWindowPos(handle_, x, y);
    glfwSetWindowSize(handle_, w, h);
    return true;
}

}  // namespace tavrik
