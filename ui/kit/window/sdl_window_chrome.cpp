#include "ui/kit/window/sdl_window_chrome.h"

#include <SDL2/SDL.h>

#include "ui/kit/window/window.h"
#include "ui/kit/window/x_resources.h"

namespace tavrik {
namespace {

SDL_HitTestResult answer(SDL_Window*, const SDL_Point* at, void* data) {
    const WindowHit hit = static_cast<SdlWindowChrome*>(data)->hit(at->x, at->y);
    if (hit.kind == WindowHit::Kind::Move) return SDL_HITTEST_DRAGGABLE;
    if (hit.kind == WindowHit::Kind::Normal) return SDL_HITTEST_NORMAL;
    switch (hit.direction) {
    case ResizeDirection::North: return SDL_HITTEST_RESIZE_TOP;
    case ResizeDirection::South: return SDL_HITTEST_RESIZE_BOTTOM;
    case ResizeDirection::West: return SDL_HITTEST_RESIZE_LEFT;
    case ResizeDirection::East: return SDL_HITTEST_RESIZE_RIGHT;
    case ResizeDirection::NorthWest: return SDL_HITTEST_RESIZE_TOPLEFT;
    case ResizeDirection::NorthEast: return SDL_HITTEST_RESIZE_TOPRIGHT;
    case ResizeDirection::SouthWest: return SDL_HITTEST_RESIZE_BOTTOMLEFT;
    case ResizeDirection::SouthEast: return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
    }
    return SDL_HITTEST_NORMAL;
}

}  // namespace

SdlWindowChrome::SdlWindowChrome(Window& window) : window_(window), handle_(window.native_handle()) {
    SDL_SetWindowHitTest(handle_, answer, this);
}

SdlWindowChrome::~SdlWindowChrome() { SDL_SetWindowHitTest(handle_, nullptr, nullptr); }

void SdlWindowChrome::set_move_area(std::optional<ImRect> under_pointer, ImVec2 pointer) {
    move_area_ = under_pointer;
    pointer_ = pointer;
}

WindowHit SdlWindowChrome::hit(int x, int y) {
    // Taken at every press, so a press the bar does not see never times a later one.
    const std::optional<std::uint32_t> server_ms = take_primary_press_time();
    const float ppp = window_.gui().pixels_per_point();
    const ImVec2 point(static_cast<float>(x) / ppp, static_cast<float>(y) / ppp);
    HitAreas areas;
    areas.size = window_.gui().screen_size();
    // A maximised or full-screen window keeps its presses: a double-click on its title bar
    // restores it through the application's own click handling.
    areas.resizable = !maximized() && !fullscreen();
    areas.movable = areas.resizable;
    areas.move_area = move_area_;
    areas.pointer = pointer_;
    const WindowHit answer = window_hit_at(areas, point);
    if (answer.kind != WindowHit::Kind::Move) return answer;
    // The second press of a double-click maximises or restores instead of moving. Timed by the
    // X server's clock when the press came from X: a busy process reads a press late, so its
    // own clock could put two quick presses a long way apart.
    const BarPress now{server_ms.has_value(), server_ms.value_or(SDL_GetTicks()), point};
    constexpr std::uint32_t interval = 500;  // the desktop's usual double-click time
    if (last_move_press_ && second_bar_press(*last_move_press_, now, interval, ImGui::GetIO().MouseDoubleClickMaxDist)) {
        last_move_press_.reset();
        toggle_maximised_ = true;
        return {};
    }
    last_move_press_ = now;
    return answer;
}

void SdlWindowChrome::minimize() { SDL_MinimizeWindow(handle_); }
void SdlWindowChrome::maximize() { SDL_MaximizeWindow(handle_); }
void SdlWindowChrome::restore() { SDL_RestoreWindow(handle_); }
// Asked as the window manager's close button asks, so the application's close handling (saving,
// and staying open when a save fails) runs before the window goes.
void SdlWindowChrome::close() { window_.ask_to_close(); }
bool SdlWindowChrome::maximized() const { return (SDL_GetWindowFlags(handle_) & SDL_WINDOW_MAXIMIZED) != 0; }
bool SdlWindowChrome::fullscreen() const { return window_.fullscreen(); }

void SdlWindowChrome::set_icon(const RgbaPixels& icon) {
    if (icon.width == 0 || icon.height == 0 || icon.rgba.size() != std::size_t{icon.width} * icon.height * 4) return;
    // SDL copies the pixels before it returns.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(icon.rgba.data()),
                                                              static_cast<int>(icon.width), static_cast<int>(icon.height),
                                                              32, static_cast<int>(icon.width) * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(handle_, surface);
    SDL_FreeSurface(surface);
}

bool SdlWindowChrome::track() {
    if (!toggle_maximised_) return false;
    toggle_maximised_ = false;
    if (maximized()) restore();
    else maximize();
    return true;
}

}  // namespace tavrik
