#include "editor/embeds/board_reader.h"

namespace tavrik {

Result<std::shared_ptr<const EmbedBoard>> NoBoardReader::read_board(std::string_view) {
    return Error{"boards aren't in this build"};
}

}  // namespace tavrik
