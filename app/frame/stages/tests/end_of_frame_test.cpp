// The end-of-frame reports: their texts and when each is made.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <limits>
#include <string>
#include <vector>

#include "app/frame/stages/end_of_frame.h"
#include "app/process/jobs/update_jobs.h"
#include "app/process/record/app.h"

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

// Tells when the kept-build tidy-up ran, and for which folder.
class TidyWatch final : public UpdateFeed {
public:
    std::promise<std::filesystem::path> tidied;
    Result<std::vector<std::pair<std::string, std::string>>> fetch_channels() override { return make_error("-"); }
    BuildListAnswer fetch_build_list(std::string_view, std::string_view) override { return build_list::NoNewer{}; }
    Result<UpdatePermit> can_self_update() override { return make_error("-"); }
    UpdateMessage pick_update_build(const FoundBuild&, const UpdatePermit&) override { return update_message::UpToDate{}; }
    void tidy_after_update(const std::filesystem::path& folder, std::string_view) override { tidied.set_value(folder); }
};

TEST(EndOfFrame, TheFirstFrameTidiesAFinishedUpdateExceptInAPreview) {
    for (const bool preview : {true, false}) {
        App app;
        app.preview_mode = preview;
        app.config_home = std::filesystem::path("/home/someone/.config/tavrik");
        auto watch = std::make_shared<TidyWatch>();
        std::future<std::filesystem::path> tidied = watch->tidied.get_future();
        use_update_feed(watch);
        end_frame_stage(app, begin_frame(), std::nullopt, 1.0);
        EXPECT_TRUE(app.first_frame_done);
        if (preview) {
            EXPECT_EQ(tidied.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
        } else {
            ASSERT_EQ(tidied.wait_for(std::chrono::seconds(10)), std::future_status::ready);
            EXPECT_EQ(tidied.get(), *app.config_home);
        }
        // Once per record: a later frame starts nothing more.
        end_frame_stage(app, begin_frame(), std::nullopt, 2.0);
    }
    use_update_feed(update_feed_not_in_build());
}

}  // namespace
}  // namespace tavrik
