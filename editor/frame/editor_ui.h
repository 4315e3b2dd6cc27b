#pragma once
// The note editor's frame pass: called once per frame for every visible note tab (and in
// compact mode for a board's text cards). It reads the frame's input, changes the note, lays
// out and paints the visible part, shows the popups and returns what the application must act
// on. It never changes the params.

#include <imgui.h>
#include <imgui_internal.h>

#include "editor/frame/editor_response.h"
#include "editor/model/note_editor.h"

namespace tavrik {

// `rect` is the editor's rectangle in screen points inside the current toolkit region. The
// params' theme and fonts must be set.
EditorResponse editor_ui(NoteEditor& editor, const ImRect& rect, const EditorParams& params);

}  // namespace tavrik
