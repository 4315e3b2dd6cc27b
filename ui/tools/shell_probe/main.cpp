// A real window for the shell's end-to-end checks under a virtual X server.
//   ui_shell_probe --keys SECONDS     prints "ready", then "command ID" for every chord the
//                                     matcher finds in the window's key presses; ends after
//                                     five or when the time is up
//   ui_shell_probe --palette PNG      shows the palette over a small fixture index, writes a
//                                     screenshot and checks that the panel is where the
//                                     layout put it

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/vault/vault_index.h"
#include "ui/shell/commands/chord_matcher.h"
#include "ui/shell/commands/command_registry.h"
#include "ui/kit/gui/region.h"
#include "ui/shell/palette/palette_overlay.h"
#include "ui/tools/tool_window.h"
#include "ui/kit/window/window.h"

using namespace tavrik;

namespace {

std::vector<commands::ChordInForce> chords_in_force() {
    const commands::CommandRegistry registry = commands::builtin_registry();
    const commands::KeyBindings bindings;
    std::vector<commands::ChordInForce> out;
    for (const commands::ExtraCommand& c : registry.commands)
        if (auto chord = commands::effective_chord(bindings, registry, c.id))
            out.push_back({c.id, *chord});
    // Chords naming punctuation typed with Shift, which no built-in command uses.
    for (const char* text : {"Ctrl+Colon", "Ctrl+Alt+Questionmark"})
        if (auto chord = commands::parse_chord(text)) out.push_back({text, *chord});
    return out;
}

int run_keys(Window& window, double seconds) {
    const auto chords = chords_in_force();
    int found = 0;
    bool announced = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (found < 5 && std::chrono::steady_clock::now() < end && !window.should_close()) {
        window.frame([&] {
            if (auto hit = commands::match_chords(window.gui().events(), chords)) {
                std::printf("command %s\n", chords[*hit].id.c_str());
                std::fflush(stdout);
                ++found;
            }
        });
        if (!announced) {
            std::printf("ready\n");
            std::fflush(stdout);
            announced = true;
        }
        window.wait(0.05);
    }
    return found == 5 ? 0 : 1;
}

int colour_gap(std::uint32_t pixel, Color want) {
    const int r = static_cast<int>(pixel >> 24), g = static_cast<int>((pixel >> 16) & 0xFF),
              b = static_cast<int>((pixel >> 8) & 0xFF);
    return std::max({std::abs(r - want.r), std::abs(g - want.g), std::abs(b - want.b)});
}

int run_palette(Window& window, const std::string& png) {
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    KitContext kit{theme, face};
    VaultIndex index;
    std::vector<PaletteNote> notes;
    for (const char* name :
         {"Meeting notes", "Project plan", "Reading list", "Groceries", "Ideas"}) {
        const std::filesystem::path path =
            std::filesystem::path("/vault") / (std::string(name) + ".md");
        index_insert(index, path, build_note_entry(""));
        notes.push_back({path, name});
    }
    const std::vector<std::filesystem::path> recent = {"/vault/Project plan.md"};
    PaletteState state;
    window.set_clear_color([&] {
        const Color bg = theme.bg.to_straight();
        return std::array<float, 4>{bg.r / 255.0f, bg.g / 255.0f, bg.b / 255.0f, 1.0f};
    });
    window.set_capture(true);
    const auto start = std::chrono::steady_clock::now();
    // Frames until the opening animation has ended.
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(600)) {
        window.frame([&] {
            const PaletteSources sources{recent, notes,   index, "/vault", {},
                                         {},     nullptr, false, 1,        1};
            palette_overlay(state, sources, kit);
        });
        window.wait(0.02);
    }
    ImRect panel;
    window.frame([&] {
        const PaletteSources sources{recent, notes, index, "/vault", {}, {}, nullptr, false, 1, 1};
        palette_overlay(state, sources, kit);
        panel = area_rect(make_id("palette")).value_or(ImRect());
    });
    keep_gl_driver_loaded();
    const Screenshot shot = window.screenshot();
    if (!png.empty())
        if (auto written = shot.write_png(png); !written) {
            std::fprintf(stderr, "ui_shell_probe: %s\n", written.error().c_str());
            return 1;
        }
    const ImVec2 screen = window.gui().screen_size();
    const PalettePlacement want = palette_placement(screen, 1.0f, nullptr);
    std::printf("palette at %.0f %.0f %.0f %.0f\n", panel.Min.x, panel.Min.y, panel.GetWidth(),
                panel.GetHeight());
    int failures = 0;
    if (std::abs(panel.Min.x - want.top_left.x) > 0.5f ||
        std::abs(panel.Min.y - want.top_left.y) > 0.5f ||
        std::abs(panel.GetWidth() - want.width) > 0.5f) {
        std::fprintf(stderr,
                     "ui_shell_probe: the panel is at (%.1f, %.1f), %.1f wide; the layout says "
                     "(%.1f, %.1f), %.1f\n",
                     panel.Min.x, panel.Min.y, panel.GetWidth(), want.top_left.x, want.top_left.y,
                     want.width);
        ++failures;
    }
    const float sx = static_cast<float>(shot.width) / screen.x;
    const float sy = static_cast<float>(shot.height) / screen.y;
    auto at = [&](float x, float y) {
        return shot.pixel(static_cast<int>(x * sx), static_cast<int>(y * sy));
    };
    // Inside the panel near its bottom-left corner: the raised fill. Beside it: the dimmed window.
    const std::uint32_t inside = at(panel.Min.x + 14.0f, panel.Max.y - 4.0f);
    const std::uint32_t outside = at(panel.Min.x - 40.0f, panel.Max.y - 4.0f);
    if (colour_gap(inside, theme.raised.to_straight()) > 10) {
        std::fprintf(stderr, "ui_shell_probe: expected the panel's fill inside it, found #%08x\n",
                     inside);
        ++failures;
    }
    if (colour_gap(outside, theme.raised.to_straight()) <= 10) {
        std::fprintf(stderr,
                     "ui_shell_probe: the panel's fill reaches past its left edge (#%08x)\n",
                     outside);
        ++failures;
    }
    // Ink of the recent note's title inside the panel's rows.
    int ink = 0;
    for (int y = static_cast<int>((panel.Min.y + 90.0f) * sy);
         y < static_cast<int>(panel.Max.y * sy); y += 2)
        for (int x = static_cast<int>((panel.Min.x + 32.0f) * sx);
             x < static_cast<int>((panel.Min.x + 300.0f) * sx); x += 2)
            if (colour_gap(shot.pixel(x, y), theme.raised.to_straight()) > 60) ++ink;
    if (ink < 40) {
        std::fprintf(stderr, "ui_shell_probe: no rows drawn in the panel (%d inked pixels)\n", ink);
        ++failures;
    }
    if (failures == 0) std::printf("ui_shell_probe: palette checked\n");
    return failures == 0 ? 0 : 1;
}

}  // namespace

int ui_shell_probe_main(int argc, char** argv) {
    if (argc != 3 || (std::string(argv[1]) != "--keys" && std::string(argv[1]) != "--palette")) {
        std::fprintf(stderr, "usage: ui_shell_probe --keys SECONDS | --palette PNG\n");
        return 2;
    }
    const std::string mode = argv[1];
    auto opened = open_tool_window("ui_shell_probe", tool_window_options("tavrik shell probe", 1024, 700));
    if (!opened) return 1;
    if (mode == "--keys") return run_keys(*opened, std::atof(argv[2]));
    return run_palette(*opened, argv[2]);
}
