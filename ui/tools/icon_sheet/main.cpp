// Draws the 109 built-in icons at 20 and 48 points in a real window, once in the dark base
// theme and once in the light one, keeps each frame as a PNG and checks that every icon put
// ink in its cell.
//   ui_icon_sheet --png-dir DIR

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/looks/icons/icon_painter.h"
#include "ui/kit/paint/icon.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/paint/layers.h"
#include "ui/kit/theme/theme.h"
#include "ui/tools/shot_checks.h"
#include "ui/tools/tool_window.h"
#include "ui/kit/window/window.h"

using namespace tavrik;

namespace {

struct Cell {
    Icon icon;
    ImRect rect;
};

constexpr float margin = 8.0f;

// The cells of both sizes: 20-point icons in 28-point cells, then 48-point ones in 56-point cells.
std::vector<Cell> layout(float width) {
    std::vector<Cell> cells;
    float y = margin;
    for (float size : {20.0f, 48.0f}) {
        const float cell = size + 8.0f;
        const int per_row = static_cast<int>((width - 2 * margin) / cell);
        int i = 0;
        for (Icon icon : ALL_ICONS) {
            const float x = margin + static_cast<float>(i % per_row) * cell;
            const float top = y + static_cast<float>(i / per_row) * cell;
            cells.push_back({icon, ImRect(x + 4, top + 4, x + 4 + size, top + 4 + size)});
            ++i;
        }
        y += static_cast<float>((i + per_row - 1) / per_row) * cell + margin;
    }
    return cells;
}

}  // namespace

int ui_icon_sheet_main(int argc, char** argv) {
    std::string png_dir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--png-dir" && i + 1 < argc) png_dir = argv[++i];
        else {
            std::fprintf(stderr, "usage: ui_icon_sheet [--png-dir DIR]\n");
            return 2;
        }
    }
    WindowOptions options = tool_window_options("tavrik icons", 1000, 620);
    auto opened = open_tool_window("ui_icon_sheet", options);
    if (!opened) return 1;
    Window& window = *opened;
    install_icon_painter();
    const std::vector<Cell> cells = layout(static_cast<float>(options.width));

    int failures = 0;
    for (const auto& [name, theme] : {std::pair{"dark", Theme::base_dark()}, std::pair{"light", Theme::base_light()}}) {
        const auto body = [&] {
            ImVec2 screen = gui().screen_size();
            layer_painter(Layer::Background)->AddRectFilled(ImVec2(0, 0), screen, theme.bg.to_imgui());
            ImDrawList* dl = ImGui::GetWindowDrawList();
            for (const Cell& cell : cells) paint_icon(theme.icons, dl, cell.icon, cell.rect, theme.text, 18.0f, 20.0f);
        };
        window.set_capture(true);
        for (int i = 0; i < 4; ++i) window.frame(body);
        const Screenshot shot = window.screenshot();
        if (!png_dir.empty()) {
            const std::string path = png_dir + "/ui_icon_sheet_" + name + ".png";
            if (auto written = shot.write_png(path); !written) {
                std::fprintf(stderr, "ui_icon_sheet: %s\n", written.error().c_str());
                return 1;
            }
        }
        const float sx = static_cast<float>(shot.width) / window.gui().screen_size().x;
        const float sy = static_cast<float>(shot.height) / window.gui().screen_size().y;
        const Color bg = theme.bg.to_straight();
        for (const Cell& cell : cells) {
            int ink = 0;
            for (int y = static_cast<int>(cell.rect.Min.y * sy); y < static_cast<int>(cell.rect.Max.y * sy); ++y)
                for (int x = static_cast<int>(cell.rect.Min.x * sx); x < static_cast<int>(cell.rect.Max.x * sx); ++x)
                    if (channel_gap(shot.pixel(x, y), bg) > 40) ++ink;
            if (ink < 4) {
                std::fprintf(stderr, "ui_icon_sheet: %s: \"%s\" at %.0f points drew nothing (%d inked pixels)\n", name,
                             std::string(icon_name(cell.icon)).c_str(), cell.rect.GetWidth(), ink);
                ++failures;
            }
        }
    }
    keep_gl_driver_loaded();
    if (failures == 0) std::printf("ui_icon_sheet: %zu icons checked in both themes\n", cells.size());
    return failures == 0 ? 0 : 1;
}
