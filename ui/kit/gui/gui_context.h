#pragma once
// What this app adds to a Dear ImGui context: the frame's ordered input events, a settable
// clock, a pass counter, typed per-id memory, animations, repaint requests (from any thread),
// keyboard focus, the pointer cursor, clipboard output, window commands and the accessibility
// tree. One GuiContext belongs to one ImGui context (found through its io.UserData).

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/gui/access_tree.h"
#include "ui/kit/gui/animation.h"
#include "ui/kit/gui/cursor.h"
#include "ui/kit/gui/id.h"
#include "ui/kit/gui/id_memory.h"
#include "ui/kit/gui/input_event.h"

namespace tavrik {

class FontRegistry;

inline constexpr float default_animation_time = 1.0f / 12.0f;

struct WindowCommand {
    enum class Kind : std::uint8_t { Close, Minimize, Maximize, Restore, Fullscreen, Title, StartDrag, Focus };
    Kind kind = Kind::Close;
    bool flag = false;
    std::string text;
    friend bool operator==(const WindowCommand&, const WindowCommand&) = default;
};

struct FrameInput {
    InputEvents events;
    double time = 0.0;
    ImVec2 screen_size{1280, 800};
    float pixels_per_point = 1.0f;
    bool window_focused = true;
};

// The input method's composition that shows until it is committed or cancelled.
struct Composition {
    std::string text;  // never empty
    std::optional<CharIdx> cursor;  // in characters; none: at the end
};

// Where a pass's events are cut (see `GuiContext::begin_pass`); their size when they are not.
// `tapped` and `tapped_buttons` are the keys and pointer buttons pressed and let go in the pass
// before: ImGui lets go of them only at the start of this one, so a press of one of them waits a
// pass more.
std::size_t pass_cut(const InputEvents& events, const std::vector<Key>& tapped = {},
                     const std::vector<PointerButton>& tapped_buttons = {});
// The keys both pressed and let go in these events.
std::vector<Key> tapped_keys(const InputEvents& events);
// The pointer buttons both pressed and let go in these events.
std::vector<PointerButton> tapped_buttons(const InputEvents& events);

struct PlatformOutput {
    std::optional<std::string> copied_text;
    CursorIcon cursor = CursorIcon::Default;
    // Seconds after this pass's time at which another pass is wanted; none: wait for input.
    std::optional<double> repaint_after;
    std::vector<WindowCommand> commands;
    // Where the input method's candidate window belongs while a text field has focus.
    std::optional<ImVec2> ime_position;
    float ime_line_height = 0.0f;  // points
};

// What a focused widget keeps for itself instead of letting it move or clear focus. Tab moves
// focus and Escape clears it unless locked; arrow keys never move focus here, so `arrows` only
// tells other readers of the event list that the focused widget uses them.
struct FocusLock {
    bool tab = false;
    bool arrows = false;
    bool escape = false;
};

// A font a painted text drew glyphs with: its family, weight and optical size as asked, and its
// size in physical pixels.
struct PaintedFont {
    std::string family;
    float weight = 0;
    float opsz = 0;
    float size_px = 0;
};

struct PaintedText {
    std::string text;
    ImRect rect;
    std::vector<PaintedFont> fonts{};
};

class GuiContext {
public:
    GuiContext() = default;
    GuiContext(const GuiContext&) = delete;
    GuiContext& operator=(const GuiContext&) = delete;

    // Ties this to the current ImGui context (its io.UserData).
    void attach_to_current_imgui();

    // A pass takes either typed text or one key that acts on it (an editing key such as Enter,
    // Backspace, Tab or an arrow, or a chord: a key pressed with Ctrl, Alt or the command key)
    // with its release; a second press of one key, and whatever follows, waits for the next
    // pass, which is asked for. A pointer button's presses and releases wait for the text typed
    // before them, and keys and text after them wait too; moves and the wheel never cut. Readers
    // of a pass take its keys in their own order (the chords run before the editor, ImGui's text
    // editor takes text before keys), so this keeps the order pressed however many keys a frame
    // brings: every widget, ImGui's text editor among them, sees each press, a field has its
    // text before the key that ends it, and keys typed after a chord reach what the chord gave
    // the focus to.
    void begin_pass(FrameInput input);
    // Whether events wait for a later pass as above (on by default).
    void set_one_press_per_pass(bool on) { one_press_per_pass_ = on; }
    // A text editor takes the keyboard from the next pass on: ImGui drops what is typed in the
    // pass it starts editing, so the next pass's events wait one pass more (never two in a row).
    void text_editor_starting() { editor_starting_ = true; }
    bool has_held_events() const { return !held_events_.empty(); }
    PlatformOutput end_pass();

