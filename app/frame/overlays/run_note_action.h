#pragma once
// Carrying out the action of a picked menu entry.

#include "app/process/area_state/context_menu.h"

namespace tavrik {

struct App;

// Board actions go to their own board; editor commands to the editor of the note in front
// (dropped when no note is), which then takes the keyboard back; the spelling entries keep or
// ignore their word; a page title is asked for the address the entry names; item actions go to
// run_item_action.
void run_note_action(App& app, const NoteAction& action, double now);

}  // namespace tavrik
