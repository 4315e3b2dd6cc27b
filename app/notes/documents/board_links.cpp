#include "app/notes/documents/board_links.h"

#include "app/process/area_state/board_tab_editor.h"
#include "core/board/canvas_read.h"
#include "core/board/canvas_write.h"
#include "core/vault/note_path.h"

namespace tavrik {

CardPathChange moved_card_path(const std::filesystem::path& root, const Repoint& repoint) {
    return [root, repoint](const std::string& file) -> std::optional<std::string> {
        const std::optional<std::filesystem::path> moved = repoint(root / std::filesystem::u8path(file));
        if (!moved) return std::nullopt;
        const std::optional<std::filesystem::path> inside = vault::strip_root(*moved, root);
        if (!inside || inside->empty()) return std::nullopt;
        std::string written = vault::lossy_utf8(inside->generic_string());
        for (char& c : written)
            if (c == '\\') c = '/';
        if (written == file) return std::nullopt;
        return written;
    };
}

std::optional<std::string> repoint_board_files(std::string_view board_text, const std::filesystem::path& root,
                                               const Repoint& repoint) {
    Result<Board> board = read_canvas(board_text);
    // A board that lost entries on reading is never written: the write would drop them.
    if (!board || board->losses.total() > 0) return std::nullopt;
    if (!repoint_file_cards(board->nodes, moved_card_path(root, repoint))) return std::nullopt;
    return write_canvas(*board);
}

}  // namespace tavrik
