// The JSON Canvas reader on arbitrary bytes: no crash; it reads what the file read whole as JSON
// and then card by card reads (the same board, or the same refusal); every card it reads lies
// within the board's range; and what it reads is written so that reading it again loses
// nothing and writes the same text (write after read is a fixpoint).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/board/canvas_read.h"
#include "core/board/canvas_write.h"
#include "core/board/tests/canvas_oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tavrik::Result<tavrik::Board> board = tavrik::read_canvas(text);
    tavrik::Result<tavrik::Board> oracle = tavrik::board_testing::read_through_objects(text);
    if (board.ok() != oracle.ok()) __builtin_trap();
    if (!board) {
        if (board.error() != oracle.error()) __builtin_trap();
        return 0;
    }
    if (board->nodes.size() != oracle->nodes.size()) __builtin_trap();
    for (std::size_t i = 0; i < board->nodes.size(); ++i) {
        tavrik::BoardNode read = board->nodes[i], expected = oracle->nodes[i];
        read.id = expected.id = "";  // a card without an id of text gets a new one each time
        if (!(read == expected)) __builtin_trap();
    }
    for (const tavrik::BoardNode& card : board->nodes)
        for (float v : {card.x, card.y, card.width, card.height})
            if (!(std::fabs(v) <= tavrik::kMaxBoardCoordinate)) __builtin_trap();
    if (board->edges.size() != oracle->edges.size()) __builtin_trap();
    for (std::size_t i = 0; i < board->edges.size(); ++i) {
        tavrik::BoardEdge read = board->edges[i], expected = oracle->edges[i];
        read.id = expected.id = "";
        if (!(read == expected)) __builtin_trap();
    }
    if (board->extra != oracle->extra || board->losses != oracle->losses) __builtin_trap();
    const std::string written = tavrik::write_canvas(*board);
    tavrik::Result<tavrik::Board> again = tavrik::read_canvas(written);
    if (!again || again->losses.total() != 0) __builtin_trap();
    if (again->nodes.size() != board->nodes.size() || again->edges.size() != board->edges.size()) __builtin_trap();
    if (tavrik::write_canvas(*again) != written) __builtin_trap();
    return 0;
}
