// The end-of-frame reports: their texts and when each is made.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include <unistd.h>
#include <limits>
#include <string>
#include <vector>

#include "app/frame/stages/end_of_frame.h"
#include "app/process/jobs/update_jobs.h"
#include "app/process/record/app.h"
#include "shared/version.h"
#include "update/update_install.h"

namespace tavrik {
namespace {

TEST(EndOfFrame, HeapSizesAreWordedByTheirRange) {
    const std::vector<std::pair<std::uint64_t, std::string>> cases = {
        {0, "0 B"},          {512, "512 B"},      {1'023, "1023 B"},      {1'024, "1 KB"},
        {1'100, "1 KB"},     {1'600, "2 KB"},     {1'048'575, "1024 KB"}, {1'048'576, "1.0 MB"},
        {2'097'152, "2.0 MB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(format_heap_size(bytes), text) << bytes;
}

TEST(EndOfFrame, StartupStepsListTheSlowestFirstAndKeepTiesInOrder) {
    const std::vector<StartupStep> steps = {
        {"read settings", 80.0}, {"open the vault", 412.0}, {"tie one", 96.0}, {"tie two", 96.4}, {"fonts", 96.0}};
    EXPECT_EQ(startup_steps_text(steps),
              "open the vault 412 ms, tie two 96 ms, tie one 96 ms, fonts 96 ms, read settings 80 ms");
    EXPECT_EQ(startup_steps_text({}), "");
}

TEST(EndOfFrame, StartIsSlowPastOneAndAHalfSeconds) {
    EXPECT_EQ(start_report(1500.0, "a 1 ms").text, "Started: a 1 ms");
    EXPECT_FALSE(start_report(1500.0, "a 1 ms").slow);
    EXPECT_EQ(start_report(1501.0, "a 1 ms").text, "Slow to start: a 1 ms");
    EXPECT_TRUE(start_report(1501.0, "a 1 ms").slow);
    EXPECT_FALSE(start_report(std::nullopt, "x").slow);
}

TEST(EndOfFrame, AStuckWindowIsReportedFromTenSeconds) {
    EXPECT_FALSE(stuck_message(9'999.9));
    EXPECT_EQ(stuck_message(10'000.0), "The window was stuck for 10.0 s and is answering again");
    EXPECT_EQ(stuck_message(12'345.0), "The window was stuck for 12.3 s and is answering again");
}

TEST(EndOfFrame, SlowFramesAreOverFiftyMsAndAtMostOneASecond) {
    const double never = -std::numeric_limits<double>::infinity();
    struct Case {
        double ms;
        bool dev;
        double now, last;
        bool due;
    };
    for (const Case& c : std::vector<Case>{
             {50.0, true, 5.0, never, false},
             {50.1, true, 5.0, never, true},
             {80.0, false, 5.0, never, false},
             {80.0, true, 5.5, 5.0, false},
             {80.0, true, 6.0, 5.0, true},
         }) {
        EXPECT_EQ(slow_frame_due(c.ms, c.dev, c.now, c.last), c.due) << c.ms << " " << c.now;
    }
    FrameRecord frame;
    frame.ms = 63.25;
    frame.allocations = 1200;
    frame.samples = {{"show_editors", 40.04}, {"autosave", 10.0}, {"show_sidebar", 5.0}, {"show_status", 2.0},
                     {"show_titlebar", 1.0}};
    EXPECT_EQ(slow_frame_message(frame),
              "Slow frame: 63.2 ms, 1200 allocations (show_editors 40.0 ms, autosave 10.0 ms, show_sidebar 5.0 ms, "
              "show_status 2.0 ms)");
}

// A new build's first frame keeps it: the record goes at once, on the UI thread, and the
// previous build and the staging folder are tidied by a thread. A preview keeps nothing.
TEST(EndOfFrame, TheFirstFrameMakesAnUpdateFinalExceptInAPreview) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("tavrik-eof-" + std::to_string(::getpid()));
    for (const bool preview : {true, false}) {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "bin" / ".tavrik-update" / "new");
        std::filesystem::create_directories(root / "home");
        {
            std::ofstream(root / "bin" / ".tavrik.previous") << "old";
        }
        const Pending record{"0.2.1", kVersion, root / "bin" / "tavrik", root / "bin" / ".tavrik.previous", 1};
        ASSERT_TRUE(save_pending(record, root / "home"));
        App app;
        app.preview_mode = preview;
        app.config_home = root / "home";
        end_frame_stage(app, begin_frame(), std::nullopt, 1.0);
        EXPECT_TRUE(app.first_frame_done);
        EXPECT_EQ(std::filesystem::exists(root / "home" / "update.json"), preview);
        if (!preview) {
            for (int i = 0; i < 1000 && std::filesystem::exists(root / "bin" / ".tavrik-update"); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            EXPECT_FALSE(std::filesystem::exists(root / "bin" / ".tavrik-update"));
            EXPECT_FALSE(std::filesystem::exists(root / "bin" / ".tavrik.previous"));
        } else {
            EXPECT_TRUE(std::filesystem::exists(root / "bin" / ".tavrik.previous"));
        }
    }
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace tavrik
