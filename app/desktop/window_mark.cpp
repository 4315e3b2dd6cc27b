#include "app/desktop/window_mark.h"

#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "ui/kit/paint/icon_texture.h"
#include "ui/kit/window/window_chrome.h"
#include "ui/looks/mark/app_mark.h"

namespace tavrik {
namespace {

struct MarkSlot {
    std::mutex lock;
    std::optional<RgbaPixels> pixels;
    bool drawn = false;
    bool handed_over = false;
};

// Never destroyed: the drawing thread may still be writing into it as the process ends.
MarkSlot& slot() {
    static MarkSlot* const kept = new MarkSlot();
    return *kept;
}

}  // namespace

void start_window_mark() {
    static std::once_flag started;
    std::call_once(started, [] {
        try {
            std::thread([] {
                std::optional<RgbaPixels> icon = window_icon();
                MarkSlot& s = slot();
                std::lock_guard guard(s.lock);
                s.pixels = std::move(icon);
                s.drawn = true;
            }).detach();
        } catch (const std::system_error&) {
            // No thread: the window goes without its icon.
        }
    });
}

bool apply_window_mark(WindowChrome& chrome) {
    MarkSlot& s = slot();
    std::optional<RgbaPixels> pixels;
    {
        std::lock_guard guard(s.lock);
        if (!s.drawn || s.handed_over) return false;
        s.handed_over = true;
        pixels = std::move(s.pixels);
    }
    if (!pixels) return false;
    chrome.set_icon(*pixels);
    return true;
}

}  // namespace tavrik
