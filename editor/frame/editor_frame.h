#pragma once
// One call of the editor's frame pass: everything its stages share and that lives only during
// the call (geometry, the input snapshot, the layout context, the visible rows, the response).
//
// Stages written outside this folder plug in through a small glue file here (editor/frame/
// <stage>_stage.cpp) that reads this record and calls their own folder; their folders never
// include editor/frame, so the folders form no cycle.

#include <memory>
#include <optional>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "editor/frame/editor_response.h"
#include "editor/layout/laid_line.h"
#include "editor/layout/note_line_layout.h"
#include "editor/model/note_editor.h"
#include "editor/view/text_column.h"
#include "ui/kit/gui/id.h"
#include "ui/kit/gui/input_event.h"
#include "ui/kit/gui/key.h"
#include "ui/kit/gui/response.h"

namespace tavrik {

// One read of the toolkit's input for the frame.
struct InputSnapshot {
    InputEvents events;
    double time = 0.0;
    ImVec2 scroll{0, 0};  // points, as the events gave it
    std::optional<ImVec2> pointer;  // latest position, none when unknown
    std::optional<ImVec2> hover;    // while over the window
    Modifiers modifiers;
    bool primary_pressed = false;   // went down this frame
    bool primary_down = false;
    bool primary_released = false;
    bool secondary_pressed = false;
};

// The ids derived from the editor's widget id.
struct EditorIds {
    Id text = 0;          // W
    Id scrollbar = 0;
    Id minimap = 0;
    Id minimap_shown = 0;
    Id find = 0;
    Id peek = 0;
};

EditorIds editor_ids(std::uint64_t widget_id);

struct EditorFrame {
    NoteEditor& editor;
    const EditorParams& params;
    ImRect rect;
    EditorIds ids;
    TextColumnGeometry column;
    bool writable = true;

    // The layout of this frame (stage 4) and the editor's operations' context over it.
    std::unique_ptr<note_layout::NoteLineLayout> layout;
    EditorOutput output;
    std::unique_ptr<NoteEditorContext> context;

    InputSnapshot input;
    Response text_area;
    Response scrollbar;
    std::optional<Response> minimap;

    // Stage 6: what the frame started from.
    std::vector<Selection> start_selections;
    std::uint64_t start_version = 0;

    // Stage 19: the laid-out blocks that fill the rect, top to bottom, y in screen points.
    std::vector<note_layout::PlacedLine> rows;

    EditorResponse response;

    const note_layout::LayoutContext& layout_ctx() const { return layout->context(); }
    ImDrawList* painter = nullptr;
};

}  // namespace tavrik
