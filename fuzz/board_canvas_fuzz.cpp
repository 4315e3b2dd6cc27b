// The JSON Canvas reader on arbitrary bytes: no crash, and what it reads is written so that
// reading it again loses nothing and writes the same text (write after read is a fixpoint).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/board/canvas_read.h"
#include "core/board/canvas_write.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tavrik::Result<tavrik::Board> board = tavrik::read_canvas(text);
    if (!board) return 0;
    const std::string written = tavrik::write_canvas(*board);
    tavrik::Result<tavrik::Board> again = tavrik::read_canvas(written);
    if (!again || again->losses.total() != 0) __builtin_trap();
    if (again->nodes.size() != board->nodes.size() || again->edges.size() != board->edges.size()) __builtin_trap();
    if (tavrik::write_canvas(*again) != written) __builtin_trap();
    return 0;
}
