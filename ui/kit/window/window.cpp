#include "ui/kit/window/window.h"

#include "ui/kit/window/frame_pace.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <dlfcn.h>
#include <link.h>
#include <time.h>

#include <SDL2/SDL.h>
#include <GL/gl.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl2.h>

#include "fs/atomic_write.h"
#include "perf/collector.h"
#include "shared/utf8.h"
#include "ui/kit/gui/imgui_input.h"
#include "ui/kit/gui/root_window.h"
#include "ui/kit/paint/layers.h"
#include "ui/kit/paint/paint_count.h"
#include "ui/kit/paint/png_encode.h"
#include "ui/kit/paint/textures_held.h"
#include "ui/kit/window/cursors.h"
#include "ui/kit/window/key_translation.h"
#include "ui/kit/window/sdl_window_chrome.h"
#include "ui/kit/window/x_resources.h"

namespace tavrik {
namespace {

// What a frame puts on the screen, in one number: its size, clear colour, and its lists'
// vertices, indices and commands.
std::uint64_t drawn_frame_hash(const FrameDrawData& frame, int width, int height, const std::array<float, 4>& clear) {
    std::uint64_t h = 0;
    const auto add = [&h](const void* data, std::size_t size) {
        const std::uint64_t part = std::hash<std::string_view>{}(std::string_view(static_cast<const char*>(data), size));
        h ^= part + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    };
    add(&width, sizeof width);
    add(&height, sizeof height);
    add(clear.data(), sizeof clear);
    for (const ImDrawList* list : frame.lists) {
        if (!list) continue;
        add(list->VtxBuffer.Data, static_cast<std::size_t>(list->VtxBuffer.size_in_bytes()));
        add(list->IdxBuffer.Data, static_cast<std::size_t>(list->IdxBuffer.size_in_bytes()));
        for (const ImDrawCmd& c : list->CmdBuffer) {
            add(&c.ClipRect, sizeof c.ClipRect);
            add(&c.TexRef, sizeof c.TexRef);
            add(&c.VtxOffset, sizeof c.VtxOffset);
            add(&c.IdxOffset, sizeof c.IdxOffset);
            add(&c.ElemCount, sizeof c.ElemCount);
            // A callback draws from what it is handed: its data is part of the frame.
            add(&c.UserCallback, sizeof c.UserCallback);
            if (c.UserCallback && c.UserCallbackDataSize > 0)
                add(c.UserCallbackData, static_cast<std::size_t>(c.UserCallbackDataSize));
            else
                add(&c.UserCallbackData, sizeof c.UserCallbackData);
        }
    }
    return h;
}

constexpr std::size_t kHashedFrameBytes = std::size_t{4} << 20;

std::size_t drawn_bytes(const FrameDrawData& frame) {
    std::size_t bytes = 0;
    for (const ImDrawList* list : frame.lists)
        if (list)
            bytes += static_cast<std::size_t>(list->VtxBuffer.size_in_bytes() + list->IdxBuffer.size_in_bytes());
    return bytes;
}

Modifiers modifiers_from_sdl(Uint16 mods) {
    Modifiers m;
    m.alt = (mods & KMOD_ALT) != 0;
    m.ctrl = (mods & KMOD_CTRL) != 0;
    m.shift = (mods & KMOD_SHIFT) != 0;
    m.mac_cmd = false;
    m.command = m.ctrl;
    return m;
}

// The frame time of the display the window is on.
double window_frame_seconds(SDL_Window* window) {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return display_frame_seconds(0);
    return display_frame_seconds(mode.refresh_rate);
}

// The event another thread posts to end a wait.
Uint32 wake_event_type() {
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

bool rect_meets_a_monitor(const std::array<int, 4>& r) {
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect m{};
        if (SDL_GetDisplayUsableBounds(i, &m) != 0) continue;
        if (r[0] < m.x + m.w && r[0] + r[2] > m.x && r[1] < m.y + m.h && r[1] + r[3] > m.y) return true;
    }
    return false;
}

void fit_to_largest_monitor(int& width, int& height) {
    int largest_w = 0, largest_h = 0;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect m{};
        if (SDL_GetDisplayUsableBounds(i, &m) != 0) continue;
        largest_w = std::max(largest_w, m.w);
        largest_h = std::max(largest_h, m.h);
    }
    if (largest_w > 0) width = std::clamp(width, 1, largest_w);
    if (largest_h > 0) height = std::clamp(height, 1, largest_h);
}

// A window up to this size a side is drawn as asked; the window manager keeps it on the screen.
constexpr int kAskMonitorsAbove = 4096;

// A display's refresh: the least time between frames that a swap with vertical sync allows.
constexpr double kUnswappedFrameSeconds = 1.0 / 60.0;

double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

std::uint32_t Screenshot::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return (std::uint32_t(rgba[i]) << 24) | (std::uint32_t(rgba[i + 1]) << 16) | (std::uint32_t(rgba[i + 2]) << 8) |
           rgba[i + 3];
}

