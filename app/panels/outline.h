#pragma once
// The outline of the note in front: its headings from the editor's parse, the heading the
// caret is under, and moving the caret to a clicked heading.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/process/vault_state/outline_cache.h"

#include <imgui_internal.h>

namespace tavrik {

struct App;

// The headings of the open note at that index, rebuilt only after an edit or for another note.
const std::vector<OutlineHeading>& outline_of(App& app, OutlineCache& cache, std::size_t note_index);
// The last heading at or above the caret's line (1-based), none above the first heading.
std::optional<std::size_t> current_heading(const std::vector<OutlineHeading>& entries, std::size_t caret_line);
// Puts the caret at the start of the heading's line (within the text) and gives the note focus.
void go_to_outline_line(App& app, std::size_t note_index, std::size_t line);

// Draws the outline of the note at `note_index` in the panel's region (the heading under the
// caret marked) and moves the caret to a clicked heading.
void outline_side_panel(App& app, const ImRect& region, std::size_t note_index);

}  // namespace tavrik
