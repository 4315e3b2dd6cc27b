// The shell's small routines: status line, quit report, device id, panel widths, vault choice,
// the command line's instance names, preview screen names, tab groups and moved paths.

#include <gtest/gtest.h>

#include "app/process/command_line/parse_cli.h"
#include "app/process/device_id.h"
#include "app/notes/quit.h"
#include "app/process/record/app.h"
#include "app/frame/stages/shell_queries.h"
#include "app/launch/run.h"
#include "app/launch/startup/app_new.h"
#include "app/process/status/status_line.h"
#include "app/process/tabs/tab_groups.h"
#include "app/tests/app_test_util.h"
#include "shared/config_dir.h"
#include "shared/tests/bounded_child.h"
#include "ui/pages/settings/config_file.h"

#include <sys/stat.h>

#include <functional>
#include <limits>

namespace tavrik {
namespace {

using testing_app::read_file;
using testing_app::TempHomes;
using testing_app::write_file;

TEST(StatusLine, ShowsForFourSecondsAndANewMessageRestartsThem) {
    StatusLine status;
    EXPECT_FALSE(shown_status(status, 0.0));
    set_status_line(status, "Saved", 10.0);
    const std::pair<double, bool> at[] = {{10.0, true}, {13.9, true}, {14.0, false}, {20.0, false}};
    for (const auto& [now, shown] : at) EXPECT_EQ(shown_status(status, now).has_value(), shown) << now;
    set_status_line(status, "Saved", 13.0);
    EXPECT_EQ(shown_status(status, 16.9), "Saved");
    set_status_line(status, "Other", 13.5);
    EXPECT_EQ(shown_status(status, 13.6), "Other");
}

TEST(QuitReport, NamesEveryStepAndWarnsAbove250Milliseconds) {
    auto steps = [](double last) {
        return std::vector<QuitStep>{{"tell plugins", 0.2}, {"stop plugins", 0.1}, {"save notes", 100},
                                     {"save the session", 0.4}, {"save the index", 49.3}, {"finish writing", last}};
    };
    QuitReport fast = quit_report(steps(100.0));
    EXPECT_EQ(fast.level, LogLevel::Info);
    EXPECT_EQ(fast.text,
              "Quit in 250 ms: tell plugins 0 ms, stop plugins 0 ms, save notes 100 ms, save the session 0 ms, "
              "save the index 49 ms, finish writing 100 ms");
    QuitReport slow = quit_report(steps(101.0));
    EXPECT_EQ(slow.level, LogLevel::Warn);
    EXPECT_TRUE(slow.text.starts_with("Quitting took 251 ms: tell plugins 0 ms, ")) << slow.text;
}

TEST(SlowClose, IsReportedAbove250Milliseconds) {
    EXPECT_FALSE(slow_close_message(250.0));
    EXPECT_EQ(slow_close_message(300.0), "The window took 300 ms to close after tavrik quit");
}

TEST(DeviceId, AcceptsSixteenHexDigitsAndReplacesAnythingElse) {
    const std::pair<const char*, bool> texts[] = {
        {"0123456789ABCDEF\n", true}, {"  0123456789abcdef  ", true}, {"0123456789abcde", false},
        {"0123456789abcdef0", false}, {"0123456789abcdeg", false},    {"", false},
        // The id becomes part of history file names: nothing that names a path gets through.
        {"../../../etc/pas", false},  {"0123abcd/123abcd", false},    {"0123abcd.123abcd", false},
    };
    for (const auto& [text, ok] : texts) EXPECT_EQ(valid_device_id(text).has_value(), ok) << text;
    EXPECT_EQ(valid_device_id("0123456789ABCDEF\n"), "0123456789ABCDEF");

    TempHomes homes;
    std::filesystem::path home = homes.config_home();
    write_file(home / "device", "0123456789ABCDEF\n");
    EXPECT_EQ(read_or_make_device_id(home), "0123456789ABCDEF");
    write_file(home / "device", "0123456789abcdeg");
    std::string made = read_or_make_device_id(home);
    ASSERT_TRUE(valid_device_id(made));
    EXPECT_EQ(made, read_file(home / "device"));
    for (char c : made) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
    // Without a home the id is made and not stored.
    EXPECT_EQ(read_or_make_device_id(std::nullopt).size(), 16u);
}

// What a configuration home can hold under the name: each start goes on, keeps the old entry
// aside under a name of its own, says so once, and stores a new id.
TEST(DeviceId, AFolderPipeOrDeviceInItsPlaceIsKeptAside) {
    const std::function<void(const std::filesystem::path&)> makers[] = {
        [](const std::filesystem::path& p) { std::filesystem::create_directories(p / "inside"); },
        [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
        [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); },
    };
    for (const auto& make : makers) {
        TempHomes homes;
        const std::filesystem::path home = homes.config_home();
        std::filesystem::create_directories(home);
        make(home / "device");
        (void)take_config_file_notices();
        auto end = testing_child::run_bounded(
            [&] {
                std::string id = read_or_make_device_id(home);
                std::vector<std::string> notices = take_config_file_notices();
                bool ok = valid_device_id(id) && read_file(home / "device") == id && notices.size() == 1 &&
                          notices[0].find("device.damaged-") != std::string::npos;
                return ok ? 0 : 1;
            },
            std::chrono::seconds(10));
        EXPECT_TRUE(end.finished);
        EXPECT_EQ(end.exit_code, 0);
        EXPECT_LT(end.peak_kib, 512u * 1024u);
        std::size_t aside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(home))
            aside += entry.path().filename().string().starts_with("device.damaged-");
        EXPECT_EQ(aside, 1u);
    }
}

TEST(PanelWidths, SessionWidthsAreClamped) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(sidebar_width_from(nan), 260);
    EXPECT_EQ(sidebar_width_from(-inf), 260);
    EXPECT_EQ(panel_width_from(nan), panel_width_from(std::nullopt));
    const std::pair<std::optional<float>, float> sidebar[] = {{std::nullopt, 260}, {100, 180}, {900, 480}, {300, 300}};
    for (const auto& [given, want] : sidebar) EXPECT_EQ(sidebar_width_from(given), want);
    const std::pair<std::optional<float>, float> panel[] = {{std::nullopt, 340}, {1000, 560}, {10, 240}};
    for (const auto& [given, want] : panel) EXPECT_EQ(panel_width_from(given), want);
}

