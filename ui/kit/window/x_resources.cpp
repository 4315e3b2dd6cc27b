#include "ui/kit/window/x_resources.h"

#include <atomic>
#include <charconv>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <GL/glx.h>

namespace tavrik {

namespace {

// The press's time with bit 32 set while it waits to be taken; 0 when none waits.
std::atomic<std::uint64_t> pending_press{0};

int SDLCALL note_press_time(void*, SDL_Event* event) {
    if (event->type != SDL_SYSWMEVENT) return 1;
    const SDL_SysWMmsg* msg = event->syswm.msg;
    if (msg && msg->subsystem == SDL_SYSWM_X11) {
        const XEvent& x = msg->msg.x11.event;
        if (x.type == ButtonPress && x.xbutton.button == Button1)
            pending_press.store((std::uint64_t{1} << 32) | static_cast<std::uint32_t>(x.xbutton.time));
    }
    return 0;
}

}  // namespace

void keep_primary_press_times() {
    SDL_SetEventFilter(note_press_time, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

std::optional<std::uint32_t> take_primary_press_time() {
    const std::uint64_t taken = pending_press.exchange(0);
    if (taken == 0) return std::nullopt;
    return static_cast<std::uint32_t>(taken);
}

std::optional<float> xft_dpi(std::string_view resources) {
    constexpr std::string_view name = "Xft.dpi:";
    std::optional<float> found;
    std::size_t at = 0;
    while (at < resources.size()) {
        std::size_t end = resources.find('\n', at);
        if (end == std::string_view::npos) end = resources.size();
        std::string_view line = resources.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(name)) continue;
        line.remove_prefix(name.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        float value = 0.0f;
        const auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
        // The last setting wins, as the resource database takes it.
        if (ec == std::errc() && value > 0.0f) found = value;
        else found.reset();
    }
    return found;
}

std::optional<char32_t> shifted_character(SDL_Window* window, int base) {
    // Printable key codes are the characters themselves; only ASCII punctuation is asked about.
    if (base < 0x21 || base > 0x7E) return std::nullopt;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    Display* display = info.info.x11.display;
    // Latin-1 keysyms are the characters' own codes.
    const KeyCode code = XKeysymToKeycode(display, static_cast<KeySym>(base));
    if (code == 0) return std::nullopt;
    const KeySym shifted = XkbKeycodeToKeysym(display, code, 0, 1);
    if (shifted < 0x21 || shifted > 0x7E) return std::nullopt;
    return static_cast<char32_t>(shifted);
}

std::optional<std::uint16_t> x_modifier_keys_down(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    Display* display = info.info.x11.display;
    char keys[32] = {};
    XQueryKeymap(display, keys);
    struct Side {
        KeySym sym;
        std::uint16_t bit;
    };
    static constexpr Side sides[] = {
        {XK_Control_L, KMOD_LCTRL}, {XK_Control_R, KMOD_RCTRL}, {XK_Shift_L, KMOD_LSHIFT}, {XK_Shift_R, KMOD_RSHIFT},
        {XK_Alt_L, KMOD_LALT},      {XK_Alt_R, KMOD_RALT},      {XK_ISO_Level3_Shift, KMOD_RALT},
        {XK_Super_L, KMOD_LGUI},    {XK_Super_R, KMOD_RGUI},
    };
    std::uint16_t down = 0;
    for (const Side& side : sides) {
        const KeyCode code = XKeysymToKeycode(display, side.sym);
        if (code != 0 && (keys[code / 8] & (1 << (code % 8)))) down = static_cast<std::uint16_t>(down | side.bit);
    }
    return down;
}

bool window_manager_running(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data);
    const bool running = status == Success && type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return running;
}

SubBufferCopy sub_buffer_copy(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    Display* display = info.info.x11.display;
    // The GLX calls come from the driver SDL loaded, as the GL ones do.
    using CurrentContext = GLXContext (*)();
    using CurrentDrawable = GLXDrawable (*)();
    using Extensions = const char* (*)(Display*, int);
    using Copy = void (*)(Display*, GLXDrawable, int, int, int, int);
    const auto current_context = reinterpret_cast<CurrentContext>(SDL_GL_GetProcAddress("glXGetCurrentContext"));
    const auto current_drawable = reinterpret_cast<CurrentDrawable>(SDL_GL_GetProcAddress("glXGetCurrentDrawable"));
    const auto extensions = reinterpret_cast<Extensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    const auto copy = reinterpret_cast<Copy>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    if (!current_context || !current_drawable || !extensions || !copy || !current_context()) return {};
    const char* names = extensions(display, DefaultScreen(display));
    if (!names || std::string_view(names).find("GLX_MESA_copy_sub_buffer") == std::string_view::npos) return {};
    const GLXDrawable drawable = current_drawable();
    if (drawable == None) return {};
    return [display, drawable, copy](int width, int height, std::span<const std::array<int, 4>> rects) {
        // The driver sizes the back buffer as the window is on the server: at another size it
        // may have been made again, and holds nothing known.
        ::Window root = 0;
        int x = 0, y = 0;
        unsigned w = 0, h = 0, border = 0, depth = 0;
        if (!XGetGeometry(display, drawable, &root, &x, &y, &w, &h, &border, &depth)) return false;
        if (static_cast<int>(w) != width || static_cast<int>(h) != height) return false;
        for (const std::array<int, 4>& r : rects) copy(display, drawable, r[0], r[1], r[2], r[3]);
        XFlush(display);
        return true;
    };
}

float desktop_scale(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 1.0f;
    const char* resources = XResourceManagerString(info.info.x11.display);
    if (!resources) return 1.0f;
    const std::optional<float> dpi = xft_dpi(resources);
    return dpi ? *dpi / 96.0f : 1.0f;
}

}  // namespace tavrik
