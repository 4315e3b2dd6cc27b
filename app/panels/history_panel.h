#pragma once
// The history side panel: the kept versions of the note in front, newest first, each with what
// it added and removed, "Show older versions" for more, and a click that opens the version
// compare overlay on that version.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/panels/history_view.h"
#include "ui/shell/panels/versions_panel.h"

struct ImRect;

namespace tavrik {

// The rows the versions list draws for the state's listed versions, oldest first; a row's id is
// the version's position in the note's list. The newest is the same as now when its text, as
// versions are compared, is `current_text` (the note's in that form: see compared_text).
std::vector<HistoryRow> history_rows(const HistoryViewState& state, std::string_view current_text);

// The history panel of the open note at that index, drawn in `region`; a picked version opens
// the compare overlay from the next frame. Nothing is drawn without a vault folder.
void history_panel(App& app, const ImRect& region, std::size_t note_index, std::uint64_t now);

}  // namespace tavrik
