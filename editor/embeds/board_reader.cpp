#include "editor/embeds/board_reader.h"

#include "core/board/canvas_read.h"

namespace tavrik {
namespace {

EmbedBoardCard embed_card(BoardNode&& node) {
    EmbedBoardCard card;
    card.id = std::move(node.id);
    if (auto* text = std::get_if<TextCard>(&node.kind)) {
        card.kind = EmbedCardKind::Text;
        card.text = std::move(text->text);
    } else if (auto* file = std::get_if<FileCard>(&node.kind)) {
        card.kind = EmbedCardKind::File;
        card.file = std::move(file->file);
    } else if (auto* link = std::get_if<LinkCard>(&node.kind)) {
        card.kind = EmbedCardKind::Link;
        card.text = std::move(link->url);
    } else if (auto* group = std::get_if<GroupCard>(&node.kind)) {
        card.kind = EmbedCardKind::Group;
        card.label = group->label.value_or("");
    }
    return card;
}

}  // namespace

Result<std::shared_ptr<const EmbedBoard>> CanvasBoardReader::read_board(std::string_view text) {
    Result<Board> board = read_canvas(text);
    if (!board) return std::move(board).take_error();
    auto embed = std::make_shared<EmbedBoard>();
    embed->cards.reserve(board->nodes.size());
    for (BoardNode& node : board->nodes) embed->cards.push_back(embed_card(std::move(node)));
    return std::shared_ptr<const EmbedBoard>(std::move(embed));
}

}  // namespace tavrik
