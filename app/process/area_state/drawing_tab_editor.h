#pragma once
// The drawing side of BoardFiles: a drawing tab's editor around a DrawingView. A file with
// elements that could not be read opens read-only with a notice and is never saved.

#include <memory>

#include "app/process/area_state/board_files.h"
#include "editor/drawing/drawing_view.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {

// The editor of one drawing; `clock` stamps changed elements. The theme and face are the
// app's own, read at every frame.
Result<std::unique_ptr<BoardEditor>> open_drawing_editor(std::string_view text, std::uint64_t gui_id, const Theme& theme,
                                                         const FontFace& face, DrawingClock clock = system_clock_ms);

}  // namespace tavrik
