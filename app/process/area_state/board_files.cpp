#include "app/process/area_state/board_files.h"

#include "ui/kit/gui/id.h"

namespace tavrik {
namespace {

class NotInBuild final : public BoardFiles {
public:
    Result<std::unique_ptr<BoardEditor>> open_board(std::string_view, std::uint64_t) override {
        return make_error(std::string(kBoardsNotInBuild));
    }
    Result<std::unique_ptr<BoardEditor>> open_drawing(std::string_view, std::uint64_t) override {
        return make_error(std::string(kBoardsNotInBuild));
    }
};

std::uint64_t canvas_id(std::string_view word, TabId tab) {
    const Id id = id_with(make_id(word), tab);
    return id < 2 ? 1 : id;
}

}  // namespace

std::shared_ptr<BoardFiles> boards_not_in_build() { return std::make_shared<NotInBuild>(); }

std::uint64_t board_canvas_id(TabId tab) { return canvas_id("board", tab); }
std::uint64_t drawing_canvas_id(TabId tab) { return canvas_id("drawing", tab); }

}  // namespace tavrik
