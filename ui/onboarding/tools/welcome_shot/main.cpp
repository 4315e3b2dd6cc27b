// The hello greeting and a welcome tour slide in a real window: draws the greeting at fixed
// times and checks the frames are not blank, differ while it moves and are equal once it is over;
// then draws the tour's first slide with motion off. The screenshots are kept for a person.
//   ui_welcome_shot --out DIR

#include <cstdio>
#include <set>
#include <string>

#include "ui/onboarding/hello_screen.h"
#include "ui/onboarding/welcome_tour.h"
#include "ui/theme/theme.h"
#include "ui/theme/theme_visuals.h"
#include "ui/widgets/kit_support.h"
#include "ui/window/window.h"

using namespace tavrik;

namespace {

std::size_t colour_count(const Screenshot& shot) {
    std::set<std::uint32_t> colours;
    for (int y = 0; y < shot.height; y += 3)
        for (int x = 0; x < shot.width; x += 3) colours.insert(shot.pixel(x, y));
    return colours.size();
}

}  // namespace

int main(int argc, char** argv) {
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
    WindowOptions options;
    options.title = "tavrik welcome";
    options.width = 900;
    options.height = 640;
    options.vsync = false;
    auto opened = Window::open(options);
    if (!opened) {
        std::fprintf(stderr, "ui_welcome_shot: %s\n", opened.error().c_str());
        return 1;
    }
    Window& window = **opened;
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