Result<void> Screenshot::write_png(const std::string& path) const {
    if (width <= 0 || height <= 0) return make_error("There is no frame to write.");
    const std::optional<std::string> png =
        encode_png(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), rgba, PngEffort::Fast);
    if (!png || !write_file_atomic(path, *png)) return make_error("Cannot write the picture \"" + path + "\".");
    return {};
}

Modifiers Window::held_modifiers() const { return modifiers_from_sdl(static_cast<Uint16>(SDL_GetModState())); }

double Window::now() const {
    static const Uint64 frequency = SDL_GetPerformanceFrequency();
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(frequency);
}

void note_imgui_ime(Window& window, const ImGuiPlatformImeData& data) {
    if (data.WantVisible) {
        window.imgui_ime_at_ = data.InputPos;
        window.imgui_ime_height_ = data.InputLineHeight;
    } else {
        window.imgui_ime_at_.reset();
    }
}

Result<std::unique_ptr<Window>> Window::open(WindowOptions options) {
    // "open the window" in its own steps: the window with its GL context, the fonts found
    // through fontconfig, and the glyph atlas of the fonts the first frame starts with.
    const PerfClock::time_point opening = PerfClock::now();
    // The program handles its own signals; SDL's would turn Ctrl+C into a window close.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A click that focuses the window also lands where it was made.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The compositor stays on, the window stays up when it loses focus in full screen, and the
    // composition is drawn by the program, whatever its length.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The screen saver runs as the desktop decides; SDL would hold it off while the window is open.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "0");
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    // Without a session bus SDL's D-Bus client would start one (forking this threaded process,
    // whose child can hang before it runs the starter); an address that refuses at once keeps
    // it from trying. The desktop's own address, when there is one, is used as it is.
    const bool no_session_bus = std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr;
    if (no_session_bus) setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null", 1);
    // Only drivers that show a window: without a display SDL would fall back to its off-screen
    // driver and run on with nothing on any screen. A driver the person names still wins.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11,wayland", SDL_HINT_DEFAULT);
    const int started = SDL_InitSubSystem(SDL_INIT_VIDEO);
    if (started == 0) SDL_StartTextInput();
    if (no_session_bus) unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (started != 0) return make_error("Cannot start the window system (is a display available?).");
    // Before the window, whose hit test times a double click on the title bar by them.
    keep_primary_press_times();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (options.transparent) SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (options.maximised) flags |= SDL_WINDOW_MAXIMIZED;
    if (options.undecorated) flags |= SDL_WINDOW_BORDERLESS;
    // A size no screen here can show (a damaged session file) is cut to the largest work area.
    if (options.width > kAskMonitorsAbove || options.height > kAskMonitorsAbove)
        fit_to_largest_monitor(options.width, options.height);
    int x = SDL_WINDOWPOS_UNDEFINED, y = SDL_WINDOWPOS_UNDEFINED;
    if (options.position && (!options.position_rect || rect_meets_a_monitor(*options.position_rect))) {
        x = options.position->first;
        y = options.position->second;
    }
    SDL_Window* w = SDL_CreateWindow(options.title.c_str(), x, y, options.width, options.height, flags);
    if (!w) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return make_error("Cannot open a window with OpenGL 3.");
    }
    SDL_GLContext gl = SDL_GL_CreateContext(w);
    if (!gl) {
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return make_error("Cannot open a window with OpenGL 3.");
    }
    const PerfClock::time_point finding_fonts = PerfClock::now();
    std::unique_ptr<Window> win(new Window());
    const double fonts_ms = std::chrono::duration<double, std::milli>(PerfClock::now() - finding_fonts).count();
    win->window_ = w;
    win->gl_ = gl;
    SDL_GL_MakeCurrent(w, gl);
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    win->vsync_ = options.vsync;
    win->pace_.frame_seconds = window_frame_seconds(w);
    if (options.min_width > 0 || options.min_height > 0)
        SDL_SetWindowMinimumSize(w, std::max(options.min_width, 1), std::max(options.min_height, 1));
    win->pixels_per_point_ = desktop_scale(w);
    (void)wake_event_type();

    win->context_ = ImGui::CreateContext(win->fonts_.atlas());
    ImGui::SetCurrentContext(win->context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    // Sizes are in points; ImGui rasterises them at the framebuffer's scale.
    ImGui::GetStyle().FontSizeBase = 14.0f;
    // The SDL back end knows the window; events reach ImGui through our own list and the
    // pointer's shape is ours, so only its set-up and its clipboard and shell hooks are used.
    ImGui_ImplSDL2_InitForOpenGL(w, gl);
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    // A press holds the pointer for the window until it is let go, as a drag wants.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
    win->gui_.attach_to_current_imgui();
    win->gui_.fonts = &win->fonts_;
    win->gui_.set_wake_callback([] {
        SDL_Event wake{};
        wake.type = wake_event_type();
        SDL_PushEvent(&wake);
    });
    win->feeder_ = new ImGuiInputFeeder();
    win->feeder_->install(io);
    Window* raw = win.get();
    win->feeder_->clipboard_text = [raw] { return raw->clipboard_text(); };
    win->feeder_->set_clipboard_text = [raw](std::string text) { raw->gui_.copy_text(std::move(text)); };
    ImGuiPlatformIO& platform = ImGui::GetPlatformIO();
    platform.Platform_ImeUserData = raw;
    platform.Platform_SetImeDataFn = [](ImGuiContext*, ImGuiViewport*, ImGuiPlatformImeData* data) {
        note_imgui_ime(*static_cast<Window*>(ImGui::GetPlatformIO().Platform_ImeUserData), *data);
    };
    win->fonts_.set_default_size(14.0f * win->pixels_per_point_);

    win->cursors_ = make_cursors();

    if (!ImGui_ImplOpenGL3_Init("#version 130")) return make_error("Cannot start the OpenGL renderer.");
    win->repainter_ = Repainter(window_paint_target(w));
    const double window_ms =
        std::chrono::duration<double, std::milli>(PerfClock::now() - opening).count() - fonts_ms;
    push_startup_step("open the window: window and GL context", window_ms);
    push_startup_step("open the window: fonts", fonts_ms);
    const PerfClock::time_point atlas = PerfClock::now();
    Result<void> built = win->fonts_.rebuild();
    if (!built) return std::move(built).take_error();
    win->use_fonts();
    record_startup_step(atlas, "open the window: glyph atlas");
    win->next_repaint_ = 0.0;
    return win;
}

