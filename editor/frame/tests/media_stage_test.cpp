#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "editor/frame/editor_frame.h"
#include "editor/frame/frame_stages.h"
#include "editor/frame/media_controls.h"
#include "editor/frame/tests/frame_fixture.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {
namespace {

using note_layout::PlacedLine;
using note_layout::PlayerLayout;

TEST(MediaControls, VideoSublineAndSoundCard) {
    PlayerLayout video{.title = "clip.mp4", .path = "media/clip.mp4", .size = 500, .video = true};
    EXPECT_EQ(video_subline(video), "Video, 500 bytes");
    video.size.reset();
    EXPECT_EQ(video_subline(video), "Video");
    video.path.reset();
    EXPECT_EQ(video_subline(video), "Not found");

    PlayerLayout sound{.title = "song.mp3", .path = "song.mp3"};
    const AudioPlayerView v = audio_view(sound);
    EXPECT_EQ(v.title, "song.mp3");
    EXPECT_TRUE(v.available);
    EXPECT_FALSE(v.playing);
    EXPECT_FALSE(v.has_duration);
    EXPECT_FALSE(v.status);
    // The sound the player has shows its position, length and state; another sound does not.
    const MediaPlaying playing{"song.mp3", true, 12.5f, 61.0f, std::nullopt};
    const AudioPlayerView p = audio_view(sound, &playing);
    EXPECT_TRUE(p.playing);
    EXPECT_TRUE(p.has_position);
    EXPECT_FLOAT_EQ(p.position, 12.5f);
    EXPECT_TRUE(p.has_duration);
    EXPECT_FLOAT_EQ(p.duration, 61.0f);
    const MediaPlaying failed{"song.mp3", false, 0.0f, std::nullopt, "Not found"};
    EXPECT_EQ(audio_view(sound, &failed).status, "Not found");
    EXPECT_FALSE(audio_view(sound, &failed).has_duration);
    const MediaPlaying other{"other.mp3", true, 3.0f, 9.0f, std::nullopt};
    EXPECT_FALSE(audio_view(sound, &other).playing);
    sound.path.reset();
    EXPECT_FALSE(audio_view(sound).available);
    EXPECT_EQ(audio_view(sound).status, "Not found");
}

TEST(MediaControls, CardAnswersBecomeActions) {
    const PlayerLayout sound{.title = "song.mp3", .path = "a/song.mp3"};
    AudioPlayerView v = audio_view(sound);
    using K = MediaAction::Kind;
    EXPECT_EQ(audio_action(-1, 0, sound, v), std::nullopt);
    EXPECT_EQ(audio_action(0, 0, sound, v), (MediaAction{K::Play, "a/song.mp3", 0, 0}));
    EXPECT_EQ(audio_action(2, 0, sound, v), (MediaAction{K::BackToStart, "a/song.mp3", 0, 0}));
    EXPECT_EQ(audio_action(1, 65.25f, sound, v), (MediaAction{K::Seek, "a/song.mp3", 65, 250'000'000}));
    EXPECT_EQ(audio_action(1, -3.0f, sound, v), (MediaAction{K::Seek, "a/song.mp3", 0, 0}));
    EXPECT_EQ(audio_action(1, std::nanf(""), sound, v), (MediaAction{K::Seek, "a/song.mp3", 0, 0}));
    v.playing = true;
    EXPECT_EQ(audio_action(0, 0, sound, v), (MediaAction{K::Pause, "", 0, 0}));
    // A missing file is shown but produces nothing.
    const PlayerLayout missing{.title = "gone.mp3"};
    for (int answer : {0, 1, 2}) EXPECT_EQ(audio_action(answer, 1, missing, audio_view(missing)), std::nullopt);
}

TEST(MediaControls, AnimationRepaintsOnA50msGrid) {
    EXPECT_EQ(animation_repaint_delay(false, 10.0, 9.0), std::nullopt);
    EXPECT_DOUBLE_EQ(*animation_repaint_delay(true, 10.0, 9.99), 0.05);  // at least 0.05 s
    EXPECT_DOUBLE_EQ(*animation_repaint_delay(true, 9.0, 10.0), 0.05);   // already due
    EXPECT_NEAR(*animation_repaint_delay(true, 10.12, 10.0), 0.15, 1e-9);
    EXPECT_NEAR(*animation_repaint_delay(true, 10.1, 10.0), 0.10, 1e-9);
    EXPECT_DOUBLE_EQ(*animation_repaint_delay(true, std::numeric_limits<double>::quiet_NaN(), 1.0), 0.05);
}

// Pictures the store has ready, counting the asks.
class ReadyPictures final : public note_layout::PictureSource {
public:
    int asked = 0;
    note_layout::PictureState picture(std::string_view path, std::optional<float>) override {
        ++asked;
        if (path == "missing.png") return {note_layout::PictureState::Kind::Failed, 0, 0, "no file"};
        return {note_layout::PictureState::Kind::Ready, 600, 400, {}};
    }
    note_layout::PictureState video_thumbnail(std::string_view) override { return {}; }
};

TEST(MediaControls, CachedImageOnlyWhenReady) {
    ReadyPictures store;
    EXPECT_EQ(cached_image(nullptr, "a.png", std::nullopt), std::nullopt);
    ASSERT_TRUE(cached_image(&store, "a.png", std::nullopt));
    EXPECT_EQ(cached_image(&store, "a.png", std::nullopt)->width, 600.0f);
    EXPECT_EQ(cached_image(&store, "missing.png", std::nullopt), std::nullopt);
    EXPECT_EQ(store.asked, 3);
}

PlacedLine media_line(std::uint64_t line, float y, PlayerLayout m) {
    PlacedLine p;
    p.line = line;
    p.y = y;
    p.layout.top_space = 4.0f;
    p.layout.text_height = 24.0f;
    m.width = 400.0f;
    m.height = 64.0f;
    m.top = 32.0f;
    p.layout.player = std::move(m);
    return p;
}

// The media stage over hand-made rows: the layout of this build makes no media strips.
struct MediaFrame {
    test::FrameFixture fx;
    explicit MediaFrame(const std::string& note = "a\nb\nc\nd\n") : fx(note) {}
    std::vector<PlacedLine> rows;
    std::vector<MediaAction> actions;
    std::optional<ImVec2> pointer;
    const float L = 100.0f;

