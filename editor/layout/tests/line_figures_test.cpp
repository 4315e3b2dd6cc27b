#include "editor/layout/line_figures.h"

#include <gtest/gtest.h>

#include "editor/layout/tests/layout_fixture.h"

namespace tavrik::note_layout {
namespace {

using Kind = PictureState::Kind;

TEST(LineFigures, PictureSizes) {
    struct Case {
        PictureState answer;
        std::optional<float> width;
        float w, h;
        const char* message;
    } cases[] = {
        {{Kind::Ready, 2000, 1000, ""}, {}, 700, 350, nullptr},
        {{Kind::Ready, 400, 2000, ""}, {}, 104, 520, nullptr},
        {{Kind::Ready, 100, 50, ""}, 8.0f, 16, 8, nullptr},  // a width under 16 counts as 16
        {{Kind::Ready, 100, 50, ""}, 300.0f, 300, 150, nullptr},
        {{Kind::Pending, 2000, 1000, ""}, {}, 700, 350, "A picture, on its way\u2026"},
        {{Kind::Pending, 0, 0, ""}, {}, 700, 160, "A picture, on its way\u2026"},
        {{Kind::Pending, 0, 0, ""}, 200.0f, 200, 160, "A picture, on its way\u2026"},
        {{Kind::Failed, 0, 0, "No such file"}, {}, 380, 44, "No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.answer.width << "x" << c.answer.height);
        FigureLayout f = picture_figure(c.answer, c.width, 700.0f);
        EXPECT_NEAR(f.width, c.w, 0.01f);
        EXPECT_NEAR(f.height, c.h, 0.01f);
        if (c.message) EXPECT_EQ(f.message, std::string(c.message));
        else EXPECT_FALSE(f.message);
    }
    EXPECT_FLOAT_EQ(picture_figure({Kind::Failed, 0, 0, "x"}, {}, 300.0f).width, 300.0f);
}

TEST(LineFigures, VideoThumbnails) {
    FigureLayout loading = video_figure({Kind::Pending, 0, 0, ""}, "https://youtu.be/x", 1000.0f);
    EXPECT_FLOAT_EQ(loading.width, 480.0f);
    EXPECT_FLOAT_EQ(loading.height, 270.0f);
    EXPECT_EQ(loading.link, "https://youtu.be/x");
    FigureLayout ready = video_figure({Kind::Ready, 320, 180, ""}, "u", 400.0f);
    EXPECT_FLOAT_EQ(ready.height, 225.0f);
    FigureLayout failed = video_figure({Kind::Failed, 0, 0, "e"}, "u", 1000.0f);
    EXPECT_FLOAT_EQ(failed.width, 380.0f);
    EXPECT_FLOAT_EQ(failed.height, 44.0f);
    EXPECT_EQ(failed.message, "A YouTube video: click to watch it");
}

TEST(LineFigures, OnlySafeVideoIdsAreRequested) {
    struct Case {
        const char* id;
        bool safe;
    } cases[] = {
        {"dQw4w9WgXcQ", true}, {"a_b-c_d-e_f", true}, {"dQw4w9WgXc", false},
        {"dQw4w9WgXcQQ", false}, {"../../etc/p", false}, {"abc%2Fdefgh", false},
        {"abcdefghij?", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_safe_video_id(c.id), c.safe) << c.id;

    // A source that records what was asked for.
    struct Recorder final : PictureSource {
        std::vector<std::string> asked;
        PictureState picture(std::string_view p, std::optional<float>) override {
            asked.emplace_back(p);
            return {};
        }
        PictureState video_thumbnail(std::string_view id) override {
            asked.emplace_back(id);
            return {};
        }
    };
    test::LayoutFixture fx;
    Recorder rec;
    fx.ctx.pictures = &rec;
    LineLayout video = fx.lay("x\nhttps://www.youtube.com/watch?v=dQw4w9WgXcQ", 1);
    ASSERT_TRUE(video.figure);
    EXPECT_EQ(rec.asked, std::vector<std::string>{"dQw4w9WgXcQ"});
    EXPECT_FALSE(test::shown_text(video).empty());  // the link stays readable above it
    EXPECT_FLOAT_EQ(video.figure->top, video.text_height + 8.0f);
    rec.asked.clear();
    LineLayout odd = fx.lay("x\nhttps://www.youtube.com/watch?v=../../x/y/z", 1);
    EXPECT_FALSE(odd.figure);
    EXPECT_TRUE(rec.asked.empty());
}

}  // namespace
}  // namespace tavrik::note_layout