Window::~Window() {
    if (context_) {
        ImGui::SetCurrentContext(context_);
        // Draw lists kept in the memory belong to the context's shared data: they go first.
        gui_.memory().clear();
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext(context_);
    }
    delete feeder_;
    SDL_SetCursor(SDL_GetDefaultCursor());
    for (void* c : cursors_) {
        if (c) SDL_FreeCursor(static_cast<SDL_Cursor*>(c));
    }
    if (gl_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(gl_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::use_fonts() {
    // The renderer creates and updates the atlas's textures itself as glyphs are added.
    ImGui::GetIO().FontDefault = fonts_.default_font();
}

std::string Window::clipboard_text() const {
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

void Window::set_clipboard_text(const std::string& text) { SDL_SetClipboardText(text.c_str()); }

bool Window::should_close() const { return close_requested_; }

void Window::hide() {
    if (window_) SDL_HideWindow(window_);
}

void Window::wait(double max_wait) {
    quiet_ = false;
    if (close_asked_) return;
    const double deadline = now() + max_wait;
    // A repaint waits out the display's frame; input ends the wait at once.
    const double wanted = paced_repaint(pace_, next_repaint_);
    double until = std::min(deadline, wanted);
    bool woken = wanted <= deadline;
    for (;;) {
        const double at = now();
        if (until <= at) {
            quiet_ = !woken;
            return;
        }
        const int ms = static_cast<int>(std::ceil((until - at) * 1000.0));
        // Wakes on the first event and leaves it queued for the frame.
        if (SDL_WaitEventTimeout(nullptr, std::max(ms, 1)) == 0) continue;
        const int queued = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        const int wakes = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, wake_event_type(), wake_event_type());
        if (queued > wakes) return;
        // Only wakes from other threads: each asks for a repaint, paced as the frame's own.
        SDL_FlushEvent(wake_event_type());
        woken = true;
        until = std::min(until, paced_repaint(pace_, at));
    }
}

void Window::take_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) translate(event);
    if (std::exchange(close_asked_, false)) close_requested_ = true;
}

void Window::settle_modifiers() {
    const std::optional<std::uint16_t> down = x_modifier_keys_down(window_);
    if (!down) {
        modifiers_unsure_ = false;
        return;
    }
    const auto sdl = static_cast<std::uint16_t>(SDL_GetModState());
    const std::uint16_t settled = settled_modifiers(sdl, *down);
    // Sure again once they agree and no composition shows.
    modifiers_unsure_ = composing_ || settled != sdl;
    if (settled == sdl) return;
    SDL_SetModState(static_cast<SDL_Keymod>(settled));
    settled_away_ = static_cast<std::uint16_t>(settled_away_ | (sdl & ~settled));
    key_mods_ = static_cast<std::uint16_t>(key_mods_ & settled);
    const Modifiers m = modifiers_from_sdl(settled);
    for (Key key : released_modifier_keys(sdl, settled))
        push_event(translate_key(key, false, false, m, [] { return std::string(); }));
}

void Window::composition_taken_down() {
    settle_modifiers();
    // A key the input method held may be let go of just after: the next key event looks again.
    modifiers_unsure_ = true;
}

void Window::translate(const SDL_Event& event) {
    const float ppp = gui_.pixels_per_point();
    const auto at = [&](int x, int y) { return Point{static_cast<float>(x) / ppp, static_cast<float>(y) / ppp}; };
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool pressed = event.type == SDL_KEYDOWN;
        const std::optional<Key> key = key_from_scancode(event.key.keysym.scancode);
        if (!key) return;
        composition_ended_ = false;
        // Escape while a composition shows takes the composition down and goes no further.
        if (*key == Key::Escape && composing_) {
            if (pressed) {
                composing_ = false;
                SDL_ClearComposition();
                push_event(InputEvent::preedit(""));
                composition_taken_down();
            }
            return;
        }
        bool repeat = event.key.repeat != 0;
        std::uint16_t mods = event.key.keysym.mod;
        if (modifiers_unsure_) settle_modifiers();
        // A modifier let go of by hand and pressed again: SDL, which never saw it go up, calls
        // the press a repeat and leaves it out of its modifiers.
        const std::uint16_t own = modifier_bit(*key);
        if (settled_away_ & own) {
            settled_away_ = static_cast<std::uint16_t>(settled_away_ & ~own);
            if (pressed) {
                repeat = false;
                SDL_SetModState(static_cast<SDL_Keymod>(SDL_GetModState() | own));
                mods = static_cast<std::uint16_t>(mods | own);
            }
        }
        mods = static_cast<std::uint16_t>(mods & ~settled_away_);
        key_mods_ = mods;
        const Modifiers m = modifiers_from_sdl(mods);
        push_event(translate_key(*key, pressed, repeat, m, [this] { return clipboard_text(); }));
        // A chord naming a punctuation mark typed with Shift (Ctrl+":") types no text, so the
        // mark comes from the layout: the key's shifted character, without the Shift.
        if (pressed && m.shift && (m.ctrl || m.alt)) {
            if (const std::optional<char32_t> c = shifted_character(window_, event.key.keysym.sym))
                for (InputEvent& e : typed_key_events(*c, m)) push_event(std::move(e));
        }
        return;
    }
    case SDL_TEXTINPUT: {
        const std::string_view text(event.text.text);
        if (composing_ || composition_ended_) {
            composing_ = false;
            composition_ended_ = false;
            push_event(InputEvent::commit(std::string(text)));
            composition_taken_down();
            return;
        }
        // A chord types nothing: with Ctrl or the left Alt held the key is the chord's alone (the
        // right Alt stays free for the layouts that type with it).
        if (key_mods_ & (KMOD_CTRL | KMOD_LALT)) return;
        const Modifiers held = modifiers_from_sdl(key_mods_);
        for (std::size_t i = 0; i < text.size();) {
            const char32_t cp = next_utf8(text, i);
            if (cp < 0x20 || cp == 0x7F) continue;
            std::string one;
            append_utf8(one, cp);
            push_event(InputEvent::typed(std::move(one)));
            for (InputEvent& e : typed_key_events(cp, held)) push_event(std::move(e));
        }
        return;
    }
    case SDL_TEXTEDITING:
    case SDL_TEXTEDITING_EXT: {
        const bool ext = event.type == SDL_TEXTEDITING_EXT;
        std::string text = ext ? (event.editExt.text ? event.editExt.text : "") : event.edit.text;
        const int start = ext ? event.editExt.start : event.edit.start;
        if (ext) SDL_free(event.editExt.text);
        if (text.empty()) {
            if (!composing_) return;
            composing_ = false;
            composition_ended_ = true;
            push_event(InputEvent::preedit(""));
            composition_taken_down();
            return;
        }
        composing_ = true;
        modifiers_unsure_ = true;
        composition_ended_ = false;
        push_event(InputEvent::preedit(std::move(text), CharIdx(static_cast<std::size_t>(std::max(start, 0)))));
        return;
    }
    case SDL_MOUSEMOTION:
        push_event(InputEvent::pointer_moved(at(event.motion.x, event.motion.y)));
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        PointerButton b;
        if (event.button.button == SDL_BUTTON_LEFT) b = PointerButton::Primary;
        else if (event.button.button == SDL_BUTTON_RIGHT) b = PointerButton::Secondary;
        else if (event.button.button == SDL_BUTTON_MIDDLE) b = PointerButton::Middle;
        else return;
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        push_event(InputEvent::pointer_button(at(event.button.x, event.button.y), b, down, held_modifiers(),
                                              down ? event.button.clicks : std::uint8_t{0}));
        return;
    }
    case SDL_MOUSEWHEEL: {
        constexpr float points_per_line = 50.0f;
        const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        // Positive x scrolls the view's content to the right, as a wheel tilted left does.
        push_event(InputEvent::scroll({-event.wheel.preciseX * flip * points_per_line,
                                       event.wheel.preciseY * flip * points_per_line}));
        return;
    }
    case SDL_DROPBEGIN: drop_.clear(); return;
    case SDL_DROPFILE:
        if (event.drop.file) drop_.emplace_back(event.drop.file);
        SDL_free(event.drop.file);
        return;
    case SDL_DROPTEXT: SDL_free(event.drop.file); return;
    case SDL_DROPCOMPLETE: {
        if (drop_.empty()) return;
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        push_event(InputEvent::files_dropped(std::move(drop_), at(x, y)));
        drop_.clear();
        return;
    }
    case SDL_QUIT: close_requested_ = true; return;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_LEAVE: push_event(InputEvent::pointer_gone()); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST: {
            InputEvent e = InputEvent::of(InputEvent::Kind::WindowFocus);
            e.pressed = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            push_event(e);
            break;
        }
        case SDL_WINDOWEVENT_CLOSE: close_requested_ = true; break;
        // The window system may have lost the window's pixels: the next frame paints them whole.
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            exposed_ = true;
            pace_.frame_seconds = window_frame_seconds(window_);
            break;
        default: break;
        }
        return;
    default: return;
    }
}