    // Cumulative number of passes begun; the first pass is 1.
    std::uint64_t pass() const { return pass_; }
    double time() const { return time_; }
    float delta_time() const { return delta_time_; }
    float pixels_per_point() const { return pixels_per_point_; }
    // The GUI zoom factor: the window multiplies its pixels per point by it from the next pass,
    // so everything is laid out, and text rasterised, at the zoomed size. 1 is no zoom.
    float zoom_factor() const { return zoom_factor_; }
    void set_zoom_factor(float zoom) { zoom_factor_ = zoom > 0.0f ? zoom : 1.0f; }
    ImVec2 screen_size() const { return screen_size_; }
    // The window shows and has the keyboard: not minimised, not in the background.
    bool window_focused() const { return window_focused_; }
    const InputEvents& events() const { return events_; }
    // The composition the events so far have left showing, for the text field that has focus.
    const std::optional<Composition>& composition() const { return composition_; }
    // Takes the pass's first press of the key with exactly these modifiers out of events(), so
    // widgets later in the pass do not see it. False if there was none.
    bool consume_key(Key key, Modifiers mods = {});
    // Takes every event the test picks out of events(), for a reader that keeps keys to itself.
    void remove_events_if(const std::function<bool(const InputEvent&)>& pick);
    // Keeps the pass's keyboard events (keys, text, composition, the clipboard keys) out of
    // events() until `release_keyboard` puts them back where they were: what is drawn before a
    // modal never sees the keys meant for it. A new pass drops what was never released.
    void hold_keyboard();
    void release_keyboard();
    const Modifiers& modifiers() const { return modifiers_; }

    IdMemory& memory() { return memory_; }

    float animate_bool(Id id, bool value, float duration = default_animation_time,
                       Easing easing = Easing::Linear);
    float animate_value(Id id, float target, float duration = default_animation_time,
                        Easing easing = Easing::Linear);

    // Safe from any thread; the earliest request wins.
    void request_repaint() { request_repaint_after(0.0); }
    void request_repaint_after(double seconds);
    // Called (from the requesting thread) when a repaint is asked outside a pass, so a sleeping
    // loop wakes; one asked during a pass goes out with its output.
    void set_wake_callback(std::function<void()> wake);

    // Focus: kept from pass to pass while the widget keeps registering itself.
    void register_focusable(Id id);
    void request_focus(Id id);
    void surrender_focus(Id id);
    bool has_focus(Id id) const { return focused_ && *focused_ == id; }
    std::optional<Id> focused() const { return focused_; }
    bool gained_focus(Id id) const { return has_focus(id) && focused_last_pass_ != focused_; }
    void lock_focus(Id id, FocusLock lock);
    // The widgets registered as focusable so far in this pass, in order.
    const std::vector<Id>& focusables() const { return focusables_; }

    void set_cursor(CursorIcon cursor) { output_.cursor = cursor; }
    void copy_text(std::string text) { output_.copied_text = std::move(text); }
    void send_command(WindowCommand command) { output_.commands.push_back(std::move(command)); }
    void set_ime_position(ImVec2 pos, float line_height = 0.0f) {
        output_.ime_position = pos;
        output_.ime_line_height = line_height;
    }

    void set_accessibility(bool on) { accessibility_on_ = on; }
    AccessTree& access_tree() { return access_tree_; }
    const AccessTree& access_tree() const { return access_tree_; }

    FontRegistry* fonts = nullptr;

    // Tests turn this on to see which texts were painted where.
    bool log_painted_text = false;
    std::vector<PaintedText>& painted_text() { return painted_text_; }

private:
    void apply_focus_keys();

    std::uint64_t pass_ = 0;
    double time_ = 0.0;
    std::optional<Composition> composition_;
    float delta_time_ = 0.0f;
    float pixels_per_point_ = 1.0f;
    float zoom_factor_ = 1.0f;
    ImVec2 screen_size_{0, 0};
    bool window_focused_ = true;
    InputEvents events_;
    InputEvents held_events_;  // for the next pass
    // hold_keyboard's events, each with its place among the events left.
    std::vector<std::pair<std::size_t, InputEvent>> keyboard_held_;
    std::vector<Key> tapped_;  // pressed and let go in the pass before
    std::vector<PointerButton> tapped_buttons_;  // likewise
    bool one_press_per_pass_ = true;
    bool editor_starting_ = false;
    bool waited_last_pass_ = false;
    Modifiers modifiers_;
    IdMemory memory_;
    PlatformOutput output_;

    std::mutex repaint_mutex_;
    std::optional<double> repaint_at_;  // absolute time on this context's clock
    // Between begin_pass and end_pass: a repaint asked then is handed out at the pass's end,
    // and the loop needs no wake for it.
    bool in_pass_ = false;
    std::function<void()> wake_;

    std::optional<Id> focused_;
    std::optional<Id> focused_last_pass_;
    std::optional<Id> focus_request_;
    std::optional<Id> focus_lock_id_;
    FocusLock focus_lock_;
    std::vector<Id> focusables_;
    std::vector<Id> focusables_last_pass_;
    bool focus_seen_ = false;

    bool accessibility_on_ = false;
    AccessTree access_tree_;
    std::vector<PaintedText> painted_text_;
};

// The GuiContext of the current ImGui context; asserts there is one.
GuiContext& gui();
GuiContext* gui_if_any();

}  // namespace tavrik
