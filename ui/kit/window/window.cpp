#include "ui/kit/window/window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <dlfcn.h>
#include <link.h>
#include <time.h>

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_opengl3.h>

#include "core/markdown/unicode_text.h"
#include "fs/disk_fs.h"
#include "perf/collector.h"
#include "ui/kit/gui/imgui_input.h"
#include "ui/kit/gui/root_window.h"
#include "ui/kit/paint/layers.h"
#include "ui/kit/paint/paint_count.h"
#include "ui/kit/paint/png_encode.h"
#include "ui/kit/paint/textures_held.h"
#include "ui/kit/window/glfw_window_chrome.h"
#include "ui/kit/window/key_translation.h"

namespace tavrik {
namespace {

std::optional<Key> key_from_glfw(int key) {
    if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) return static_cast<Key>(static_cast<int>(Key::A) + key - GLFW_KEY_A);
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) return static_cast<Key>(static_cast<int>(Key::Num0) + key - GLFW_KEY_0);
    if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9) return static_cast<Key>(static_cast<int>(Key::Num0) + key - GLFW_KEY_KP_0);
    if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F25) return static_cast<Key>(static_cast<int>(Key::F1) + key - GLFW_KEY_F1);
    switch (key) {
    case GLFW_KEY_DOWN: return Key::ArrowDown;
    case GLFW_KEY_LEFT: return Key::ArrowLeft;
    case GLFW_KEY_RIGHT: return Key::ArrowRight;
    case GLFW_KEY_UP: return Key::ArrowUp;
    case GLFW_KEY_ESCAPE: return Key::Escape;
    case GLFW_KEY_TAB: return Key::Tab;
    case GLFW_KEY_BACKSPACE: return Key::Backspace;
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER: return Key::Enter;
    case GLFW_KEY_SPACE: return Key::Space;
    case GLFW_KEY_INSERT: return Key::Insert;
    case GLFW_KEY_DELETE: return Key::Delete;
    case GLFW_KEY_HOME: return Key::Home;
    case GLFW_KEY_END: return Key::End;
    case GLFW_KEY_PAGE_UP: return Key::PageUp;
    case GLFW_KEY_PAGE_DOWN: return Key::PageDown;
    case GLFW_KEY_MINUS:
    case GLFW_KEY_KP_SUBTRACT: return Key::Minus;
    case GLFW_KEY_KP_ADD: return Key::Plus;
    case GLFW_KEY_EQUAL:
    case GLFW_KEY_KP_EQUAL: return Key::Equals;
    case GLFW_KEY_COMMA: return Key::Comma;
    case GLFW_KEY_PERIOD:
    case GLFW_KEY_KP_DECIMAL: return Key::Period;
    case GLFW_KEY_SLASH:
    case GLFW_KEY_KP_DIVIDE: return Key::Slash;
    case GLFW_KEY_BACKSLASH: return Key::Backslash;
    case GLFW_KEY_SEMICOLON: return Key::Semicolon;
    case GLFW_KEY_LEFT_BRACKET: return Key::OpenBracket;
    case GLFW_KEY_RIGHT_BRACKET: return Key::CloseBracket;
    case GLFW_KEY_GRAVE_ACCENT: return Key::Backtick;
    case GLFW_KEY_APOSTROPHE: return Key::Quote;
    case GLFW_KEY_WORLD_1: return Key::IntlBackslash;
    case GLFW_KEY_LEFT_SHIFT: return Key::ShiftLeft;
    case GLFW_KEY_RIGHT_SHIFT: return Key::ShiftRight;
    case GLFW_KEY_LEFT_CONTROL: return Key::ControlLeft;
    case GLFW_KEY_RIGHT_CONTROL: return Key::ControlRight;
    case GLFW_KEY_LEFT_ALT: return Key::AltLeft;
    case GLFW_KEY_RIGHT_ALT: return Key::AltRight;
    case GLFW_KEY_LEFT_SUPER: return Key::SuperLeft;
    case GLFW_KEY_RIGHT_SUPER: return Key::SuperRight;
    default: return std::nullopt;
    }
}

