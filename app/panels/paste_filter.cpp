#include "app/panels/paste_filter.h"

#include "app/notes/note_ops/attachments.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {

bool filter_paste_event(PasteState& state, PasteContext& context, const InputEvent& event, InputFiles& found) {
    if (event.kind == InputEvent::Kind::Paste) {
        // The window turns Ctrl+V into a paste of the clipboard's text; with no text on the
        // clipboard (a picture) the paste is empty, and the V release asks for the picture.
        if (event.text.empty()) return true;
        state.text_paste_seen = true;
        state.picture_paste_pending = false;
        if (state.reinjected_paste == event.text) {
            state.reinjected_paste.reset();
            return true;
        }
        if (context.modal || !(context.note_focused || context.board_focused || context.board_text_focused)) return true;
        if (std::optional<std::vector<std::filesystem::path>> files = pasted_file_paths(event.text)) {
            for (std::filesystem::path& file : *files) found.pasted_files.push_back(std::move(file));
            return false;
        }
        if (is_html_picture(event.text) && context.picture_folder_known) {
            if (!context.job_running) {
                found.picture_html = event.text;
                context.job_running = true;
            }
            return false;
        }
        return true;
    }
    if (event.kind == InputEvent::Kind::Key && event.key == Key::V) {
        if (event.pressed) {
            state.paste_key_down = true;
            return true;
        }
        if (!state.paste_key_down && !state.text_paste_seen) {
            if (context.window_paste_flag) {
                state.picture_paste_pending = true;
            } else {
                found.picture_paste_requested = true;
            }
        }
        state.paste_key_down = false;
        state.text_paste_seen = false;
    }
    return true;
}

InputFiles take_input_files(GuiContext& gui, PasteState& state, PasteContext context) {
    InputFiles found;
    std::vector<bool> keep;
    keep.reserve(gui.events().size());
    for (const InputEvent& event : gui.events()) keep.push_back(filter_paste_event(state, context, event, found));
    std::size_t at = 0;
    gui.remove_events_if([&](const InputEvent&) { return !keep[at++]; });
    if (state.picture_paste_pending && !context.window_paste_flag) {
        state.picture_paste_pending = false;
        found.picture_paste_requested = true;
    }
    for (const InputEvent& event : gui.events()) {
        if (event.kind != InputEvent::Kind::FilesDropped) continue;
        for (const std::string& path : event.paths) found.dropped_files.emplace_back(path);
    }
    return found;
}

}  // namespace tavrik
