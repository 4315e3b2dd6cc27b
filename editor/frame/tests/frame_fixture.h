#pragma once
// A note editor run through whole frames of the pass in the headless harness: a settable clock,
// injected events, and the response, platform output and draw lists of the last frame.

#include <string>

#include "editor/frame/editor_ui.h"
#include "editor/layout/line_figures.h"
#include "editor/parse/parse_note.h"
#include "editor/tests/editor_fixture.h"
#include "ui/kit/harness/harness.h"

namespace tavrik::test {

struct FrameFixture {
    Harness harness;
    Theme theme = Theme::base_light();
    note_layout::NoPictures pictures;
    NoteEditor editor;
    EditorParams params;
    ImRect rect{0, 0, 800, 600};
    EditorResponse response;
    // The response of the last click's press frame.
    EditorResponse pressed;

    explicit FrameFixture(const std::string& marked_text, HarnessOptions options = {})
        : harness(options), editor(new_note_editor(doc_with_marks(marked_text), 7)) {
        params.theme = &theme;
        params.fonts = &harness.fonts();
        params.pictures = &pictures;
        params.caret_blink = false;
        // Two frames: the fonts the first one asks for are built before the second.
        frame();
        frame();
    }

    PlatformOutput frame() {
        return harness.frame([&] { response = editor_ui(editor, rect, params); });
    }
    // Moves there, presses in the next frame and releases in the one after.
    void click(ImVec2 at, Modifiers mods = {}) {
        harness.pointer_move(at);
        frame();
        harness.push(InputEvent::pointer_button({at.x, at.y}, PointerButton::Primary, true, mods));
        frame();
        pressed = response;
        harness.push(InputEvent::pointer_button({at.x, at.y}, PointerButton::Primary, false, mods));
        frame();
    }
    std::string text() const { return editor.doc.rope().to_string(); }
    std::string marks() const { return marked(editor.doc); }
};

}  // namespace tavrik::test
