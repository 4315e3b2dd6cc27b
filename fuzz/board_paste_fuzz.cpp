// Pasting arbitrary text onto a board: no crash, every pasted arrow joins two cards of the
// board, and the board written after the paste reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/board/board_undo.h"
#include "core/board/canvas_read.h"
#include "core/board/canvas_write.h"
#include "editor/board/board_clipboard.h"
#include "editor/board/board_edits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrik;
    Result<Board> start = read_canvas(R"({"nodes":[{"id":"a","x":0,"y":0}],"edges":[]})");
    BoardView view = new_board_view(std::move(*start));
    paste_board_text(view, std::string(reinterpret_cast<const char*>(data), size), 10, 20);
    for (const BoardEdge& e : view.board.edges)
        if (!find_canvas_node(view.board.nodes, e.from_node) || !find_canvas_node(view.board.nodes, e.to_node))
            __builtin_trap();
    const std::string written = write_canvas(view.board);
    Result<Board> again = read_canvas(written);
    if (!again || write_canvas(*again) != written) __builtin_trap();
    board_undo(view);
    if (view.board.nodes.size() != 1) __builtin_trap();
    return 0;
}