PlatformOutput Window::frame(const std::function<void()>& body) {
    pace_.last_start = now();
    ImGui::SetCurrentContext(context_);
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(gl_));
    take_events();
    const bool quiet = std::exchange(quiet_, false) && pending_.empty();
    if (fonts_.rebuild_due()) {
        if (fonts_.rebuild()) use_fonts();
    }

    int w = 0, h = 0, fbw = 0, fbh = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GL_GetDrawableSize(window_, &fbw, &fbh);
    const float ppp = pixels_per_point_ * gui_.zoom_factor();
    ImVec2 size(static_cast<float>(w) / ppp, static_cast<float>(h) / ppp);

    const double cpu_start = cpu_seconds();
    FrameInput input;
    std::optional<double> fixed_time;
    input.events = std::move(pending_);
    pending_.clear();
    if (raw_input_hook_) {
        RawInput raw;
        raw.events = std::move(input.events);
        GLint side = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
        if (side > 0) raw.max_texture_side = side;
        raw.screenshots = std::move(delivered_);
        delivered_.clear();
        raw_input_hook_(raw);
        input.events = std::move(raw.events);
        if (raw.max_texture_side) max_texture_side_ = *raw.max_texture_side;
        fixed_time = raw.time;
    }
    input.time = fixed_time.value_or(now());
    input.screen_size = size;
    input.pixels_per_point = ppp;
    input.window_focused = (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    gui_.begin_pass(std::move(input));
    ImGuiIO& io = ImGui::GetIO();
    feeder_->feed(io, gui_.events(), gui_.delta_time(), size);
    if (size.x > 0 && size.y > 0) io.DisplayFramebufferScale = ImVec2(fbw / size.x, fbh / size.y);

    ImGui_ImplOpenGL3_NewFrame();
    fonts_.begin_frame(true);
    ImGui::NewFrame();
    begin_root_window(size, ImVec2(0, 0));
    if (body) body();
    end_root_window();
    ImGui::Render();

    FrameDrawData draw;
    collect_draw_data(draw);
    glViewport(0, 0, fbw, fbh);
    std::array<float, 4> clear = clear_color_ ? clear_color_() : std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f};
    const std::uint64_t uploads = texture_uploads_made();
    // A check on the application that leaves the screen as it was draws nothing.
    // A busy frame's lists are hashed only up to a size (some 0.5 ms of hashing): a screen of
    // more than that paints once more when it goes quiet.
    const std::optional<std::uint64_t> drawn =
        quiet || drawn_bytes(draw) <= kHashedFrameBytes
            ? std::optional<std::uint64_t>(drawn_frame_hash(draw, fbw, fbh, clear))
            : std::nullopt;
    const bool unchanged =
        quiet && drawn && drawn == last_drawn_ && uploads == texture_uploads_seen_ && !exposed_ && !capture_;
    last_drawn_ = drawn;
    Repainter::Shown shown = Repainter::Shown::Nothing;
    if (!unchanged) {
        repainter_.paint(draw.data, {.clear = clear,
                                     .width = fbw,
                                     .height = fbh,
                                     .textures_changed = uploads != texture_uploads_seen_,
                                     .read_back = capture_,
                                     .exposed = std::exchange(exposed_, false)});
        texture_uploads_seen_ = uploads;
        if (capture_ && fbw > 0 && fbh > 0) {
            last_frame_.width = fbw;
            last_frame_.height = fbh;
            last_frame_.rgba.assign(static_cast<std::size_t>(fbw) * fbh * 4, 0);
            std::vector<std::uint8_t> flipped(last_frame_.rgba.size());
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, fbw, fbh, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
            const std::size_t row = static_cast<std::size_t>(fbw) * 4;
            for (int y = 0; y < fbh; ++y) {
                std::copy_n(flipped.data() + (fbh - 1 - y) * row, row, last_frame_.rgba.data() + y * row);
            }
            if (screenshot_wanted_) {
                screenshot_wanted_ = false;
                delivered_.push_back(std::make_shared<const Screenshot>(last_frame_));
            }
        }
        shown = repainter_.show();
        PaintCountPlugin{}.after_paint(draw);
    }
    last_frame_cpu_ = cpu_seconds() - cpu_start;

    PlatformOutput out = gui_.end_pass();
    apply(out);
    // A frame not swapped in waited for no vertical blank: the next one still comes no sooner
    // than a swap would have let it.
    if (shown != Repainter::Shown::Swapped && vsync_)
        next_repaint_ = std::max(next_repaint_, now() + kUnswappedFrameSeconds);
    if (shown == Repainter::Shown::Refused) next_repaint_ = std::min(next_repaint_, now() + kUnswappedFrameSeconds);
    fonts_.end_frame();
    // Another frame settles what is queued: it is built if asked for again, else dropped.
    if (fonts_.needs_rebuild()) next_repaint_ = 0.0;
    return out;
}

