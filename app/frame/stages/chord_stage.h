#pragma once
// The frame's command chords: every key press that a chord in force matches runs its command
// through the runner, in the order pressed, and Ctrl with a digit places a tab of the focused
// group. The keys that ran a command are taken out of the frame's input, so the editors and
// fields drawn later do not act on them too. Nothing runs while the settings window, a
// dialog, a menu or the palette is open: those take their own keys.

#include <optional>
#include <span>
#include <vector>

#include "app/process/tabs/tab_groups.h"
#include "ui/kit/gui/input_event.h"
#include "ui/shell/commands/chord_matcher.h"

namespace tavrik {

struct App;
class GuiContext;

// The chords in force: each built-in command's binding or default chord, in table order, then
// the extra commands' chords. Board commands only while a board is in front.
std::vector<commands::ChordInForce> chords_in_force(const App& app);

// The key press that made a clipboard event (Shift+Delete cuts, Ctrl+Insert copies), for the
// chords bound to those keys; none for an event of another kind or of unknown origin.
std::optional<InputEvent> clipboard_key(const InputEvent& event);

// The tab Ctrl+1…8 (that position) or Ctrl+9 (the last) places, or none for any other key or a
// position beyond the group's tabs.
std::optional<TabId> tab_at_digit(const EditorGroup& group, const InputEvent& event);

void run_chord_stage(App& app, GuiContext& gui, double now);

}  // namespace tavrik
