// The hello greeting and a welcome tour slide in a real window: draws the greeting at fixed
// times and checks the frames are not blank, differ while it moves and are equal once it is over;
// then each slide's scene while it moves and after its end, and the tour's first slide with motion
// off. The screenshots are kept for a person.
//   ui_welcome_shot --out DIR

#include <array>
#include <cstdio>
#include <set>
#include <string>

#include "ui/looks/onboarding/hello_screen.h"
#include "ui/looks/onboarding/welcome_slides.h"
#include "ui/looks/onboarding/welcome_tour.h"
#include "ui/kit/theme/theme.h"
#include "ui/kit/theme/theme_visuals.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/tools/tool_window.h"
#include "ui/kit/window/window.h"

using namespace tavrik;

namespace {

std::size_t colour_count(const Screenshot& shot) {
    std::set<std::uint32_t> colours;
    for (int y = 0; y < shot.height; y += 3)
        for (int x = 0; x < shot.width; x += 3) colours.insert(shot.pixel(x, y));
    return colours.size();
}

}  // namespace

int ui_welcome_shot_main(int argc, char** argv) {
    std::string out = ".";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else {
            std::fprintf(stderr, "usage: ui_welcome_shot [--out DIR]\n");
            return 2;
        }
    }
    auto opened = open_tool_window("ui_welcome_shot", tool_window_options("tavrik welcome", 900, 640));
    if (!opened) return 1;
    Window& window = *opened;
    const Theme theme = Theme::base_dark();
    apply_theme_visuals(theme, ImGui::GetStyle());
    window.set_clear_color([&] {
        const Color c = theme.bg.to_straight();
        return std::array<float, 4>{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f};
    });
    const FontFace face = default_ui_face();
    const KitContext kit{theme, face};
    window.set_capture(true);

    auto hello_at = [&](double t) {
        for (int i = 0; i < 3; ++i)
            window.frame([&] { hello_screen(kit, region_painter(), ImRect(270, 240, 630, 391), "Megan", t); });
        return window.screenshot();
    };
    int failures = 0;
    const Screenshot writing = hello_at(1.2);
    const Screenshot written = hello_at(2.0);
    const Screenshot ended = hello_at(4.9);
    const Screenshot later = hello_at(7.5);
    if (colour_count(writing) < 4 || colour_count(ended) < 4) {
        std::fprintf(stderr, "ui_welcome_shot: the greeting looks blank\n");
        ++failures;
    }
    if (writing.rgba == written.rgba) {
        std::fprintf(stderr, "ui_welcome_shot: the greeting did not move between 1.2 s and 2.0 s\n");
        ++failures;
    }
    if (ended.rgba != later.rgba) {
        std::fprintf(stderr, "ui_welcome_shot: the greeting still moves after it ended\n");
        ++failures;
    }
    for (const auto& [name, shot] : {std::pair{"welcome_hello_writing.png", &writing}, {"welcome_hello_end.png", &ended}})
        if (auto w = shot->write_png(out + "/" + name); !w) std::fprintf(stderr, "ui_welcome_shot: %s\n", w.error().c_str());

    // Each slide's scene: it moves before its end and stands from then on (the looks slide
    // comes round to the same theme every 9 s). The end frames are kept.
    struct SceneTimes {
        double moving, end, later;
    };
    const std::array<SceneTimes, 6> times = {{{2.0, 5.7, 6.7}, {3.0, 6.4, 7.4}, {3.4, 6.0, 7.0},
                                              {2.0, 8.6, 9.6}, {2.0, 5.9, 6.9}, {1.45, 1.6, 10.6}}};
    const ImRect content(174, 120, 726, 460);
    for (std::size_t k = 0; k < times.size(); ++k) {
        auto slide_at = [&](double t) {
            for (int i = 0; i < 3; ++i)
                window.frame([&] { welcome_slides(kit, content, welcome_slide_table()[k], {}, false, t); });
            return window.screenshot();
        };
        const Screenshot moving = slide_at(times[k].moving);
        const Screenshot end = slide_at(times[k].end);
        const Screenshot later = slide_at(times[k].later);
        if (colour_count(end) < 20) {
            std::fprintf(stderr, "ui_welcome_shot: slide %zu looks blank (%zu colours)\n", k + 1, colour_count(end));
            ++failures;
        }
        if (moving.rgba == end.rgba) {
            std::fprintf(stderr, "ui_welcome_shot: slide %zu did not move\n", k + 1);
            ++failures;
        }
        if (end.rgba != later.rgba) {
            std::fprintf(stderr, "ui_welcome_shot: slide %zu still moves after its end\n", k + 1);
            ++failures;
        }
        const std::string name = out + "/welcome_scene_" + std::to_string(k + 1) + ".png";
        if (auto w = end.write_png(name); !w) std::fprintf(stderr, "ui_welcome_shot: %s\n", w.error().c_str());
    }

    TourState state{1, 0.0, 0.0, false};
    for (int i = 0; i < 3; ++i)
        window.frame([&] { run_welcome_tour(state, window.gui(), kit, "Megan", {}, true, 0.0); });
    const Screenshot slide = window.screenshot();
    if (colour_count(slide) < 40) {
        std::fprintf(stderr, "ui_welcome_shot: the tour slide looks blank (%zu colours)\n", colour_count(slide));
        ++failures;
    }
    if (auto w = slide.write_png(out + "/welcome_slide_1.png"); !w) std::fprintf(stderr, "ui_welcome_shot: %s\n", w.error().c_str());
    keep_gl_driver_loaded();
    if (failures == 0) std::printf("ui_welcome_shot: greeting and slide checked\n");
    return failures == 0 ? 0 : 1;
}