Window* self(GLFWwindow* w) { return static_cast<Window*>(glfwGetWindowUserPointer(w)); }

void on_key(GLFWwindow* w, int glfw_key, int, int action, int mods) {
    Window* win = self(w);
    std::optional<Key> key = key_from_glfw(glfw_key);
    if (!key) return;
    Modifiers m = win->modifiers_from_glfw(mods);
    win->push_event(translate_key(*key, action != GLFW_RELEASE, action == GLFW_REPEAT, m,
                                  [win] { return win->clipboard_text(); }));
}

void on_char(GLFWwindow* w, unsigned int cp) {
    if (cp < 0x20 || cp == 0x7F || cp > 0x10FFFF) return;
    std::string text;
    mdtext::append_utf8(text, static_cast<char32_t>(cp));
    Window* win = self(w);
    win->push_event(InputEvent::typed(std::move(text)));
    for (InputEvent& e : typed_key_events(static_cast<char32_t>(cp), win->held_modifiers())) win->push_event(std::move(e));
}

void on_cursor(GLFWwindow* w, double x, double y) {
    Window* win = self(w);
    float ppp = win->gui().pixels_per_point();
    win->push_event(InputEvent::pointer_moved({static_cast<float>(x) / ppp, static_cast<float>(y) / ppp}));
}

void on_button(GLFWwindow* w, int button, int action, int mods) {
    Window* win = self(w);
    PointerButton b;
    if (button == GLFW_MOUSE_BUTTON_LEFT) b = PointerButton::Primary;
    else if (button == GLFW_MOUSE_BUTTON_RIGHT) b = PointerButton::Secondary;
    else if (button == GLFW_MOUSE_BUTTON_MIDDLE) b = PointerButton::Middle;
    else return;
    double x = 0, y = 0;
    glfwGetCursorPos(w, &x, &y);
    float ppp = win->gui().pixels_per_point();
    win->push_event(InputEvent::pointer_button({static_cast<float>(x) / ppp, static_cast<float>(y) / ppp}, b,
                                               action == GLFW_PRESS, win->modifiers_from_glfw(mods)));
}

void on_scroll(GLFWwindow* w, double dx, double dy) {
    constexpr float points_per_line = 50.0f;
    self(w)->push_event(InputEvent::scroll({static_cast<float>(dx) * points_per_line, static_cast<float>(dy) * points_per_line}));
}

void on_enter(GLFWwindow* w, int entered) {
    if (!entered) self(w)->push_event(InputEvent::pointer_gone());
}

void on_focus(GLFWwindow* w, int focused) {
    InputEvent e = InputEvent::of(InputEvent::Kind::WindowFocus);
    e.pressed = focused != 0;
    self(w)->push_event(e);
}

void on_drop(GLFWwindow* w, int count, const char** paths) {
    Window* win = self(w);
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i) {
        if (paths[i]) list.emplace_back(paths[i]);
    }
    double x = 0, y = 0;
    glfwGetCursorPos(w, &x, &y);
    float ppp = win->gui().pixels_per_point();
    win->push_event(InputEvent::files_dropped(std::move(list), {static_cast<float>(x) / ppp, static_cast<float>(y) / ppp}));
}

void on_refresh(GLFWwindow*) {}

bool rect_meets_a_monitor(const std::array<int, 4>& r) {
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    for (int i = 0; i < count; ++i) {
        int mx = 0, my = 0, mw = 0, mh = 0;
        glfwGetMonitorWorkarea(monitors[i], &mx, &my, &mw, &mh);
        if (r[0] < mx + mw && r[0] + r[2] > mx && r[1] < my + mh && r[1] + r[3] > my) return true;
    }
    return false;
}

// A window up to this size a side is drawn as asked; the window manager keeps it on the screen.
constexpr int kAskMonitorsAbove = 4096;

