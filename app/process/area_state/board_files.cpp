#include "app/process/area_state/board_files.h"

#include "app/process/area_state/board_tab_editor.h"
#include "app/process/area_state/drawing_tab_editor.h"
#include "ui/kit/gui/id.h"

namespace tavrik {
namespace {

class EditorFiles final : public BoardFiles {
public:
    EditorFiles(const Theme& theme, const FontFace& face) : theme_(theme), face_(face) {}
    Result<std::unique_ptr<BoardEditor>> open_board(std::string_view text, std::uint64_t gui_id) override {
        return open_board_editor(text, gui_id);
    }
    Result<std::unique_ptr<BoardEditor>> open_drawing(std::string_view text, std::uint64_t gui_id) override {
        return open_drawing_editor(text, gui_id, theme_, face_);
    }

private:
    const Theme& theme_;
    const FontFace& face_;
};

std::uint64_t canvas_id(std::string_view word, TabId tab) {
    const Id id = id_with(make_id(word), tab);
    return id < 2 ? 1 : id;
}

}  // namespace

std::shared_ptr<BoardFiles> board_and_drawing_files(const Theme& theme, const FontFace& face) {
    return std::make_shared<EditorFiles>(theme, face);
}

std::uint64_t board_canvas_id(TabId tab) { return canvas_id("board", tab); }
std::uint64_t drawing_canvas_id(TabId tab) { return canvas_id("drawing", tab); }

}  // namespace tavrik
