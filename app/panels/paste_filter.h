#pragma once
// The input pass over a frame's events for files and pictures: pasted lists of files are taken
// out of the input (the user is asked before they are copied in), a pasted picture tag starts a
// picture job, and a V released without a text paste asks for a picture from the clipboard.
// Text pastes meant as text stay in the input.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/process/jobs/paste_job.h"
#include "ui/kit/gui/input_event.h"

namespace tavrik {

class GuiContext;

// What the frame knows when the pass runs.
struct PasteContext {
    bool modal = false;
    // The note in front's editor, a board's canvas, a board's text card has the keyboard.
    bool note_focused = false;
    bool board_focused = false;
    bool board_text_focused = false;
    bool picture_folder_known = false;
    bool job_running = false;
    // The window was asked for a paste and has not read the clipboard yet.
    bool window_paste_flag = false;
};

// What the pass found.
struct InputFiles {
    bool picture_paste_requested = false;
    // Files a pasted list named: asked about before they are copied in.
    std::vector<std::filesystem::path> pasted_files;
    // Files dropped on the window, in the order the window gave them.
    std::vector<std::filesystem::path> dropped_files;
    // A pasted picture tag to start a picture job with.
    std::optional<std::string> picture_html;
};

// The rule for one event; false: the event leaves the input.
bool filter_paste_event(PasteState& state, PasteContext& context, const InputEvent& event, InputFiles& found);

// Runs the rule over the frame's events, taking out those it removes, then serves a picture
// paste that waited for the window's paste, and collects the dropped files.
InputFiles take_input_files(GuiContext& gui, PasteState& state, PasteContext context);

}  // namespace tavrik