void fit_to_largest_monitor(int& width, int& height) {
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    int largest_w = 0, largest_h = 0;
    for (int i = 0; i < count; ++i) {
        int mx = 0, my = 0, mw = 0, mh = 0;
        glfwGetMonitorWorkarea(monitors[i], &mx, &my, &mw, &mh);
        largest_w = std::max(largest_w, mw);
        largest_h = std::max(largest_h, mh);
    }
    if (largest_w > 0) width = std::clamp(width, 1, largest_w);
    if (largest_h > 0) height = std::clamp(height, 1, largest_h);
}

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

Modifiers Window::modifiers_from_glfw(int mods) const {
    Modifiers m;
    m.alt = mods & GLFW_MOD_ALT;
    m.ctrl = mods & GLFW_MOD_CONTROL;
    m.shift = mods & GLFW_MOD_SHIFT;
    m.mac_cmd = false;
    m.command = m.ctrl;
    return m;
}

Modifiers Window::held_modifiers() const {
    auto down = [&](int a, int b) {
        return glfwGetKey(window_, a) == GLFW_PRESS || glfwGetKey(window_, b) == GLFW_PRESS;
    };
    int mods = 0;
    if (down(GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT)) mods |= GLFW_MOD_ALT;
    if (down(GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL)) mods |= GLFW_MOD_CONTROL;
    if (down(GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT)) mods |= GLFW_MOD_SHIFT;
    return modifiers_from_glfw(mods);
}

Result<std::unique_ptr<Window>> Window::open(WindowOptions options) {
    // "open the window" in its own steps: the window with its GL context, the fonts found
    // through fontconfig, and the glyph atlas of the fonts the first frame starts with.
    const PerfClock::time_point opening = PerfClock::now();
    if (!glfwInit()) return make_error("Cannot start the window system (is a display available?).");
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_VISIBLE, options.visible ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_TRANSPARENT_FRAMEBUFFER, options.transparent ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_MAXIMIZED, options.maximised ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_DECORATED, options.undecorated ? GLFW_FALSE : GLFW_TRUE);
    // A size no screen here can show (a damaged session file) is cut to the largest work area.
    // Only then are the monitors asked: under LeakSanitizer, asking them leaves it a stale
    // thread-local block that can stop its leak check at exit.
    if (options.width > kAskMonitorsAbove || options.height > kAskMonitorsAbove)
        fit_to_largest_monitor(options.width, options.height);
    GLFWwindow* w = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
    if (!w) {
        glfwTerminate();
        return make_error("Cannot open a window with OpenGL 3.");
    }
    const PerfClock::time_point finding_fonts = PerfClock::now();
    std::unique_ptr<Window> win(new Window());
    const double fonts_ms = std::chrono::duration<double, std::milli>(PerfClock::now() - finding_fonts).count();
    win->window_ = w;
    glfwSetWindowUserPointer(w, win.get());
    glfwMakeContextCurrent(w);
    glfwSwapInterval(options.vsync ? 1 : 0);
    if (options.min_width > 0 || options.min_height > 0) {
        glfwSetWindowSizeLimits(w, options.min_width > 0 ? options.min_width : GLFW_DONT_CARE,
                                options.min_height > 0 ? options.min_height : GLFW_DONT_CARE, GLFW_DONT_CARE,
                                GLFW_DONT_CARE);
    }
    if (options.position && (!options.position_rect || rect_meets_a_monitor(*options.position_rect))) {
        glfwSetWindowPos(w, options.position->first, options.position->second);
    }

    float sx = 1.0f, sy = 1.0f;
    glfwGetWindowContentScale(w, &sx, &sy);
    win->pixels_per_point_ = sx > 0.0f ? sx : 1.0f;

    win->context_ = ImGui::CreateContext(win->fonts_.atlas());
    ImGui::SetCurrentContext(win->context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    // Sizes are in points; ImGui rasterises them at the framebuffer's scale.
    ImGui::GetStyle().FontSizeBase = 14.0f;
    win->gui_.attach_to_current_imgui();
    win->gui_.fonts = &win->fonts_;
    win->gui_.set_wake_callback([] { glfwPostEmptyEvent(); });
    win->feeder_ = new ImGuiInputFeeder();
    win->feeder_->install(io);
    Window* raw = win.get();
    win->feeder_->clipboard_text = [raw] { return raw->clipboard_text(); };
    win->feeder_->set_clipboard_text = [raw](std::string text) { raw->gui_.copy_text(std::move(text)); };
    win->fonts_.set_default_size(14.0f * win->pixels_per_point_);

    glfwSetKeyCallback(w, on_key);
    glfwSetCharCallback(w, on_char);
    glfwSetCursorPosCallback(w, on_cursor);
    glfwSetMouseButtonCallback(w, on_button);
    glfwSetScrollCallback(w, on_scroll);
    glfwSetCursorEnterCallback(w, on_enter);
    glfwSetWindowFocusCallback(w, on_focus);
    glfwSetWindowRefreshCallback(w, on_refresh);
    glfwSetDropCallback(w, on_drop);

    // Indexed by CursorIcon; GLFW 3.3 has no zoom, grab, not-allowed or diagonal resize shapes,
    // so near ones stand in (the crosshair for both diagonals).
    const int shapes[] = {GLFW_ARROW_CURSOR,   GLFW_HAND_CURSOR,    GLFW_IBEAM_CURSOR, GLFW_CROSSHAIR_CURSOR,
                          GLFW_HRESIZE_CURSOR, GLFW_VRESIZE_CURSOR, GLFW_HAND_CURSOR,  GLFW_HAND_CURSOR,
                          GLFW_ARROW_CURSOR,   GLFW_CROSSHAIR_CURSOR, GLFW_CROSSHAIR_CURSOR};
    for (int shape : shapes) win->cursors_.push_back(glfwCreateStandardCursor(shape));

    if (!ImGui_ImplOpenGL3_Init("#version 130")) return make_error("Cannot start the OpenGL renderer.");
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
        ImGui::DestroyContext(context_);
    }
    delete feeder_;
    for (void* c : cursors_) {
        if (c) glfwDestroyCursor(static_cast<GLFWcursor*>(c));
    }
    if (window_) glfwDestroyWindow(window_);
    glfwTerminate();
}

