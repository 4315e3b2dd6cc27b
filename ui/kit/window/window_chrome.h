#pragma once
// What the drawn window chrome asks of the platform window: move and resize it with the
// pointer, minimise, maximise, restore, close, whether it is maximised or full screen, and its
// icon.
// GlfwWindowChrome (ui/kit/window/glfw_window_chrome.h) does it for the real window;
// FakeWindowChrome records the requests for tests.

#include <cstdint>
#include <optional>
#include <vector>

#include "ui/kit/paint/icon_texture.h"

namespace tavrik {

enum class ResizeDirection : std::uint8_t { North, South, West, East, NorthWest, NorthEast, SouthWest, SouthEast };

class WindowChrome {
public:
    virtual ~WindowChrome() = default;
    // The pointer's primary button is down: from now until it is let go the window follows it.
    virtual void begin_move() = 0;
    virtual void begin_resize(ResizeDirection direction) = 0;
    virtual void minimize() = 0;
    virtual void maximize() = 0;
    virtual void restore() = 0;
    virtual void close() = 0;
    virtual bool maximized() const = 0;
    virtual bool fullscreen() const = 0;
    // Straight RGBA pixels, top row first.
    virtual void set_icon(const RgbaPixels& icon) = 0;
};

class FakeWindowChrome final : public WindowChrome {
public:
    enum class Call : std::uint8_t { BeginMove, BeginResize, Minimize, Maximize, Restore, Close };
    struct Request {
        Call call;
        ResizeDirection direction = ResizeDirection::North;
        friend bool operator==(const Request&, const Request&) = default;
    };

    void begin_move() override { requests.push_back({Call::BeginMove}); }
    void begin_resize(ResizeDirection d) override { requests.push_back({Call::BeginResize, d}); }
    void minimize() override { requests.push_back({Call::Minimize}); }
    void maximize() override {
        requests.push_back({Call::Maximize});
        is_maximized = true;
    }
    void restore() override {
        requests.push_back({Call::Restore});
        is_maximized = false;
    }
    void close() override { requests.push_back({Call::Close}); }
    bool maximized() const override { return is_maximized; }
    bool fullscreen() const override { return is_fullscreen; }
    void set_icon(const RgbaPixels& picture) override { icon = picture; }

    std::vector<Request> requests;
    std::optional<RgbaPixels> icon;
    bool is_maximized = false;
    bool is_fullscreen = false;
};

}  // namespace tavrik