void Window::set_text_input_rect(ImVec2 at, float height) {
    const float ppp = gui_.pixels_per_point();
    const std::array<int, 4> r{static_cast<int>(std::lround(at.x * ppp)), static_cast<int>(std::lround(at.y * ppp)), 1,
                               std::max(1, static_cast<int>(std::lround(height * ppp)))};
    if (text_input_rect_ == r) return;
    text_input_rect_ = r;
    SDL_Rect rect{r[0], r[1], r[2], r[3]};
    SDL_SetTextInputRect(&rect);
}

void Window::apply(const PlatformOutput& out) {
    if (out.copied_text) set_clipboard_text(*out.copied_text);
    if (shown_cursor_ != out.cursor) {
        const auto cursor = static_cast<std::size_t>(out.cursor);
        if (cursor < cursors_.size() && cursors_[cursor]) {
            SDL_SetCursor(static_cast<SDL_Cursor*>(cursors_[cursor]));
            shown_cursor_ = out.cursor;
        }
    }
    // The candidate list opens beside the caret: an active text field's, else the editor's.
    if (imgui_ime_at_) set_text_input_rect(*imgui_ime_at_, imgui_ime_height_);
    else if (out.ime_position) set_text_input_rect(*out.ime_position, out.ime_line_height);
    next_repaint_ = out.repaint_after ? now() + *out.repaint_after : std::numeric_limits<double>::infinity();
    for (const WindowCommand& c : out.commands) {
        switch (c.kind) {
        case WindowCommand::Kind::Close: close_requested_ = true; break;
        case WindowCommand::Kind::Minimize: SDL_MinimizeWindow(window_); break;
        case WindowCommand::Kind::Maximize: SDL_MaximizeWindow(window_); break;
        case WindowCommand::Kind::Restore: SDL_RestoreWindow(window_); break;
        case WindowCommand::Kind::Title: SDL_SetWindowTitle(window_, c.text.c_str()); break;
        case WindowCommand::Kind::Focus: SDL_RaiseWindow(window_); break;
        case WindowCommand::Kind::Fullscreen: set_fullscreen(c.flag); break;
        case WindowCommand::Kind::StartDrag:
            // The window manager moves the window through the hit test (sdl_window_chrome.h).
            break;
        }
    }
}