void Window::use_fonts() {
    // The renderer creates and updates the atlas's textures itself as glyphs are added.
    ImGui::GetIO().FontDefault = fonts_.default_font();
}

std::string Window::clipboard_text() const {
    const char* text = glfwGetClipboardString(window_);
    return text ? text : "";
}

void Window::set_clipboard_text(const std::string& text) { glfwSetClipboardString(window_, text.c_str()); }

bool Window::should_close() const { return glfwWindowShouldClose(window_); }

void Window::hide() {
    if (window_) glfwHideWindow(window_);
}

void Window::wait(double max_wait) {
    double now = glfwGetTime();
    double until = std::min(now + max_wait, next_repaint_);
    if (until > now) glfwWaitEventsTimeout(until - now);
    else glfwPollEvents();
}

PlatformOutput Window::frame(const std::function<void()>& body) {
    ImGui::SetCurrentContext(context_);
    glfwMakeContextCurrent(window_);
    glfwPollEvents();
    if (fonts_.rebuild_due()) {
        if (fonts_.rebuild()) use_fonts();
    }

    int w = 0, h = 0, fbw = 0, fbh = 0;
    glfwGetWindowSize(window_, &w, &h);
    glfwGetFramebufferSize(window_, &fbw, &fbh);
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
    input.time = fixed_time.value_or(glfwGetTime());
    input.screen_size = size;
    input.pixels_per_point = ppp;
    input.window_focused = glfwGetWindowAttrib(window_, GLFW_FOCUSED) != 0;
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
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(&draw.data);
    PaintCountPlugin{}.after_paint(draw);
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
    last_frame_cpu_ = cpu_seconds() - cpu_start;
    glfwSwapBuffers(window_);

    PlatformOutput out = gui_.end_pass();
    apply(out);
    fonts_.end_frame();
    // Another frame settles what is queued: it is built if asked for again, else dropped.
    if (fonts_.needs_rebuild()) next_repaint_ = 0.0;
    return out;
}

