// The Logs page in a real window: the settings window open on Logs over a few recorded lines,
// drawn for a few frames; writes a screenshot and checks it: not blank, the newest line's
// message inked on the list's panel, and the application's lines under the source "tavrik".
//   ui_logs_shot [--png FILE]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "shared/log_record.h"
#include "ui/logs_page/logs_page.h"
#include "ui/settings_page/settings_page.h"
#include "ui/theme/theme_file.h"
#include "ui/theme/theme_visuals.h"
#include "ui/tools/tool_window.h"
#include "ui/window/window.h"

using namespace tavrik;

namespace {

int channel_gap(std::uint32_t pixel, Color want) {
    int r = static_cast<int>(pixel >> 24), g = static_cast<int>((pixel >> 16) & 0xFF), b = static_cast<int>((pixel >> 8) & 0xFF);
    return std::max({std::abs(r - want.r), std::abs(g - want.g), std::abs(b - want.b)});
}

void record(std::uint8_t level, std::string message, std::optional<std::string> plugin = std::nullopt) {
    LogRecord r;
    r.level = level;
    r.message = std::move(message);
    r.plugin = std::move(plugin);
    r.target = "tavrik::shot";
    r.time = 1'700'000'000.0;
    capture_log_event(std::move(r));
}

}  // namespace

int main(int argc, char** argv) {
    std::string png;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--png" && i + 1 < argc) png = argv[++i];
        else {
            std::fprintf(stderr, "usage: ui_logs_shot [--png FILE]\n");
            return 2;
        }
    }
    auto opened = open_tool_window("ui_logs_shot", tool_window_options("tavrik logs", 1000, 760));
    if (!opened) return 1;
    Window& window = *opened;
    window.gui().log_painted_text = true;
    const Theme theme = open_theme("dark", std::nullopt).theme;
    apply_theme_visuals(theme, ImGui::GetStyle());
    FontFace face = default_ui_face();
    Settings settings = default_settings();
    record(2, "Opened the vault Notes");
    record(1, "A plugin took 120 ms", "org.tasks");
    record(0, "Couldn't save Plan.md: the disk is full");
    SettingsPages pages = build_settings_pages({}, PageMakers{.logs = make_logs_page});
    split_page_path(pages, "logs");
    auto body = [&] {
        std::vector<SettingsAction> gathered;
        PageContext context{settings, gathered, theme, face};
        show_settings(pages, context, window.gui(), ImGui::GetIO().DisplaySize);
    };
    window.set_capture(true);
    for (int i = 0; i < 4; ++i) window.frame(body);
    keep_gl_driver_loaded();
    Screenshot shot = window.screenshot();
    if (!png.empty()) {
        if (auto written = shot.write_png(png); !written) {
            std::fprintf(stderr, "ui_logs_shot: %s\n", written.error().c_str());
            return 1;
        }
    }
    int failures = 0;
    std::set<std::uint32_t> colours;
    for (int y = 0; y < shot.height; y += 3)
        for (int x = 0; x < shot.width; x += 3) colours.insert(shot.pixel(x, y));
    if (colours.size() < 40) {
        std::fprintf(stderr, "ui_logs_shot: the frame looks blank (%zu colours)\n", colours.size());
        ++failures;
    }
    const float sx = static_cast<float>(shot.width) / window.gui().screen_size().x;
    const float sy = static_cast<float>(shot.height) / window.gui().screen_size().y;
    std::optional<ImRect> newest, oldest;
    bool tavrik_source = false;
    for (const PaintedText& t : window.gui().painted_text()) {
        if (t.text == "Couldn't save Plan.md: the disk is full") newest = t.rect;
        if (t.text == "Opened the vault Notes") oldest = t.rect;
        if (t.text == "tavrik") tavrik_source = true;
    }
    if (!newest || !oldest) {
        std::fprintf(stderr, "ui_logs_shot: the recorded lines were not painted\n");
        ++failures;
    } else {
        if (newest->Min.y >= oldest->Min.y) {
            std::fprintf(stderr, "ui_logs_shot: the newest line is not at the top\n");
            ++failures;
        }
        int ink = 0, panel = 0, seen = 0;
        for (int y = static_cast<int>(newest->Min.y * sy); y < static_cast<int>(newest->Max.y * sy); ++y) {
            for (int x = static_cast<int>(newest->Min.x * sx); x < static_cast<int>(newest->Max.x * sx); ++x) {
                const std::uint32_t p = shot.pixel(x, y);
                ++seen;
                if (channel_gap(p, theme.chrome.to_straight()) > 40) ++ink;
                else ++panel;
            }
        }
        if (ink < 50 || panel < seen / 4) {
            std::fprintf(stderr, "ui_logs_shot: the newest line is not inked on the list (%d inked, %d panel of %d)\n",
                         ink, panel, seen);
            ++failures;
        }
    }
    if (!tavrik_source) {
        std::fprintf(stderr, "ui_logs_shot: no line shows the source \"tavrik\"\n");
        ++failures;
    }
    if (failures == 0) std::printf("ui_logs_shot: frame %dx%d checked\n", shot.width, shot.height);
    return failures == 0 ? 0 : 1;
}
