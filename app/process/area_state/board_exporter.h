#pragma once
// Turns an open board into the bytes of an exported file: JSON Canvas, SVG, or that SVG drawn
// as PNG.

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/process/area_state/board_files.h"
#include "shared/result.h"

namespace tavrik {

class Fs;
struct Theme;

class BoardExporter {
public:
    virtual ~BoardExporter() = default;
    // An empty list exports the whole board.
    virtual Result<std::string> canvas(const OpenBoard& board, std::span<const std::string> picked) = 0;
    virtual Result<std::string> svg(const OpenBoard& board, const Theme& theme, Fs* vault_fs,
                                    const std::optional<std::filesystem::path>& vault_root,
                                    const std::filesystem::path& board_folder, std::span<const std::string> picked,
                                    bool background) = 0;
    // PNG bytes; none when the SVG can't be drawn.
    virtual std::optional<std::string> svg_to_png(std::string_view svg, float scale) = 0;
};
std::shared_ptr<BoardExporter> board_file_exporter();

struct ExportFormat {
    const char* label;
    const char* extension;
};
inline constexpr ExportFormat kExportFormats[] = {{"JSON Canvas", "canvas"}, {"SVG", "svg"}, {"PNG", "png"}};

}  // namespace tavrik
