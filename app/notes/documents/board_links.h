#pragma once
// File cards of a board (JSON Canvas) follow a moved vault item.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/notes/documents/rename_entry.h"
#include "app/process/area_state/board_files.h"
#include "core/board/board.h"

namespace tavrik {

// A file card's vault path to its new vault path ("/" separators) after a move; none when the
// card's file didn't move.
CardPathChange moved_card_path(const std::filesystem::path& root, const Repoint& repoint);

// The board's text, as the board writer writes it, with every file card that re-points
// changed; none when no card changed, the text is not a board, or reading it lost entries.
std::optional<std::string> repoint_board_files(std::string_view board_text, const std::filesystem::path& root,
                                               const Repoint& repoint);

}  // namespace tavrik
