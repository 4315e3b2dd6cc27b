#pragma once
// The board editor of an open board tab: a BoardView behind the BoardEditor the application
// talks to. A board that lost anything on reading, or whose newer file could not be read, is
// shown read-only and never saved.

#include <memory>
#include <string_view>
#include <vector>

#include "app/process/area_state/board_files.h"
#include "shared/result.h"

namespace tavrik {

// Re-points every file card the change moves; true when any did.
bool repoint_file_cards(std::vector<BoardNode>& nodes, const CardPathChange& change);

// The reader's message when the text is no board.
Result<std::unique_ptr<BoardEditor>> open_board_editor(std::string_view text, std::uint64_t gui_id);

}  // namespace tavrik