TEST(VaultChoice, TheCommandLineVaultMustBeAVaultTarget) {
    TempHomes homes;
    std::filesystem::path folder = homes.root / "folder";
    std::filesystem::create_directories(folder);
    write_file(homes.root / "note.md", "x");
    write_file(homes.root / "locked.tvault", "x");
    std::filesystem::create_directory_symlink(folder, homes.root / "link");
    AppSession session;
    session.vault = homes.root / "session-vault";
    struct Case {
        std::optional<std::filesystem::path> arg;
        bool with_session;
        std::optional<std::filesystem::path> vault;
        VaultSource source;
        std::optional<std::filesystem::path> file;
    };
    const Case cases[] = {
        {folder, true, folder, VaultSource::CommandLine, std::nullopt},
        // A link to a folder is judged by the folder it names, and opened as that folder.
        {homes.root / "link", true, folder, VaultSource::CommandLine, std::nullopt},
        {homes.root / "locked.tvault", true, homes.root / "locked.tvault", VaultSource::CommandLine, std::nullopt},
        {homes.root / "missing", true, session.vault, VaultSource::Session, std::nullopt},
        {homes.root / "note.md", true, session.vault, VaultSource::Session, homes.root / "note.md"},
        {std::nullopt, false, homes.home / "Notes", VaultSource::Default, std::nullopt},
    };
    for (const Case& c : cases) {
        RunOptions options;
        options.vault = c.arg;
        VaultChoice choice = choose_vault(options, c.with_session ? session : AppSession{});
        EXPECT_EQ(choice.vault, c.vault) << (c.arg ? c.arg->string() : "none");
        EXPECT_EQ(choice.source, c.source) << (c.arg ? c.arg->string() : "none");
        EXPECT_EQ(choice.file_to_open, c.file) << (c.arg ? c.arg->string() : "none");
    }
}