bool Window::fullscreen() const {
    return windowed_.has_value() || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Window::set_fullscreen(bool on) {
    if (on == fullscreen()) return;
    if (windowed_) {
        const std::array<int, 4> r = *windowed_;
        windowed_.reset();
        SDL_SetWindowSize(window_, r[2], r[3]);
        SDL_SetWindowPosition(window_, r[0], r[1]);
        return;
    }
    if (!on || window_manager_running(window_)) {
        SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        return;
    }
    // No window manager to ask: the window takes its display's whole area itself.
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &bounds) != 0) return;
    std::array<int, 4> r{};
    SDL_GetWindowPosition(window_, &r[0], &r[1]);
    SDL_GetWindowSize(window_, &r[2], &r[3]);
    windowed_ = r;
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
}

void Window::run(const std::function<void()>& body) {
    while (!should_close()) {
        frame(body);
        // Idle until input or a wanted repaint; a second is a safety net for missed wakes.
        wait(1.0);
    }
}

std::string Window::renderer() const {
    const GLubyte* name = glGetString(GL_RENDERER);
    return name ? reinterpret_cast<const char*>(name) : "";
}

WindowFacts Window::facts() const {
    WindowFacts f;
    const Uint32 flags = SDL_GetWindowFlags(window_);
    f.close_requested = close_requested_;
    f.focused = (flags & SDL_WINDOW_INPUT_FOCUS) != 0;
    f.maximised = (flags & SDL_WINDOW_MAXIMIZED) != 0;
    f.minimised = (flags & SDL_WINDOW_MINIMIZED) != 0;
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GetWindowPosition(window_, &x, &y);
    f.inner_size = ImVec2(static_cast<float>(w) / pixels_per_point_, static_cast<float>(h) / pixels_per_point_);
    f.outer_position = ImVec2(static_cast<float>(x), static_cast<float>(y));
    if (SDL_GetNumVideoDisplays() > 0) f.on_monitor = rect_meets_a_monitor({x, y, w, h});
    f.previous_frame_cpu = last_frame_cpu_;
    return f;
}