void Window::apply(const PlatformOutput& out) {
    if (out.copied_text) set_clipboard_text(*out.copied_text);
    auto cursor = static_cast<std::size_t>(out.cursor);
    if (cursor < cursors_.size()) glfwSetCursor(window_, static_cast<GLFWcursor*>(cursors_[cursor]));
    next_repaint_ = out.repaint_after ? glfwGetTime() + *out.repaint_after : std::numeric_limits<double>::infinity();
    for (const WindowCommand& c : out.commands) {
        switch (c.kind) {
        case WindowCommand::Kind::Close: glfwSetWindowShouldClose(window_, GLFW_TRUE); break;
        case WindowCommand::Kind::Minimize: glfwIconifyWindow(window_); break;
        case WindowCommand::Kind::Maximize: glfwMaximizeWindow(window_); break;
        case WindowCommand::Kind::Restore: glfwRestoreWindow(window_); break;
        case WindowCommand::Kind::Title: glfwSetWindowTitle(window_, c.text.c_str()); break;
        case WindowCommand::Kind::Focus: glfwFocusWindow(window_); break;
        case WindowCommand::Kind::Fullscreen:
            if (c.flag && !fullscreen_) {
                GLFWmonitor* monitor = glfwGetPrimaryMonitor();
                const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
                if (mode) {
                    glfwGetWindowPos(window_, &windowed_[0], &windowed_[1]);
                    glfwGetWindowSize(window_, &windowed_[2], &windowed_[3]);
                    glfwSetWindowMonitor(window_, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
                    fullscreen_ = true;
                }
            } else if (!c.flag && fullscreen_) {
                glfwSetWindowMonitor(window_, nullptr, windowed_[0], windowed_[1], windowed_[2], windowed_[3], 0);
                fullscreen_ = false;
            }
            break;
        case WindowCommand::Kind::StartDrag:
            // GLFW 3.3 cannot hand a drag to the window manager.
            break;
        }
    }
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
    f.close_requested = glfwWindowShouldClose(window_);
    f.focused = glfwGetWindowAttrib(window_, GLFW_FOCUSED) != 0;
    f.maximised = glfwGetWindowAttrib(window_, GLFW_MAXIMIZED) != 0;
    f.minimised = glfwGetWindowAttrib(window_, GLFW_ICONIFIED) != 0;
    int w = 0, h = 0, x = 0, y = 0;
    glfwGetWindowSize(window_, &w, &h);
    glfwGetWindowPos(window_, &x, &y);
    f.inner_size = ImVec2(static_cast<float>(w) / pixels_per_point_, static_cast<float>(h) / pixels_per_point_);
    f.outer_position = ImVec2(static_cast<float>(x), static_cast<float>(y));
    int count = 0;
    glfwGetMonitors(&count);
    if (count > 0) f.on_monitor = rect_meets_a_monitor({x, y, w, h});
    f.previous_frame_cpu = last_frame_cpu_;
    return f;
}

void Window::apply_requests(const std::vector<WindowRequest>& requests) {
    for (const WindowRequest& r : requests) {
        switch (r.kind) {
        case WindowRequest::Kind::CancelClose: glfwSetWindowShouldClose(window_, GLFW_FALSE); break;
        case WindowRequest::Kind::Close: glfwSetWindowShouldClose(window_, GLFW_TRUE); break;
        case WindowRequest::Kind::Screenshot:
            if (capture_ && last_frame_.width > 0) {
                delivered_.push_back(std::make_shared<const Screenshot>(last_frame_));
            } else {
                capture_ = true;
                screenshot_wanted_ = true;
            }
            break;
        case WindowRequest::Kind::Restore:
            if (glfwGetWindowAttrib(window_, GLFW_ICONIFIED)) glfwRestoreWindow(window_);
            break;
        case WindowRequest::Kind::Focus: glfwFocusWindow(window_); break;
        case WindowRequest::Kind::Attention: glfwRequestWindowAttention(window_); break;
        case WindowRequest::Kind::OuterPosition:
            glfwSetWindowPos(window_, static_cast<int>(r.position.x), static_cast<int>(r.position.y));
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
    std::optional<GlfwWindowChrome> chrome;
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