TEST(CommandLine, ARefusedInstanceNameEndsTheRunWithoutAWindow) {
    forget_multi_name_for_tests();
    for (const std::string& name : {std::string(33, 'a'), std::string("a.b")}) {
        RunOptions options;
        options.multi = name;
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(options), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "tavrik: --multi takes a name of letters, digits, - and _, up to 32 of them\n");
    }
    EXPECT_EQ(window_options(std::string("x_Y-9"), false).title, "tavrik (x_Y-9)");
    WindowOptions plain = window_options(std::nullopt, false);
    EXPECT_EQ(plain.title, "tavrik");
    EXPECT_EQ(plain.width, 1180);
    EXPECT_EQ(plain.min_height, 360);
}

TEST(SessionWindow, SizeIsAtLeastTheSmallestAndThePlaceIsKeptForTheMonitorCheck) {
    WindowOptions o = window_options(std::nullopt, false);
    apply_session_window(o, SessionWindow{300, 200, -5000.7f, 40.2f, true, true});
    EXPECT_EQ(o.width, 520);
    EXPECT_EQ(o.height, 360);
    EXPECT_TRUE(o.maximised);
    ASSERT_TRUE(o.position);
    EXPECT_EQ(*o.position, std::pair(-5000, 40));
    // The rectangle checked against the monitors uses the stored size.
    EXPECT_EQ(*o.position_rect, (std::array<int, 4>{-5000, 40, 300, 200}));
    WindowOptions unplaced = window_options(std::nullopt, false);
    apply_session_window(unplaced, SessionWindow{900, 700, 0, 0, false, false});
    EXPECT_EQ(unplaced.width, 900);
    EXPECT_FALSE(unplaced.position);
}

TEST(TabGroups, SplittingOffTabs) {
    TabGroups groups;
    groups.groups[0].tabs = {1, 2, 3};
    groups.groups[0].current = 2;
    // Beside a missing group, or the only tab of a group beside itself: nothing.
    EXPECT_FALSE(split_off_tab(groups, 99, 1, 2));
    EXPECT_FALSE(split_off_tab(groups, 0, 1, 42));
    std::optional<GroupId> right = split_off_tab(groups, 0, 1, 2);
    ASSERT_TRUE(right);
    EXPECT_EQ(groups.focused, *right);
    EXPECT_EQ(groups.groups[0].tabs, (std::vector<TabId>{1, 3}));
    EXPECT_EQ(groups.groups[0].current, 3u);
    EXPECT_FALSE(split_off_tab(groups, *right, 0, 2));
    // Moving the last tab of a group beside another removes the emptied group; ids keep growing.
    std::optional<GroupId> below = split_off_tab(groups, 0, 3, 2);
    ASSERT_TRUE(below);
    EXPECT_GT(*below, *right);
    EXPECT_FALSE(find_group(groups, *right));
    auto [placements, dividers] = group_rects(groups, ImRect(0, 0, 100, 200));
    ASSERT_EQ(placements.size(), 2u);
    EXPECT_EQ(dividers.size(), 1u);
    EXPECT_EQ(placements[0].group, 0u);
    EXPECT_LT(placements[0].rect.Max.y, placements[1].rect.Min.y);
}

TEST(SecondStart, TheVaultArgumentIsResolvedAgainstTheStartsFolder) {
    TempHomes homes;
    std::filesystem::create_directories(homes.root / "v");
    EXPECT_EQ(second_start_vault({homes.root.string(), {"v"}}), homes.root / "v");
    EXPECT_EQ(second_start_vault({"/nowhere", {"missing"}}), std::filesystem::path("/nowhere/missing"));
    EXPECT_EQ(second_start_vault({"/nowhere", {homes.root.string()}}), homes.root);
    EXPECT_FALSE(second_start_vault({"/x", {"--dev"}}));
    // A relative argument resolves only against an absolute folder of the second start: never
    // against this process's own folder.
    EXPECT_FALSE(second_start_vault({"", {"v"}}));
    EXPECT_FALSE(second_start_vault({"relative/place", {"v"}}));
    EXPECT_EQ(second_start_vault({"", {homes.root.string()}}), homes.root);
    EXPECT_EQ(second_start_vault({"/nowhere/deeper", {"../missing"}}), std::filesystem::path("/nowhere/missing"));
}

}  // namespace
}  // namespace tavrik
