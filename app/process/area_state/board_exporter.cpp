#include "app/process/area_state/board_exporter.h"

#include <cmath>
#include <string>
#include <vector>

#include "editor/board/board_svg.h"
#include "ui/looks/icons/icon_svg.h"
#include "ui/looks/mark/app_mark.h"

namespace tavrik {
namespace {

// The whole-number attribute of the document's head, as the SVG export writes it.
std::optional<double> head_number(std::string_view svg, std::string_view name) {
    const std::size_t head_end = svg.find('>');
    const std::string key = " " + std::string(name) + "=\"";
    const std::size_t at = svg.find(key);
    if (at == std::string_view::npos || at > head_end) return std::nullopt;
    try {
        return std::stod(std::string(svg.substr(at + key.size(), 24)));
    } catch (...) {
        return std::nullopt;
    }
}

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
        const std::optional<double> w = head_number(svg, "width"), h = head_number(svg, "height");
        if (!w || !h || !(scale > 0)) return std::nullopt;
        const double pw = std::ceil(*w * scale), ph = std::ceil(*h * scale);
        if (pw < 1 || ph < 1 || pw > 16384 || ph > 16384) return std::nullopt;
        std::optional<RgbaPixels> pixels =
            render_svg(svg, static_cast<std::uint32_t>(pw), static_cast<std::uint32_t>(ph), scale);
        if (!pixels) return std::nullopt;
        unpremultiply_mark(*pixels);
        Result<std::string> png = encode_png(*pixels);
        if (!png) return std::nullopt;
        return std::move(*png);
    }
};

}  // namespace

std::shared_ptr<BoardExporter> board_file_exporter() { return std::make_shared<Exporter>(); }

}  // namespace tavrik
