// The lightbox's stepping, fitting, zooming, double clicks, captions and sharp redraws.

#include "ui/looks/lightbox/lightbox.h"

#include <gtest/gtest.h>

#include "ui/views/diagrams/diagram_registry.h"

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

class Still final : public DiagramRenderer {
public:
    std::string name() const override { return "still"; }
    bool accepts(std::string_view language) const override { return language == "still"; }
    Result<std::string> render(std::string_view, const DiagramRequest&) const override { return std::string("<svg/>"); }
};

// The sharp part is asked for only once the view has been still for 0.15 s, and the last one
// drawn stays shown while the view moves on.
TEST(LightboxSharpRegion, AskedAfterTheViewStaysStillAndKeptWhileItMoves) {
    auto registry = new_diagram_registry(nullptr);
    registry->jobs_out.emplace();  // jobs go nowhere; results are stored by hand
    register_diagram_renderer(*registry, std::make_shared<Still>());
    Lightbox box;
    box.diagrams.push_back({0, 0.0f, 1.0f, std::make_shared<const std::string>("still"),
                            std::make_shared<const std::string>("x")});
    const LightboxDiagram& d = box.diagrams[0];
    const EditorColors colours;
    const ImRect window(0, 0, 800, 600);
    const ImRect item(-200, 100, 1000, 700);  // 300 × 150 points at zoom 4, clipped by the window
    int repaints = 0;
    const auto repaint = [&](double s) { repaints += s == kSharpDelay; };
    const auto sharp = [&](double now, ImRect at = ImRect(-200, 100, 1000, 700)) {
        return lightbox_sharp_region(box, *registry, d, colours, at, window, 4.0f, now, 2.0f, repaint);
    };
    EXPECT_FALSE(sharp(0.0));
    EXPECT_FALSE(sharp(0.1));
    EXPECT_TRUE(registry->cache.empty());
    EXPECT_EQ(repaints, 2);
    EXPECT_FALSE(sharp(0.16));  // asked now
    ASSERT_TRUE(box.sharp.asked);
    EXPECT_EQ(box.sharp.asked->view.x, 50.0f);
    EXPECT_EQ(box.sharp.asked->view.z, 250.0f);
    EXPECT_EQ(box.sharp.asked->view.w, 125.0f);
    EXPECT_EQ(box.sharp.asked->pixel_width, 1600u);
    EXPECT_EQ(box.sharp.asked->pixel_height, 1000u);
    ASSERT_EQ(registry->cache.size(), 1u);
    registry->cache.begin()->second.kind = DiagramEntry::Kind::Ready;
    const auto shown = sharp(0.2);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->view.x, 50.0f);
    // The view moves: the last sharp part stays shown until the new one is drawn.
    const auto moved = sharp(0.25, ImRect(-210, 100, 990, 700));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->view.x, 50.0f);
    EXPECT_EQ(registry->cache.size(), 1u);
    // Stepping clears it.
    box.diagrams.push_back(box.diagrams[0]);
    step_lightbox(box, false, true);
    EXPECT_FALSE(box.sharp.shown);
    // Off screen: nothing.
    EXPECT_FALSE(sharp(1.0, ImRect(900, 0, 1000, 100)));
}

}  // namespace
}  // namespace tavrik
