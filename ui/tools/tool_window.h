#pragma once
// The window a kit tool or probe draws in: vsync off, so frames come as fast as the tool asks.

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "ui/kit/window/window.h"

namespace tavrik {

inline WindowOptions tool_window_options(std::string title, int width, int height) {
    WindowOptions options;
    options.title = std::move(title);
    options.width = width;
    options.height = height;
    return options;
}

// Null, after printing "<program>: <why>", when no window opens.
inline std::unique_ptr<Window> open_tool_window(const char* program, WindowOptions options) {
    options.vsync = false;
    auto opened = Window::open(std::move(options));
    if (!opened) {
        std::fprintf(stderr, "%s: %s\n", program, opened.error().c_str());
        return nullptr;
    }
    return std::move(*opened);
}

}  // namespace tavrik
