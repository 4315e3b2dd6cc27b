#pragma once
// What the window reads from the X server's resources (the RESOURCE_MANAGER text that xrdb sets).
// Its source includes Xlib, whose macros stay out of the other sources' unity batches.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

struct SDL_Window;

namespace tavrik {

// The value of "Xft.dpi" in the resources' text; none when it is missing or not a positive number.
std::optional<float> xft_dpi(std::string_view resources);

// The desktop's text scale for the window (an SDL_Window): Xft.dpi over 96, 1 when it is not set
// or the window is not on X.
float desktop_scale(SDL_Window* window);

// The character the key that types `base` (an SDL key code: the layout's own character for
// the key) types with Shift on the window's keyboard layout; none when it cannot be told.
std::optional<char32_t> shifted_character(SDL_Window* window, int base);

// From now on the X server's time of each primary button press is kept as SDL reads the press,
// before it asks the window's hit test about it. The raw X events SDL can hand on are dropped,
// not queued. Call after the video subsystem starts and before a window opens: SDL drops the
// events already queued.
void keep_primary_press_times();

// The X server's time (milliseconds, its own clock) of the primary press being read, once;
// none when the press did not come from X or was taken already. A busy process reads presses
// late, and sometimes two at once: the server's times are when they were made.
std::optional<std::uint32_t> take_primary_press_time();

// The modifier keys the X server holds down for the window's display, as SDL's KMOD_* side bits
// (Ctrl, Shift, Alt, Super); none when the window is not on X.
std::optional<std::uint16_t> x_modifier_keys_down(SDL_Window* window);

// Whether a window manager runs on the window's X screen (it names itself on the root window);
// true when the window is not on X.
bool window_manager_running(SDL_Window* window);

// Puts rectangles of the window's back buffer (x, y, width, height: pixels from the bottom-left
// corner) on the screen and leaves the back buffer as it was (GLX_MESA_copy_sub_buffer). False,
// copying nothing, when the window is not `width` × `height` pixels on the server: its back
// buffer may have been made again. Empty where the window's GL context, which must be current,
// is not a GLX one or the driver has no such call.
using SubBufferCopy = std::function<bool(int width, int height, std::span<const std::array<int, 4>> rects)>;
SubBufferCopy sub_buffer_copy(SDL_Window* window);

}  // namespace tavrik
