#include "app/process/area_state/board_exporter.h"

#include <string>
#include <vector>

#include "editor/board/board_svg.h"
#include "ui/views/images/file_previews.h"

namespace tavrik {
namespace {

class Exporter final : public BoardExporter {
public:
    Result<std::string> canvas(const OpenBoard& open, std::span<const std::string> picked) override {
        const Board* board = open.editor ? open.editor->board() : nullptr;
        if (!board) return make_error("it isn't a board");
        return board_selection_canvas(*board, std::vector<std::string>(picked.begin(), picked.end()));
    }
    Result<std::string> svg(const OpenBoard& open, const Theme& theme, Fs* vault_fs,
                            const std::optional<std::filesystem::path>& vault_root,
                            const std::filesystem::path& board_folder, std::span<const std::string> picked,
                            bool background) override {
        const Board* board = open.editor ? open.editor->board() : nullptr;
        if (!board) return make_error("it isn't a board");
        if (!vault_fs) return make_error("no vault is open");
        SvgExportOptions options;
        options.selected.assign(picked.begin(), picked.end());
        options.background = background;
        return export_board_svg(*board, theme, *vault_fs, vault_root, board_folder, options);
    }
    std::optional<std::string> svg_to_png(std::string_view svg, float scale) override {
        return tavrik::svg_to_png(svg, scale);
    }
};

}  // namespace

std::shared_ptr<BoardExporter> board_file_exporter() { return std::make_shared<Exporter>(); }

}  // namespace tavrik
