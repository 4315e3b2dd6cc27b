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
#include "ui/pages/logs/logs_page.h"
#include "ui/pages/settings_pages/settings_page.h"
#include "ui/kit/theme/theme_file.h"
#include "ui/kit/theme/theme_visuals.h"
#include "ui/tools/shot_checks.h"
#include "ui/tools/tool_window.h"
#include "ui/kit/window/window.h"

using namespace tavrik;

namespace {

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

int ui_logs_shot_main(int argc, char** argv) {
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
    const Theme theme = read_theme_file("dark", std::nullopt).theme;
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
    const std::optional<Screenshot> captured = capture_frames(window, body, 4, png, "ui_logs_shot");
    if (!captured) return 1;
    const Screenshot& shot = *captured;
    int failures = looks_blank(shot, 40, "ui_logs_shot") ? 1 : 0;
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
        const InkCount line = count_ink(shot, window, *newest, theme.chrome.to_straight());
        if (line.ink < 50 || line.ground < line.seen / 4) {
            std::fprintf(stderr, "ui_logs_shot: the newest line is not inked on the list (%d inked, %d panel of %d)\n",
                         line.ink, line.ground, line.seen);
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
