// The lightbox's stepping, fitting, zooming, double clicks and captions.

#include "ui/looks/lightbox/lightbox.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

Lightbox pictures(std::size_t n) {
    Lightbox box;
    for (std::size_t i = 0; i < n; ++i) box.pictures.push_back("p" + std::to_string(i) + ".png");
    return box;
}

TEST(Lightbox, ArrowsWrapAroundAndResetTheViewButNeverMoveALonePicture) {
    Lightbox three = pictures(3);
    three.index = 2;
    three.zoom = 3.0f;
    three.pan = {5, 5};
    step_lightbox(three, false, true);
    EXPECT_EQ(three.index, 0u);
    EXPECT_FALSE(three.zoom);
    EXPECT_EQ(three.pan.x, 0.0f);
    step_lightbox(three, true, false);
    EXPECT_EQ(three.index, 2u);
    step_lightbox(three, true, true);  // back first, then forward
    EXPECT_EQ(three.index, 2u);

    Lightbox one = pictures(1);
    one.zoom = 2.0f;
    step_lightbox(one, false, true);
    EXPECT_EQ(one.index, 0u);
    EXPECT_EQ(one.zoom, 2.0f);
    // Diagrams are stepped through when there are any.
    Lightbox mixed = pictures(5);
    mixed.diagrams.resize(2);
    EXPECT_EQ(lightbox_count(mixed), 2u);
    step_lightbox(mixed, false, true);
    step_lightbox(mixed, false, true);
    EXPECT_EQ(mixed.index, 0u);
}

TEST(Lightbox, FitNeverEnlargesPicturesAndEnlargesDiagramsUpToTwice) {
    const ImVec2 window(1112, 828);  // 1000 × 700 usable
    struct Case {
        ImVec2 item;
        bool diagram;
        float fit;
    };
    const Case cases[] = {
        {{200, 100}, false, 1.0f}, {{200, 100}, true, 2.0f},  {{2000, 700}, false, 0.5f},
        {{400, 700}, true, 1.0f},  {{100, 1400}, false, 0.5f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(lightbox_fit_zoom(c.item, window, c.diagram), c.fit) << c.item.x;
}

TEST(Lightbox, WheelZoomKeepsThePointUnderThePointerWithinItsLimits) {
    Lightbox box = pictures(1);
    box.pan = {10, 0};
    zoom_lightbox(box, 0.5f, 2.0f, ImVec2(110, 0));  // 100 points right of the item's centre
    EXPECT_FLOAT_EQ(*box.zoom, 1.0f);
    EXPECT_FLOAT_EQ(box.pan.x, 110 - 100 * 2.0f);  // the point under the pointer stays put
    zoom_lightbox(box, 0.5f, 1000.0f, std::nullopt);
    EXPECT_FLOAT_EQ(*box.zoom, 12.0f);
    zoom_lightbox(box, 0.5f, 1e-6f, std::nullopt);
    EXPECT_FLOAT_EQ(*box.zoom, 0.05f);
    const float before = *box.zoom;
    zoom_lightbox(box, 0.5f, 1.0f, ImVec2(1, 1));
    EXPECT_EQ(*box.zoom, before);
}

TEST(Lightbox, DoubleClicksGoTo100Or200AndBackToFit) {
    Lightbox half = pictures(1);
    double_click_lightbox(half, 0.5f);
    EXPECT_EQ(half.zoom, 1.0f);
    double_click_lightbox(half, 0.5f);
    EXPECT_FALSE(half.zoom);
    Lightbox full = pictures(1);
    double_click_lightbox(full, 1.0f);
    EXPECT_EQ(full.zoom, 2.0f);
}

TEST(Lightbox, CaptionsAndTitles) {
    EXPECT_EQ(lightbox_caption(lightbox_picture_title("trips/2024/beach.png"), 1, 5), "beach.png   2 / 5");
    EXPECT_EQ(lightbox_caption(lightbox_picture_title("beach.png"), 0, 1), "beach.png");
    EXPECT_EQ(lightbox_diagram_title("mermaid"), "Mermaid");
    EXPECT_EQ(lightbox_diagram_title(""), "Diagram");
    EXPECT_EQ(lightbox_diagram_title("\xc3\x9f"), "SS");
}

}  // namespace
}  // namespace tavrik
