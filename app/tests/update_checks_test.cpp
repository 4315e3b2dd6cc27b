// Automatic looks for updates on the frame clock, the notices a finished look posts, and the
// settings window's update card, over a scripted updater.
#include "app/frame/regions/update_checks.h"

#include <gtest/gtest.h>

#include "app/frame/regions/settings_stage.h"
#include "app/frame/stages/update.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/tests/app_fixture.h"
#include "app/process/vault/tests/shown_notices.h"
#include "shared/version.h"
#include "ui/kit/harness/harness.h"
#include "ui/pages/settings/settings.h"

namespace tavrik {
namespace {

// Looks as the frames ask for them; a test ends or changes a look by setting `held`.
class ScheduledUpdater final : public Updater {
public:
    UpdateStatus held;
    std::optional<UpdateOrigin> source = UpdateOrigin{"https://updates.example.org/tavrik", "beta"};
    std::vector<std::pair<std::string, bool>> looks;  // (channel, by the user)
    UpdateStatus state() override { return held; }
    Result<void> spawn_download(std::string_view channel, bool asked) override {
        if (held.looking) return {};
        looks.emplace_back(channel, asked);
        held = UpdateStatus{.channel = std::string(channel), .looks_done = held.looks_done,
                              .looks_started = held.looks_started + 1, .looking = true, .asked = asked};
        return {};
    }
    bool turned_off() override { return false; }
    std::optional<UpdateOrigin> origin() override { return source; }
    Result<void> swap_in_and_start(const UpdateStatus&, std::string_view, const std::filesystem::path&) override {
        ++swaps;
        return {};
    }
    int swaps = 0;
    void finish(UpdateStatus::Kind kind, std::string version = {}, std::string problem = {}) {
        held.looking = false;
        held.kind = kind;
        held.version = std::move(version);
        held.problem = std::move(problem);
        held.looks_done += 1;
    }
};

struct ScheduleRun {
    Harness h;
    UpdateChecks checks;
    ScheduledUpdater updater;
    Settings settings;
    bool preview = false;
    std::optional<double> frame(double now) {
        return h.frame([&] {
                    schedule_update_checks(checks, h.gui(), settings, preview, &updater, nullptr, nullptr, now);
                })
            .repaint_after;
    }
};

TEST(UpdateSchedule, FirstLookTenSecondsInThenSixHoursAfterTheLastStarted) {
    ScheduleRun run;
    std::optional<double> wake = run.frame(0.0);
    ASSERT_TRUE(wake);
    EXPECT_NEAR(*wake, 10.0, 1e-9);  // the window wakes for the first look
    run.frame(9.5);
    EXPECT_TRUE(run.updater.looks.empty());
    run.frame(10.0);
    ASSERT_EQ(run.updater.looks.size(), 1u);
    EXPECT_EQ(run.updater.looks[0], (std::pair<std::string, bool>{"beta", false}));
    run.frame(20.0);  // still running: no second look
    EXPECT_EQ(run.updater.looks.size(), 1u);
    run.updater.finish(UpdateStatus::Kind::Nothing);
    wake = run.frame(30.0);
    ASSERT_TRUE(wake);
    EXPECT_NEAR(*wake, 10.0 + kUpdateLookEvery - 30.0, 1e-6);
    run.frame(10.0 + kUpdateLookEvery - 1.0);
    EXPECT_EQ(run.updater.looks.size(), 1u);

    // A look by the user restarts the six hours.
    const double asked_at = 1000.0 + kUpdateLookEvery;
    (void)run.updater.spawn_download("beta", true);
    run.frame(asked_at);
    run.updater.finish(UpdateStatus::Kind::Nothing);
    run.frame(asked_at + kUpdateLookEvery - 1.0);
    EXPECT_EQ(run.updater.looks.size(), 2u);
    run.frame(asked_at + kUpdateLookEvery);
    ASSERT_EQ(run.updater.looks.size(), 3u);
    EXPECT_FALSE(run.updater.looks[2].second);

    // Once a build is ready no automatic look starts again in this run.
    run.updater.finish(UpdateStatus::Kind::Ready, "9.0.0");
    EXPECT_FALSE(run.frame(asked_at + 10 * kUpdateLookEvery));
    EXPECT_EQ(run.updater.looks.size(), 3u);
}

TEST(UpdateSchedule, NoLookByItselfWhenTurnedOffInAPreviewOrWithoutASource) {
    struct Case {
        const char* name;
        bool check_updates;
        bool preview;
        bool source;
    };
    const Case cases[] = {
        {"turned off", false, false, true},
        {"preview", true, true, true},
        {"no source", true, false, false},
    };
    for (const Case& c : cases) {
        ScheduleRun run;
        run.settings.check_updates = c.check_updates;
        run.preview = c.preview;
        if (!c.source) run.updater.source.reset();
        run.frame(0.0);
        EXPECT_FALSE(run.frame(100.0)) << c.name << ": nothing to wake for";
        EXPECT_TRUE(run.updater.looks.empty()) << c.name;
    }
    // Turned on long after the start, with no look yet: the next frame looks.
    ScheduleRun late;
    late.settings.check_updates = false;
    late.frame(0.0);
    late.frame(5000.0);
    late.settings.check_updates = true;
    late.frame(5001.0);
    EXPECT_EQ(late.updater.looks.size(), 1u);
}

TEST(UpdateSchedule, APickedChannelIsUsedOnlyWhenItIsAChannelName) {
    const std::pair<const char*, const char*> cases[] = {
        {"bleeding", "bleeding"}, {"", "beta"}, {"Bleeding", "beta"},
        {"my_channel", "beta"},   {"two words", "beta"}, {"abcdefghijklmnopqrstuvwxyz0123456", "beta"},
    };
    for (const auto& [setting, channel] : cases) {
        ScheduleRun run;
        run.settings.update_channel = setting;
        run.frame(0.0);
        run.frame(10.0);
        ASSERT_EQ(run.updater.looks.size(), 1u) << setting;
        EXPECT_EQ(run.updater.looks[0].first, channel) << setting;
    }
}

// What a finished look tells: one notice (or a log line) per outcome, a version once per run.
TEST(UpdateNotices, EachOutcomeAndItsNoticeOncePerVersion) {
    struct Case {
        const char* name;
        UpdateStatus::Kind kind;
        const char* version;
        const char* problem;
        bool asked;
        const char* heading;  // "" for no heading; nullptr for no notice
        std::string text;
        bool sticky;
    };
    const Case cases[] = {
        {"ready", UpdateStatus::Kind::Ready, "9.0.0", "", false, "Update ready",
         "tavrik 9.0.0 is downloaded. It goes in when tavrik restarts, and its release notes open then.", true},
        {"elsewhere", UpdateStatus::Kind::NotInstallable, "9.0.0", "it was installed by a package manager", false, "Update",
         "tavrik 9.0.0 is out. This copy can't install it itself: it was installed by a package manager.", true},
        {"asked, newest", UpdateStatus::Kind::Nothing, "", "", true, "",
         std::string("tavrik ") + kVersion + " is the newest.", false},
        {"by itself, newest", UpdateStatus::Kind::Nothing, "", "", false, nullptr, "", false},
        {"asked, failed", UpdateStatus::Kind::Nothing, "", "the feed can't be reached", true, "",
         "Couldn't look for updates: the feed can't be reached.", false},
        {"by itself, failed", UpdateStatus::Kind::Nothing, "", "the feed can't be reached", false, nullptr, "", false},
    };
    for (const Case& c : cases) {
        testing_app::TempVault v("tavrik-update-notice");
        auto updater = std::make_shared<ScheduledUpdater>();
        v.app.updater = updater;
        UpdateChecks checks;
        for (int look = 0; look < 2; ++look) {
            (void)updater->spawn_download("beta", c.asked);
            updater->finish(c.kind, c.version, c.problem);
            announce_update_result(checks, v.app);
            announce_update_result(checks, v.app);  // the same finished look is told once
        }
        const std::vector<Notice> notices = testing_app::shown_notices(v.app);
        if (!c.heading) {
            EXPECT_TRUE(notices.empty()) << c.name;
            continue;
        }
        // A version found twice is told once; the other outcomes each time the user asked (the
        // notifications list counts a repeat on one entry).
        ASSERT_FALSE(notices.empty()) << c.name;
        ASSERT_EQ(v.app.notices.listed.size(), 1u) << c.name;
        EXPECT_EQ(v.app.notices.listed[0].count, c.version[0] ? 1u : 2u) << c.name;
        EXPECT_EQ(notices[0].text, c.text) << c.name;
        EXPECT_EQ(notices[0].heading.value_or(""), c.heading) << c.name;
        EXPECT_EQ(!notices[0].on_screen, c.sticky) << c.name;
        if (c.sticky) {
            ASSERT_EQ(notices[0].actions.size(), 1u) << c.name;
        }
    }
}

TEST(UpdateCard, StatusLineAndButtonFollowTheUpdater) {
    struct Case {
        const char* name;
        UpdateStatus held;
        bool check_updates;
        std::string status;
        std::optional<UpdateCardAction> action;
    };
    const Case cases[] = {
        {"idle", {}, true, "Looks for updates a little after it starts.", UpdateCardAction::CheckNow},
        {"idle, turned off", {}, false, "Doesn't look for updates on its own.", UpdateCardAction::CheckNow},
        {"looking", {.looking = true}, true, "Looking for updates…", std::nullopt},
        {"up to date", {.looks_done = 1}, true, "Up to date.", UpdateCardAction::CheckNow},
        {"downloading", {.version = "9.0.0", .looking = true}, true, "Downloading tavrik 9.0.0…", std::nullopt},
        {"ready", {.kind = UpdateStatus::Kind::Ready, .version = "9.0.0", .looks_done = 1}, true,
         "tavrik 9.0.0 is ready. It goes in when tavrik restarts.", UpdateCardAction::RestartToUpdate},
        {"elsewhere",
         {.kind = UpdateStatus::Kind::NotInstallable, .version = "9.0.0", .problem = "it runs from a read-only folder",
          .looks_done = 1},
         true, "tavrik 9.0.0 is out, but this copy can't install it itself: it runs from a read-only folder.", UpdateCardAction::Download},
        {"failed", {.problem = "the look for updates stopped"}, true,
         "Couldn't look for updates: the look for updates stopped.", UpdateCardAction::CheckNow},
    };
    UpdateChecks checks;
    checks.channels = {ChannelRow{"stable", "0.1.9", std::nullopt}, ChannelRow{"beta", "", "Rough edges"}};
    for (const Case& c : cases) {
        ScheduledUpdater updater;
        updater.held = c.held;
        Settings settings;
        settings.check_updates = c.check_updates;
        const UpdateCardInfo card = update_card_info(checks, &updater, settings);
        EXPECT_EQ(card.status_line, c.status) << c.name;
        EXPECT_EQ(card.action, c.action) << c.name;
        EXPECT_TRUE(card.controls) << c.name;
        EXPECT_EQ(card.host, "updates.example.org") << c.name;
        EXPECT_EQ(card.source_channel, "beta") << c.name;
        ASSERT_EQ(card.channels.size(), 2u) << c.name;
        EXPECT_EQ(card.channels[0].line_one, std::optional<std::string>("0.1.9")) << c.name;
        EXPECT_FALSE(card.channels[1].line_one) << c.name;
        EXPECT_FALSE(card.channels[0].line_two) << c.name;
        EXPECT_EQ(card.channels[1].line_two, std::optional<std::string>("Rough edges")) << c.name;
    }

    ScheduledUpdater unsourced;
    unsourced.source.reset();
    const UpdateCardInfo none = update_card_info(UpdateChecks{}, &unsourced, Settings{});
    EXPECT_EQ(none.status_line, "This build doesn't update itself: it wasn't made with a release key.");
    EXPECT_FALSE(none.action);
    EXPECT_FALSE(none.controls);
    EXPECT_EQ(none.source_channel, "stable");
    EXPECT_EQ(update_card_info(UpdateChecks{}, nullptr, Settings{}).status_line, none.status_line);
}

// The card in the settings window, drawn from the app's updater: a ready build offers "Restart
// to update", whose action closes the window once the build is swapped in.
struct UpdateCardFrames : AppFixture {};

TEST_F(UpdateCardFrames, TheGeneralPageShowsTheReadyBuildAndRestartsToIt) {
    build();
    settle();
    auto updater = std::make_shared<ScheduledUpdater>();
    updater->held = UpdateStatus{.kind = UpdateStatus::Kind::Ready, .version = "9.0.0", .looks_done = 1};
    app->updater = updater;
    app->config_home = std::filesystem::temp_directory_path() / "tavrik-update-card-home";  // the swap is scripted
    ASSERT_TRUE(open_settings_page(*app, "general"));
    run_frame();
    run_frame();
    EXPECT_TRUE(h.painted_rect("tavrik 9.0.0 is ready. It goes in when tavrik restarts."));
    EXPECT_TRUE(h.painted_rect("Restart to update"));
    // The card's button asks; the next frame saves, swaps the build in and closes the window.
    settings_page_actions(*app, settings_action::RestartToUpdate{}, 0.0);
    EXPECT_TRUE(app->restart_to_update);
    EXPECT_EQ(updater->swaps, 0);
    const WindowFrame next = run_frame();
    EXPECT_EQ(updater->swaps, 1);
    EXPECT_TRUE(next.requested(WindowRequest::Kind::Close));
    EXPECT_TRUE(app->closing_confirmed);
}

}  // namespace
}  // namespace tavrik
