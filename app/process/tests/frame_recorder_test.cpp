#include "app/process/frame_recorder.h"

#include <gtest/gtest.h>

#include "app/tests/app_test_util.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/window/window.h"

namespace tavrik {
namespace {

std::shared_ptr<const Screenshot> shot(int w, int h) {
    auto s = std::make_shared<Screenshot>();
    s->width = w;
    s->height = h;
    s->rgba.assign(static_cast<std::size_t>(w) * h * 4, 200);
    return s;
}

// Runs frames the way the window does: the input first, then the frame; a screenshot asked
// for arrives in the next frame's input with the given size.
struct Driver {
    FrameRecorder recorder;
    GuiContext gui;
    std::pair<int, int> size{4, 3};
    bool asked = false;
    bool closed = false;
    int frames = 0;
    std::vector<double> times;

    void frame() {
        RawInput input;
        if (asked) input.screenshots.push_back(shot(size.first, size.second));
        asked = false;
        record_input(recorder, input);
        times.push_back(*input.time);
        WindowFrame f;
        record_frame(recorder, gui, f);
        asked = f.requested(WindowRequest::Kind::Screenshot);
        closed = closed || f.requested(WindowRequest::Kind::Close);
        ++frames;
    }
};

TEST(FrameRecorder, RecordsThreeHundredSixtySevenFramesOnAFixedClockThenCloses) {
    testing_app::TempHomes homes;
    Result<FrameRecorder> made = make_frame_recorder(homes.root / "out" / "deep");
    ASSERT_TRUE(made);
    Driver d{*made};
    testing::internal::CaptureStdout();
    while (!d.closed && d.frames < 2000) d.frame();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "tavrik: recorded 367 frames at 60 fps to " + (homes.root / "out" / "deep").string() + "\n");
    EXPECT_EQ(d.recorder.saved, 367u);
    EXPECT_TRUE(std::filesystem::exists(homes.root / "out" / "deep" / "frame_00366.png"));
    EXPECT_FALSE(std::filesystem::exists(homes.root / "out" / "deep" / "frame_00367.png"));
    // Twenty frames of warm-up at time 0, then the clock moves 1/60 s per saved picture.
    EXPECT_EQ(d.times[19], 0.0);
    EXPECT_DOUBLE_EQ(d.times.back(), 367.0 / 60.0);
    // Done: nothing more is asked.
    d.frame();
    EXPECT_FALSE(d.asked);
}

TEST(FrameRecorder, TheFirstPictureFixesTheSize) {
    testing_app::TempHomes homes;
    Driver d{*make_frame_recorder(homes.root / "out")};
    for (int i = 0; i < 22; ++i) d.frame();
    EXPECT_EQ(d.recorder.saved, 1u);
    d.size = {8, 8};
    for (int i = 0; i < 5; ++i) d.frame();
    EXPECT_EQ(d.recorder.saved, 1u);  // resized: dropped uncounted, asked again
    d.size = {4, 3};
    d.frame();
    EXPECT_EQ(d.recorder.saved, 2u);
}

TEST(FrameRecorder, UnwritablePicturesAreReportedAndCounted) {
    testing_app::TempHomes homes;
    std::filesystem::path out = homes.root / "gone";
    Driver d{*make_frame_recorder(out)};
    // The folder turns into a file after the recording began: no picture can be written.
    std::filesystem::remove(out);
    testing_app::write_file(out, "x");
    testing::internal::CaptureStderr();
    for (int i = 0; i < 23; ++i) d.frame();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(d.recorder.saved, 2u);
    EXPECT_TRUE(err.starts_with("tavrik: couldn't save " + (out / "frame_00000.png").string() + ": ")) << err;
}

TEST(FrameRecorder, AFolderThatCantBeMadeIsAnError) {
    testing_app::TempHomes homes;
    testing_app::write_file(homes.root / "file", "x");
    EXPECT_FALSE(make_frame_recorder(homes.root / "file" / "out"));
    EXPECT_EQ(recorded_frame_name(7), "frame_00007.png");
    EXPECT_EQ(recorded_frame_name(123456), "frame_123456.png");
}

}  // namespace
}  // namespace tavrik
