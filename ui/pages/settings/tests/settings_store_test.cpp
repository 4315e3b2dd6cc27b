#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "fs/disk_file.h"
#include "fs/disk_fs.h"
#include "shared/private_temp_dir.h"
#include "ui/pages/settings/config_file.h"
#include "ui/pages/settings/settings_file.h"
#include "ui/pages/settings/settings_store.h"
#include "ui/pages/settings/tests/scripted_fs.h"

namespace tavrik {
namespace {

using namespace std::chrono_literals;

// 2026-03-04 05:06:07 in local time.
std::chrono::system_clock::time_point fixed_now() {
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 2;
    t.tm_mday = 4;
    t.tm_hour = 5;
    t.tm_min = 6;
    t.tm_sec = 7;
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

TEST(SettingsLoad, MissingFileGivesWritableDefaults) {
    ScriptedFs home;
    LoadedSettings loaded = load_settings_from(home, "settings", fixed_now());
    EXPECT_EQ(loaded.settings, default_settings());
    EXPECT_TRUE(loaded.writable);
    EXPECT_FALSE(loaded.notice);
}

TEST(SettingsLoad, ReadsTheFile) {
    ScriptedFs home;
    ASSERT_TRUE(home.write("settings", "defaults\t3\ngreeting\tAda\n").ok());
    LoadedSettings loaded = load_settings_from(home, "settings", fixed_now());
    EXPECT_EQ(loaded.settings.greeting, "Ada");
    EXPECT_TRUE(loaded.writable);
}

// Lines a save would not write back (a number that is no number, a line without a key or a
// TAB): the first save keeps the old file aside and names the copy; a file as tavrik writes
// it is never copied.
TEST(SettingsLoad, OddLinesAreKeptAsideBeforeTheFirstSave) {
    {
        ScriptedFs home;
        ASSERT_TRUE(home.write("settings", settings_text(default_settings())).ok());
        EXPECT_FALSE(load_settings_from(home, "settings", fixed_now()).unkept_text);
        Settings changed = default_settings();
        changed.greeting = "Ada";
        changed.kept_lines = {"later_key\tlater value"};
        ASSERT_TRUE(home.write("settings", settings_text(changed)).ok());
        EXPECT_FALSE(load_settings_from(home, "settings", fixed_now()).unkept_text);
        // A value that doesn't read, or an older form of one, is written anew under its key.
        ASSERT_TRUE(home.write("settings", "defaults\t1\nfont_size\tnan\nline_width\t700.0\n").ok());
        EXPECT_FALSE(load_settings_from(home, "settings", fixed_now()).unkept_text);
    }
    const char* odd[] = {"\tno key\n", "a line without a tab\n", "\t\t\n"};
    for (const char* line : odd) {
        SCOPED_TRACE(line);
        auto home = std::make_shared<ScriptedFs>();
        const std::string original = std::string("greeting\tAda\n") + line;
        ASSERT_TRUE(home->write("settings", original).ok());
        LoadedSettings loaded = load_settings_from(*home, "settings", fixed_now());
        ASSERT_TRUE(loaded.unkept_text);
        EXPECT_EQ(loaded.settings.greeting, "Ada");
        SettingsSaver saver(home, "settings", loaded.writable);
        saver.keep_before_first_write(std::move(*loaded.unkept_text));
        saver.save(loaded.settings, std::chrono::steady_clock::now());
        std::optional<std::string> notice = saver.take_notice();
        ASSERT_TRUE(notice);
        const std::size_t at = notice->find("settings.damaged-");
        ASSERT_NE(at, std::string::npos);
        std::string aside = notice->substr(at, notice->size() - at - 1);
        EXPECT_EQ(*home->read(aside), original);
        EXPECT_EQ(*home->read("settings"), settings_text(loaded.settings));
        // Only the first write copies.
        loaded.settings.greeting = "Grace";
        saver.flush();
        saver.save(loaded.settings, std::chrono::steady_clock::now() + 1s);
        EXPECT_FALSE(saver.take_notice());
    }
}

TEST(SettingsLoad, NotTextIsMovedAsideWithItsBytesAndTheNewFileIsWritten) {
    auto home = std::make_shared<ScriptedFs>();
    const std::string damaged = "greeting\t\xff\xfe broken\n";
    ASSERT_TRUE(home->write("settings", damaged).ok());
    LoadedSettings loaded = load_settings_from(*home, "settings", fixed_now());
    EXPECT_EQ(loaded.settings, default_settings());
    EXPECT_TRUE(loaded.writable);
    ASSERT_TRUE(loaded.notice);
    EXPECT_NE(loaded.notice->find("settings.damaged-20260304-050607"), std::string::npos) << *loaded.notice;
    EXPECT_EQ(*home->read("settings.damaged-20260304-050607"), damaged);
    EXPECT_FALSE(home->exists("settings"));

    SettingsSaver saver(home, "settings", loaded.writable);
    Settings changed = loaded.settings;
    changed.greeting = "new";
    saver.save(changed, std::chrono::steady_clock::now());
    EXPECT_EQ(*home->read("settings"), settings_text(changed));
    EXPECT_EQ(*home->read("settings.damaged-20260304-050607"), damaged);

    // A second damaged file in the same second gets a name of its own.
    ASSERT_TRUE(home->write("settings", "\xff").ok());
    (void)load_settings_from(*home, "settings", fixed_now());
    EXPECT_EQ(*home->read("settings.damaged-20260304-050607-2"), "\xff");
    EXPECT_EQ(*home->read("settings.damaged-20260304-050607"), damaged);
}

TEST(SettingsLoad, UnreadableOrUnmovableFileIsNeverWrittenOver) {
    struct Case {
        std::string_view name;
        bool fail_read;
        bool fail_rename;
    };
    for (const Case& c : {Case{"permission", true, false}, Case{"can't move aside", false, true}}) {
        SCOPED_TRACE(c.name);
        auto home = std::make_shared<ScriptedFs>();
        ASSERT_TRUE(home->write("settings", "\xff\xff").ok());
        int writes_before = home->write_count;
        if (c.fail_read) home->fail_reads = FsErrorKind::permission_denied;
        if (c.fail_rename) home->fail_renames = FsErrorKind::other;
        LoadedSettings loaded = load_settings_from(*home, "settings", fixed_now());
        EXPECT_EQ(loaded.settings, default_settings());
        EXPECT_FALSE(loaded.writable);
        ASSERT_TRUE(loaded.notice);
        EXPECT_NE(loaded.notice->find("/config/settings"), std::string::npos);

        SettingsSaver saver(home, "settings", loaded.writable);
        saver.save(loaded.settings, std::chrono::steady_clock::now());
        saver.flush();
        EXPECT_EQ(home->write_count, writes_before);
        home->fail_reads.reset();
        EXPECT_EQ(*home->read("settings"), "\xff\xff");
    }
}

TEST(SettingsSave, WritesAtOnceAndMakesTheFolder) {
    std::filesystem::path dir = private_temp_dir("settings-save").value();
    Settings s = default_settings();
    s.greeting = "now";
    SettingsSaver saver(std::make_shared<DiskFs>(dir / "deeper" / "tavrik", OutsideLinks::followed), "settings", true);
    saver.save(s, std::chrono::steady_clock::now());
    EXPECT_FALSE(saver.pending());
    EXPECT_EQ(*read_disk_file(dir / "deeper" / "tavrik" / "settings"), settings_text(s));
    std::filesystem::remove_all(dir);
}

TEST(SettingsSaver, WritesAtMostEveryHalfSecondAndTheLastStateLands) {
    auto home = std::make_shared<ScriptedFs>();
    SettingsSaver saver(home, "settings", true);
    const auto t0 = std::chrono::steady_clock::time_point{} + 100s;
    Settings s = default_settings();
    // A slider dragged for a second, one change per frame.
    for (int frame = 0; frame < 60; ++frame) {
        s.backdrop_opacity = 0.3f + frame * 0.01f;
        saver.save(s, t0 + frame * 16ms);
        saver.tick(t0 + frame * 16ms);
    }
    EXPECT_EQ(home->write_count, 2);  // at 0 ms and at 512 ms
    EXPECT_TRUE(saver.pending());
    saver.tick(t0 + 1100ms);
    EXPECT_EQ(home->write_count, 3);
    EXPECT_EQ(*home->read("settings"), settings_text(s));

    s.greeting = "quit";
    saver.save(s, t0 + 1200ms);
    EXPECT_TRUE(saver.pending());
    saver.flush();
    EXPECT_FALSE(saver.pending());
    EXPECT_EQ(*home->read("settings"), settings_text(s));

    // The same text again is not written again.
    int writes = home->write_count;
    saver.save(s, t0 + 5s);
    EXPECT_EQ(home->write_count, writes);
}

TEST(SettingsSaver, AFailedWriteIsReportedOnceAndTriedAgain) {
    auto home = std::make_shared<ScriptedFs>();
    home->fail_writes = FsErrorKind::other;
    SettingsSaver saver(home, "settings", true);
    const auto t0 = std::chrono::steady_clock::time_point{} + 100s;
    Settings s = default_settings();
    saver.save(s, t0);
    std::optional<std::string> notice = saver.take_notice();
    ASSERT_TRUE(notice);
    EXPECT_NE(notice->find("/config/settings"), std::string::npos);
    EXPECT_NE(notice->find("No space left on device"), std::string::npos);
    s.greeting = "again";
    saver.save(s, t0 + 1s);
    EXPECT_FALSE(saver.take_notice());
    EXPECT_EQ(home->write_count, 2);
    home->fail_writes.reset();
    EXPECT_TRUE(saver.pending());
    saver.flush();
    EXPECT_EQ(*home->read("settings"), settings_text(s));
}

// The welcome tour marked seen is saved through save_change: a file another program wrote
// after this run read (or last wrote) its own gets the one change and keeps the rest; a file
// this run knows, or a change of its own still waiting, gets the run's settings whole.
TEST(SettingsSaver, AChangeOfItsOwnLeavesWhatAnotherProgramWrote) {
    const auto seen = [](Settings& s) { s.welcome_seen = true; };
    const std::string theirs = "defaults\t3\nfont_size\t13\nmy_own_key\tmine\n";
    struct Case {
        std::string_view name;
        std::optional<std::string> at_start;  // the file as the run read it
        bool written_before;                  // the run saved once before the other program wrote
    };
    for (const Case& c : {Case{"no file at start", std::nullopt, false},
                          Case{"a file at start", "defaults\t3\nfont_size\t20\n", false},
                          Case{"after a save of the run's own", std::nullopt, true}}) {
        SCOPED_TRACE(c.name);
        auto home = std::make_shared<ScriptedFs>();
        if (c.at_start) {
            ASSERT_TRUE(home->write("settings", *c.at_start).ok());
        }
        Settings mine = c.at_start ? parse_settings(*c.at_start) : default_settings();
        SettingsSaver saver(home, "settings", true);
        const auto t0 = std::chrono::steady_clock::time_point{} + 100s;
        if (c.written_before) saver.save(mine, t0);
        ASSERT_TRUE(home->write("settings", theirs).ok());
        seen(mine);
        saver.save_change(mine, seen, t0 + 1s);
        EXPECT_FALSE(saver.pending());
        const Settings kept = parse_settings(*home->read("settings"));
        EXPECT_TRUE(kept.welcome_seen);
        EXPECT_EQ(kept.font_size, 13.0f);
        EXPECT_EQ(kept.kept_lines, std::vector<std::string>{"my_own_key\tmine"});
        EXPECT_FALSE(saver.take_notice());
        // The file is now the run's own: a change made in the settings window lands whole.
        mine.greeting = "Ada";
        saver.save_change(mine, seen, t0 + 2s);
        EXPECT_EQ(*home->read("settings"), settings_text(mine));
    }
}

TEST(SettingsSaver, AChangeOfItsOwnWritesTheRunsSettingsOverAFileItKnows) {
    const auto seen = [](Settings& s) { s.welcome_seen = true; };
    const auto t0 = std::chrono::steady_clock::time_point{} + 100s;
    {
        SCOPED_TRACE("the file as read at start");
        auto home = std::make_shared<ScriptedFs>();
        ASSERT_TRUE(home->write("settings", "defaults\t3\ngreeting\tAda\n").ok());
        Settings mine = parse_settings(*home->read("settings"));
        SettingsSaver saver(home, "settings", true);
        mine.font_size = 18;
        seen(mine);
        saver.save_change(mine, seen, t0);
        EXPECT_EQ(*home->read("settings"), settings_text(mine));
    }
    {
        SCOPED_TRACE("no file at all");
        auto home = std::make_shared<ScriptedFs>();
        SettingsSaver saver(home, "settings", true);
        Settings mine = default_settings();
        seen(mine);
        saver.save_change(mine, seen, t0);
        EXPECT_EQ(*home->read("settings"), settings_text(mine));
    }
    {
        SCOPED_TRACE("a change of the run's own still waiting");
        auto home = std::make_shared<ScriptedFs>();
        SettingsSaver saver(home, "settings", true);
        Settings mine = default_settings();
        saver.save(mine, t0);
        mine.greeting = "waiting";
        saver.save(mine, t0 + 100ms);  // held back by the half-second gap
        ASSERT_TRUE(saver.pending());
        ASSERT_TRUE(home->write("settings", "defaults\t3\nfont_size\t13\n").ok());
        seen(mine);
        saver.save_change(mine, seen, t0 + 200ms);
        saver.flush();
        EXPECT_EQ(*home->read("settings"), settings_text(mine));
    }
    {
        SCOPED_TRACE("their file isn't text: kept aside first");
        auto home = std::make_shared<ScriptedFs>();
        SettingsSaver saver(home, "settings", true);
        ASSERT_TRUE(home->write("settings", "greeting\t\xff\n").ok());
        Settings mine = default_settings();
        seen(mine);
        saver.save_change(mine, seen, t0);
        EXPECT_EQ(*home->read("settings"), settings_text(mine));
        std::optional<std::string> notice = saver.take_notice();
        ASSERT_TRUE(notice);
        const std::size_t at = notice->find("settings.damaged-");
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(*home->read(notice->substr(at, notice->size() - at - 1)), "greeting\t\xff\n");
    }
}

// A child process saves the settings over and over and is killed at a random moment; the
// file then always reads as one whole version, old or new.
TEST(SettingsSaver, KilledMidSaveLeavesAWholeFile) {
    std::filesystem::path dir = private_temp_dir("settings-kill").value();
    for (int round = 0; round < 12; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto home = std::make_shared<DiskFs>(dir);
            SettingsSaver saver(home, "settings", true);
            Settings s = default_settings();
            for (int i = 0;; ++i) {
                s.greeting = "version " + std::to_string(i);
                s.kept_lines.assign(1, "padding\t" + std::string(static_cast<std::size_t>(i % 4000), 'x'));
                saver.save(s, std::chrono::steady_clock::time_point{} + i * 1s);
            }
        }
        ::usleep(static_cast<useconds_t>(3000 + round * 1700));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        FsResult<std::string> text = read_disk_file(dir / "settings");
        if (!text.ok()) continue;  // killed before the first rename
        Settings read = parse_settings(*text);
        EXPECT_TRUE(read.greeting.starts_with("version ")) << round;
        EXPECT_EQ(settings_text(read), *text) << round;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tavrik
