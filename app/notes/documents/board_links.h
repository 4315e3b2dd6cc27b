#pragma once
// File cards of a board (JSON Canvas) follow a moved vault item.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/notes/documents/rename_entry.h"

namespace tavrik {

// The board's text with every file card whose path re-points written with its new vault path
// ("/" separators); none when no card changed or the text is not a board.
std::optional<std::string> repoint_board_files(std::string_view board_text, const std::filesystem::path& root,
                                               const Repoint& repoint);

}  // namespace tavrik