    void move(ImVec2 at) {
        pointer = at;
        fx.harness.pointer_move(at);
        frame();
    }

    void frame() {
        fx.harness.frame([&] {
            EditorFrame f{fx.editor, fx.params, fx.rect, editor_ids(fx.editor.widget_id)};
            f.column.left = L;
            f.rows = rows;
            f.input.pointer = pointer;
            media_blocks_stage(f);
            pictures_and_formulas_stage(f);
            if (f.response.media) actions.push_back(*f.response.media);
        });
    }
    void click(ImVec2 at) {
        move(at);
        fx.harness.pointer_press(at);
        frame();
        fx.harness.pointer_release(at);
        frame();
        frame();
    }
    bool painted(std::string_view text) const {
        for (const auto& p : fx.harness.painted_text())
            if (p.text == text) return true;
        return false;
    }
};

TEST(MediaStage, CardsOnMediaBlocksInView) {
    MediaFrame m;
    // Line 0's card sits at (L, 0 + 4 + 32), 400 by 64, its play button 32 in from the left;
    // line 1's video row at y 156 to 220 with its button at the right end.
    m.rows = {media_line(0, 0.0f, {.title = "song.mp3", .path = "music/song.mp3"}),
              media_line(1, 120.0f, {.title = "clip.mp4", .path = "clip.mp4", .size = 2048, .video = true}),
              media_line(2, 240.0f, {.title = "gone.mp3"}),
              media_line(3, 400.0f, {.title = "lost.mp4", .video = true}),
              media_line(4, 900.0f, {.title = "far.mp4", .path = "far.mp4", .video = true})};
    m.frame();
    m.frame();
    EXPECT_TRUE(m.painted("Video, 2 KB"));
    EXPECT_TRUE(m.painted("Play in your video player"));
    EXPECT_TRUE(m.painted("lost.mp4"));
    EXPECT_TRUE(m.painted("Not found"));
    EXPECT_FALSE(m.painted("far.mp4"));  // below the editor: no control
    EXPECT_TRUE(m.actions.empty());

    using K = MediaAction::Kind;
    m.click({m.L + 32.0f, 36.0f + 32.0f});
    EXPECT_EQ(m.actions, (std::vector<MediaAction>{{K::Play, "music/song.mp3", 0, 0}}));
    m.actions.clear();
    m.click({m.L + 400.0f - 20.0f, 188.0f});
    EXPECT_EQ(m.actions, (std::vector<MediaAction>{{K::OpenOutside, "clip.mp4", 0, 0}}));
    m.actions.clear();
    // A missing file has no play button and gives no action.
    m.click({m.L + 32.0f, 276.0f + 32.0f});
    m.click({m.L + 400.0f - 20.0f, 400.0f + 36.0f + 32.0f});
    EXPECT_TRUE(m.actions.empty());
}

TEST(MediaStage, AFailedFormulaShowsItsErrorUnderThePointer) {
    MediaFrame m;
    PlacedLine p;
    p.line = 1;
    p.y = 100.0f;
    p.layout.top_space = 4.0f;
    p.layout.text_offset = 2.0f;
    p.layout.text_height = 24.0f;
    note_layout::InlineFormula bad;
    bad.render = note_layout::PictureState{note_layout::PictureState::Kind::Failed, 0, 0, "Undefined control sequence"};
    bad.left = 40.0f, bad.top = 0.0f, bad.right = 90.0f, bad.bottom = 20.0f;
    note_layout::InlineFormula good = bad;
    good.render->kind = note_layout::PictureState::Kind::Ready;
    good.left = 200.0f, good.right = 260.0f;
    p.layout.inline_formulas = {good, bad};
    m.rows = {p};
    // The formula's rectangle on screen: x from L + 40 to L + 90, y from 106 to 126, grown by 2.
    m.move({m.L + 250.0f, 116.0f});  // on the formula that drew
    m.fx.harness.advance(1.0);
    m.frame();
    EXPECT_FALSE(m.fx.harness.painted_rect("Undefined control sequence"));
    m.move({m.L + 91.5f, 127.5f});  // inside the 2-point margin
    for (int i = 0; i < 4; ++i) {
        m.fx.harness.advance(0.5);
        m.frame();
    }
    EXPECT_TRUE(m.fx.harness.painted_rect("Undefined control sequence"));
}

TEST(MediaStage, HoveredPicturesAreAskedFromTheStore) {
    MediaFrame m("text\n![[photo.png|300]]\n");
    ReadyPictures store;
    m.fx.params.pictures = &store;
    PlacedLine p;
    p.line = 1;
    p.y = 50.0f;
    p.layout.top_space = 4.0f;
    note_layout::FigureLayout fig;
    fig.picture = {note_layout::PictureState::Kind::Ready, 600, 400, {}};
    fig.left = 10.0f, fig.top = 30.0f, fig.width = 300.0f, fig.height = 200.0f;
    p.layout.figure = fig;
    m.rows = {p};
    // The picture spans x from L + 10 to L + 310 and y from 84 to 284, edges included.
    m.move({m.L + 5.0f, 100.0f});
    EXPECT_EQ(store.asked, 0);
    m.move({m.L + 310.0f, 284.0f});
    EXPECT_EQ(store.asked, 1);
    m.pointer.reset();  // the pointer left the window
    m.frame();
    EXPECT_EQ(store.asked, 1);
    // A picture that failed is not asked for.
    m.rows[0].layout.figure->picture.kind = note_layout::PictureState::Kind::Failed;
    m.move({m.L + 100.0f, 100.0f});
    EXPECT_EQ(store.asked, 1);
}

TEST(MediaStage, AnimatedPicturesAskForOneRepaint) {
    MediaFrame m;
    PlacedLine a;
    a.line = 0;
    a.layout.figure = note_layout::FigureLayout{};
    a.layout.figure->next_frame = m.fx.harness.time() + 0.12;
    PlacedLine b = a;
    b.line = 1;
    b.layout.figure->next_frame = m.fx.harness.time() + 0.5;
    m.rows = {b, a};
    const PlatformOutput out = m.fx.harness.frame([&] {
        EditorFrame f{m.fx.editor, m.fx.params, m.fx.rect, editor_ids(m.fx.editor.widget_id)};
        f.rows = m.rows;
        pictures_and_formulas_stage(f);
    });
    ASSERT_TRUE(out.repaint_after);
    EXPECT_NEAR(*out.repaint_after, 0.15, 1e-6);
}

}  // namespace
}  // namespace tavrik
