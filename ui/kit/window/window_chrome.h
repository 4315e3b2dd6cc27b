#pragma once
// What the drawn window chrome asks of the platform window: move and resize it with the
// pointer, minimise, maximise, restore, close, whether it is maximised or full screen, and its
// icon. The title bar tells it each frame where its empty space is while the pointer is over it,
// so that a press there can go to the window manager.
// SdlWindowChrome (ui/kit/window/sdl_window_chrome.h) does it for the real window;
// FakeWindowChrome records the requests for tests.

#include <cstdint>
#include <optional>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/paint/icon_texture.h"

namespace tavrik {

enum class ResizeDirection : std::uint8_t { North, South, West, East, NorthWest, NorthEast, SouthWest, SouthEast };

class WindowChrome {
public:
    virtual ~WindowChrome() = default;
    // The title bar's empty space when the pointer (at `pointer`, in points) is over it this
    // frame; none when it is not.
    virtual void set_move_area(std::optional<ImRect> under_pointer, ImVec2 pointer) = 0;
    // A drag began on the title bar's empty space (or an edge) in the application's own input:
    // a window whose presses go to the window manager has nothing more to do.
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

    void set_move_area(std::optional<ImRect> under_pointer, ImVec2) override { move_area = under_pointer; }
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
    std::optional<ImRect> move_area;
    bool is_maximized = false;
    bool is_fullscreen = false;
};

}  // namespace tavrik
