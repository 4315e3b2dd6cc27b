#pragma once
// What the window reads from the X server's resources (the RESOURCE_MANAGER text that xrdb sets).
// Its source includes Xlib, whose macros stay out of the other sources' unity batches.

#include <optional>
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

// Whether a window manager runs on the window's X screen (it names itself on the root window);
// true when the window is not on X.
bool window_manager_running(SDL_Window* window);

}  // namespace tavrik