void Window::apply_requests(const std::vector<WindowRequest>& requests) {
    for (const WindowRequest& r : requests) {
        switch (r.kind) {
        case WindowRequest::Kind::CancelClose: close_requested_ = false; break;
        case WindowRequest::Kind::Close: close_requested_ = true; break;
        case WindowRequest::Kind::Screenshot:
            if (capture_ && last_frame_.width > 0) {
                delivered_.push_back(std::make_shared<const Screenshot>(last_frame_));
            } else {
                capture_ = true;
                screenshot_wanted_ = true;
            }
            break;
        case WindowRequest::Kind::Restore:
            if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_);
            break;
        case WindowRequest::Kind::Focus: SDL_RaiseWindow(window_); break;
        case WindowRequest::Kind::Attention: SDL_FlashWindow(window_, SDL_FLASH_UNTIL_FOCUSED); break;
        case WindowRequest::Kind::OuterPosition:
            SDL_SetWindowPosition(window_, static_cast<int>(r.position.x), static_cast<int>(r.position.y));
            break;
        }
    }
}

void keep_gl_driver_loaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("_dri.so") != std::string::npos) static_cast<std::vector<std::string>*>(out)->push_back(name);
            return 0;
        },
        &drivers);
    for (const std::string& path : drivers) dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

