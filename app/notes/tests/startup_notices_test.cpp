// What a start tells the user: an installed or put-back update, and a crash last time (once per
// crash); and where the crash reports are shown.
#include "app/notes/startup_notices.h"

#include <gtest/gtest.h>

#include "app/process/record/app.h"
#include "app/desktop/shell.h"
#include "app/tests/app_test_util.h"
#include "app/process/vault/tests/shown_notices.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

struct StartupNotices : ::testing::Test {
    testing_app::TempHomes homes;
    App app;
    std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();
    void SetUp() override {
        app.persists = false;
        app.shell = shell;
        app.config_home = homes.root / "home";
        stdfs::create_directories(*app.config_home);
    }
};

TEST_F(StartupNotices, UpdatesAreToldOnlyWhenOneWasInstalledOrPutBack) {
    struct Case {
        UpdateOutcome outcome;
        std::optional<std::string> heading;
        std::string text;
        NoticeKind kind = NoticeKind::Info;
    };
    const Case cases[] = {
        {update_outcome::Nothing{}, std::nullopt, "", NoticeKind::Info},
        {update_outcome::Relaunch{"/opt/tavrik/tavrik", "x"}, std::nullopt, "", NoticeKind::Info},
        {update_outcome::Updated{"0.2.1"}, "tavrik is updated", "From 0.2.1 to 0.2.2-beta.8.", NoticeKind::Success},
        {update_outcome::PutBack{"0.2.3"},
         "Update put back",
         "tavrik 0.2.3 didn't start properly, so the version before it is back.",
         NoticeKind::Warning},
    };
    for (const Case& c : cases) {
        app.notices.shown.clear();
        startup_notices(app, c.outcome);
        const std::vector<Notice> shown = testing_app::shown_notices(app);
        if (!c.heading) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u) << *c.heading;
        EXPECT_EQ(shown[0].heading, c.heading);
        EXPECT_EQ(shown[0].text, c.text);
        EXPECT_EQ(shown[0].kind, c.kind);
    }
}

TEST_F(StartupNotices, ACrashIsToldOnceAndItsReportShownInTheFileManager) {
    crash_reports_action(app, 1.0);
    EXPECT_EQ(app.status.text, "No crash reports: tavrik hasn't crashed");
    EXPECT_TRUE(shell->calls().empty());

    stdfs::create_directories(*app.config_home / "crashes");
    testing_app::write_file(*app.config_home / "crashes" / "crash-2026-01-01-101010.txt", "old");
    testing_app::write_file(*app.config_home / "crashes" / "crash-2026-02-01-101010.txt", "new");
    startup_notices(app, {});
    std::vector<Notice> shown = testing_app::shown_notices(app);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].heading, "tavrik crashed");
    EXPECT_EQ(shown[0].text,
              "tavrik quit unexpectedly last time. What happened was written down; sending it along helps fix it.");
    EXPECT_EQ(shown[0].kind, NoticeKind::Warning);
    ASSERT_EQ(shown[0].actions.size(), 1u);
    EXPECT_EQ(shown[0].actions[0].label, "Show report");
    const auto* run = std::get_if<notice_action::RunCommand>(&shown[0].actions[0].what);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->command_id, "app.crash_reports");

    // The next start says nothing of the same crash.
    app.notices.shown.clear();
    startup_notices(app, {});
    EXPECT_TRUE(testing_app::shown_notices(app).empty());

    crash_reports_action(app, 2.0);
    ASSERT_EQ(shell->calls().size(), 1u);
    EXPECT_EQ(shell->calls()[0].what, "show");
    EXPECT_EQ(shell->calls()[0].target, (*app.config_home / "crashes" / "crash-2026-02-01-101010.txt").string());

    // Without a configuration home there is nothing to tell and nothing to show.
    App homeless;
    homeless.shell = shell;
    startup_notices(homeless, {});
    EXPECT_TRUE(testing_app::shown_notices(homeless).empty());
    crash_reports_action(homeless, 1.0);
    EXPECT_EQ(homeless.status.text, "No crash reports: tavrik hasn't crashed");
}

}  // namespace
}  // namespace tavrik
