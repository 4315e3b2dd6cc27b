#include "ui/kit/widgets/audio_player.h"
#include "ui/kit/widgets/charts.h"
#include "ui/kit/widgets/code_view.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/tests/kit_fixture.h"

namespace tavrik {
namespace {

class MediaWidgetsTest : public KitTest {
protected:
    bool painted(std::string_view text) {
        for (const auto& p : h.painted_text())
            if (p.text == text) return true;
        return false;
    }
};

TEST_F(MediaWidgetsTest, SparklinePointsAndLabel) {
    auto flat = sparkline_points(std::vector<double>{0, 0, 0}, 14, 186, 24, 188);
    EXPECT_TRUE(flat.empty());
    EXPECT_TRUE(sparkline_points(std::vector<double>{5}, 14, 186, 24, 188).empty());
    std::vector<double> many(1000, 1.0);
    many[10] = 4.0;
    auto reduced = sparkline_points(many, 14, 186, 24, 188);  // plot width 172
    ASSERT_EQ(reduced.size(), 172u);
    EXPECT_EQ(reduced[1].y, 24.0f);  // bucket 1 holds the peak, at the top
    EXPECT_EQ(reduced.back().x, 186.0f);
    auto below = sparkline_points(std::vector<double>{-2, 2}, 0, 10, 0, 100);
    EXPECT_EQ(below[0].y, 200.0f);  // negatives are plotted below the baseline
    frame([&] { sparkline(kit, std::vector<double>{1, 2, 3.5}, "ms", 80); });
    EXPECT_TRUE(painted("3.50 ms"));
}

TEST_F(MediaWidgetsTest, TilesAndProgress) {
    float y = 0;
    frame([&] {
        ImGui::SetNextItemWidth(300);
        ImGui::BeginChild("tiles", ImVec2(300, 200));
        stat_tiles(kit, std::vector<StatTile>{{"120", "words"}, {"1", "minute"}, {"4", "links"}});
        y = ImGui::GetCursorPosY();
        progress_bar(kit, 0.01f, theme.accent);
        ImGui::EndChild();
    });
    EXPECT_EQ(y, 48.0f);
    EXPECT_TRUE(painted("words"));
    const PaintedText* minute = nullptr;
    for (const auto& p : h.painted_text())
        if (p.text == "minute") minute = &p;
    ASSERT_NE(minute, nullptr);
    EXPECT_NEAR(minute->rect.Min.x, 96 + 6 + 10, 0.5);  // three 96-wide tiles in 300

}

TEST_F(MediaWidgetsTest, CodeViewScrollsSideways) {
    std::string code = "fn main() { let long_name = " + std::string(200, 'x') + "; }\nreturn";
    auto spans = std::make_shared<CodeSpans>(CodeSpans{{{0, 2, SyntaxKind::Keyword}}});
    auto draw = [&] { code_view(kit, code, spans, true); };
    frame(draw);
    frame(draw);
    h.pointer_move({300, 12});
    h.push(InputEvent::scroll({-40, 0}));
    frame(draw);
    float offset = 0;
    frame([&] {
        draw();
        offset = *h.gui().memory().get<float>(region_id("code-view"));
    });
    EXPECT_EQ(offset, 40.0f);
    h.push(InputEvent::scroll({100000, 0}));
    frame(draw);
    frame([&] {
        draw();
        offset = *h.gui().memory().get<float>(region_id("code-view"));
    });
    EXPECT_EQ(offset, 0.0f);
}

TEST_F(MediaWidgetsTest, NarrowCodeIgnoresTheWheel) {
    auto draw = [&] { code_view(kit, "x = 1", nullptr, false); };
    frame(draw);
    h.pointer_move({100, 12});
    h.push(InputEvent::scroll({-40, 0}));
    frame(draw);
    frame([&] {
        draw();
        EXPECT_EQ(h.gui().memory().get<float>(region_id("code-view")), nullptr);
    });
}

TEST_F(MediaWidgetsTest, LogLineCollapsesAndCopies) {
    LogLineView v{.time = "12:00:01", .message = std::string(400, 'm'), .fields = {{"path", "a.md"}},
                  .detail = "2026-12-17 12:00:01 · tavrik", .level = 3};
    std::pair<Response, bool> r;
    bool expanded = false;
    Id copy_id = 0;
    auto draw = [&] {
        r = log_line(kit, v, expanded);
        copy_id = region_id("log-copy");
    };
    frame(draw);
    EXPECT_EQ(r.first.rect.GetHeight(), 30.0f);  // one row, cut
    EXPECT_EQ(node(copy_id), nullptr);
    h.pointer_move({100, 15});
    frame(draw);
    ASSERT_NE(node(copy_id), nullptr);
    click({800 - 21, 16}, draw);
    EXPECT_TRUE(r.second);
    EXPECT_FALSE(r.first.clicked);
    expanded = true;
    frame(draw);
    EXPECT_GT(r.first.rect.GetHeight(), 60.0f);
}

TEST_F(MediaWidgetsTest, AudioPlayerStates) {
    AudioPlayerView v{.has_duration = true, .duration = 200, .title = "song.mp3", .position = 65,
                      .playing = false, .has_position = true, .available = true};
    const ImRect card(0, 0, 400, 72);
    std::pair<int, float> got;
    auto draw = [&] { got = audio_player(kit, card, make_id("sound"), v); };
    frame(draw);
    EXPECT_TRUE(painted("1:05 / 3:20"));
    EXPECT_EQ(*node(id_with(make_id("sound"), "play"))->label, "Play");
    ASSERT_NE(node(id_with(make_id("sound"), "seek")), nullptr);
    click({32, 36}, draw);
    EXPECT_EQ(got.first, 0);

    v.has_duration = false;
    frame(draw);
    EXPECT_EQ(node(id_with(make_id("sound"), "seek")), nullptr);
    EXPECT_EQ(*node(id_with(make_id("sound"), "restart"))->label, "Back to the start");
    click({400 - 16 - 10, 72 - 21}, draw);
    EXPECT_EQ(got.first, 2);

    v.available = false;
    v.status = "Not found";
    frame(draw);
    EXPECT_TRUE(painted("Not found"));
    EXPECT_EQ(node(id_with(make_id("sound"), "play")), nullptr);
    EXPECT_EQ(node(id_with(make_id("sound"), "restart")), nullptr);
}

TEST_F(MediaWidgetsTest, SlideDots) {
    std::pair<int, std::size_t> got;
    frame([&] { got = slide_dots(kit, make_id("tour"), 0, 0, {}, {400, 300}); });
    EXPECT_EQ(got.first, 2);
    const Id id = make_id("dots");
    SlideTimer timer{.hint = "Space", .progress = 0.5f, .state = 0};
    auto draw = [&] { got = slide_dots(kit, id, 3, 0, timer, {400, 300}); };
    frame(draw);
    // Widths 30, 6, 6 with 8 between: 58 wide from x = 371.
    EXPECT_EQ(*node(id_with(id_with(id, "dot"), std::uint64_t{1}))->label, "Page 2 of 3");
    click({371 + 30 + 8 + 3, 300}, draw);
    EXPECT_EQ(got, std::make_pair(0, std::size_t{1}));
    click({371 + 15, 300}, draw);
    EXPECT_EQ(got.first, 1);
    timer.state = 2;
    click({371 + 15, 300}, draw);
    EXPECT_EQ(got.first, 2);
    std::vector<float> widths;
    frame([&] { widths = dot_widths(make_id("one"), 1, 0); });
    EXPECT_EQ(widths, (std::vector<float>{30.0f}));
}

}  // namespace
}  // namespace tavrik
