#pragma once
// A board as one standalone SVG document (groups, arrows with their heads and label pills,
// cards with their text, file names, links and pictures embedded as data URIs), and the JSON
// Canvas text of a board's selected cards.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "core/board/board.h"
#include "ui/kit/paint/color32.h"

namespace tavrik {

class Fs;
struct Theme;

struct SvgExportOptions {
    std::vector<std::string> selected;  // card ids; empty: the whole board
    bool background = true;
};

struct SvgTextStyle {
    const char* anchor = "start";
    float size = 14.0f;
    int weight = 400;
    Color32 colour;
};

// Never fails: pictures that can't be had are left out and their cards show their text.
std::string export_board_svg(const Board& board, const Theme& theme, Fs& fs,
                             const std::optional<std::filesystem::path>& vault_root,
                             const std::optional<std::filesystem::path>& board_folder, const SvgExportOptions& options);

// A board file's preview: the whole board with its background, in the built-in dark or light
// theme; none when the file can't be read, isn't UTF-8, isn't a board or has no card. Uses
// only its arguments, so any picture worker may call it.
std::optional<std::string> board_preview_svg(Fs& fs, std::string_view path, bool dark);

// The whole board as write_canvas writes it, or the selected cards, the arrows between them
// and the board's other top-level keys.
std::string board_selection_canvas(const Board& board, const std::vector<std::string>& selected);

void write_svg_head(std::string& out, float x, float y, float width, float height, Color32 background, bool draw);
void write_svg_text(std::string& out, std::string_view text, const SvgTextStyle& style, float x, float y);
void write_arrowhead(std::string& out, Color32 colour, ImVec2 tip, ImVec2 direction);

}  // namespace tavrik
