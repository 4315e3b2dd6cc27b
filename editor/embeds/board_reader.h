#pragma once
// How the embed cache reads a board file: the cards of a JSON Canvas text, as embeds show them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shared/result.h"

namespace tavrik {

enum class EmbedCardKind : std::uint8_t { Text, File, Link, Group, Other };

struct EmbedBoardCard {
    std::string id;
    EmbedCardKind kind = EmbedCardKind::Other;
    std::string text;
    std::string file;   // file cards
    std::string label;  // group cards
};

struct EmbedBoard {
    std::vector<EmbedBoardCard> cards;
};

class BoardReader {
public:
    virtual ~BoardReader() = default;
    virtual Result<std::shared_ptr<const EmbedBoard>> read_board(std::string_view text) = 0;
};

// Reads with read_canvas; its refusal is the error. A damaged board shows the cards that read.
class CanvasBoardReader : public BoardReader {
public:
    Result<std::shared_ptr<const EmbedBoard>> read_board(std::string_view text) override;
};

}  // namespace tavrik