Result<void> run_window_app(WindowOptions options,
                            const std::function<std::unique_ptr<WindowApp>(CreationContext&)>& create) {
    const bool undecorated = options.undecorated;
    auto opened = Window::open(std::move(options));
    if (!opened) return std::move(opened).take_error();
    Window& window = **opened;
    std::optional<SdlWindowChrome> chrome;
    if (undecorated) chrome.emplace(window);
    CreationContext context{window.gui(), window.renderer(), chrome ? &*chrome : nullptr};
    std::unique_ptr<WindowApp> app = create(context);
    if (!app) return make_error("the application could not be built");
    window.set_raw_input_hook([&](RawInput& raw) { app->raw_input_hook(window.gui(), raw); });
    window.set_clear_color([&] { return app->clear_color(); });
    for (;;) {
        WindowFrame frame;
        if (chrome) chrome->track();
        window.frame([&] {
            frame.facts = window.facts();
            app->update(window.gui(), frame);
        });
        window.apply_requests(frame.requests);
        if (window.should_close()) break;
        // Idle until input or a wanted repaint; a second is a safety net for missed wakes.
        window.wait(1.0);
    }
    // Quitting saves, then frees what a large vault holds: the person does not watch either.
    window.hide();
    app->on_exit();
    app.reset();
    keep_gl_driver_loaded();
    return {};
}

}  // namespace tavrik
