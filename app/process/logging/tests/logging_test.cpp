#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/process/logging/daily_log_files.h"
#include "app/process/logging/init_logging.h"
#include "app/process/logging/log.h"
#include "app/tests/app_test_util.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;
using std::chrono::system_clock;

system_clock::time_point utc(int year, int month, int day, int h, int m, int s) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    return system_clock::from_time_t(timegm(&t));
}

std::string read(const stdfs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> names_in(const stdfs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : stdfs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(DailyLogFiles, ChangesFileAtTheFirstLineAfterUtcMidnight) {
    testing_app::TempHomes homes;
    stdfs::path folder = homes.root / "logs";
    stdfs::create_directories(folder);
    {
        DailyLogFiles files(folder);
        EXPECT_TRUE(files.append("before", utc(2025, 1, 30, 23, 59, 59)));
        EXPECT_TRUE(files.append("after", utc(2025, 1, 31, 0, 0, 1)));
    }
    EXPECT_EQ(read(folder / "tavrik.2025-01-30.log"), "before\n");
    EXPECT_EQ(read(folder / "tavrik.2025-01-31.log"), "after\n");
    EXPECT_EQ(log_file_name(utc(2025, 1, 31, 23, 0, 0)), "tavrik.2025-01-31.log");
}

TEST(DailyLogFiles, AnEighthDayRemovesTheOldest) {
    testing_app::TempHomes homes;
    stdfs::path folder = homes.root / "logs";
    stdfs::create_directories(folder);
    for (int day = 1; day <= 7; ++day) {
        testing_app::write_file(folder / ("tavrik.2025-01-0" + std::to_string(day) + ".log"), "x\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    testing_app::write_file(folder / "notes.txt", "kept");
    DailyLogFiles files(folder);
    ASSERT_TRUE(files.append("eighth", utc(2025, 1, 8, 12, 0, 0)));
    std::vector<std::string> names = names_in(folder);
    EXPECT_EQ(names, (std::vector<std::string>{"notes.txt", "tavrik.2025-01-02.log", "tavrik.2025-01-03.log",
                                               "tavrik.2025-01-04.log", "tavrik.2025-01-05.log", "tavrik.2025-01-06.log",
                                               "tavrik.2025-01-07.log", "tavrik.2025-01-08.log"}));
    // Writing on into the open day's file keeps all seven.
    ASSERT_TRUE(files.append("more", utc(2025, 1, 8, 13, 0, 0)));
    EXPECT_EQ(names_in(folder).size(), 8u);
}

TEST(LogRecords, FieldsFillTheRecord) {
    LogRecord r = log_record_from_fields(
        2, "t", 12.5, {{"message", "hello"}, {"plugin", "a.b"}, {"log.target", "x"}, {"count", "3"}, {"message", "again"}});
    EXPECT_EQ(r.message, "again");
    EXPECT_EQ(r.plugin, "a.b");
    EXPECT_EQ(r.fields, (std::vector<std::pair<std::string, std::string>>{{"count", "3"}}));
    EXPECT_EQ(log_record_from_fields(0, "t", -4.0, {}).time, 0.0);
}

TEST(Logging, ThresholdPluginLinesAndRecentRecords) {
    set_log_level(LogLevel::Info);
    log_plugin_message("a.b", 2, std::string(2500, 'x'));
    log_plugin_message("a.b", 2, std::string(2000, 'y'));
    std::string multibyte = std::string(1999, 'z') + "\xc3\xa9" + "tail";
    log_plugin_message("a.b", 1, multibyte);
    log_plugin_message("a.b", 7, "trace never passes");
    std::vector<LogRecord> mine = recent_log().newest_of_plugin("a.b", 10);
    ASSERT_EQ(mine.size(), 3u);
    EXPECT_EQ(mine[0].message, std::string(2000, 'x'));
    EXPECT_EQ(mine[0].target, "tavrik::plugins");
    EXPECT_EQ(mine[1].message, std::string(2000, 'y'));
    EXPECT_EQ(mine[2].message, std::string(1999, 'z') + "\xc3\xa9");
    EXPECT_EQ(mine[2].level, 1);
    EXPECT_LT(mine[0].serial, mine[1].serial);

    set_log_level(log_level_of_detail(1));  // warnings
    std::size_t before = recent_log().snapshot().size();
    log_at(LogLevel::Info, "tavrik_app", "not kept");
    EXPECT_EQ(recent_log().snapshot().size(), before);
    log_at(LogLevel::Warn, "tavrik_app", "kept");
    EXPECT_EQ(recent_log().snapshot().back().message, "kept");
    set_log_level(LogLevel::Debug);
    EXPECT_FALSE(log_enabled(LogLevel::Trace));
    set_log_level(LogLevel::Info);

    recent_log().forget_plugin("a.b");
    EXPECT_TRUE(recent_log().newest_of_plugin("a.b", 10).empty());
}

TEST(Logging, FilesAndStandardErrorOnceStarted) {
    testing_app::TempHomes homes;
    ::setenv("TAVRIK_LOG", "", 1);
    set_log_level(LogLevel::Info);
    log_at(LogLevel::Info, "tavrik_app", "early");
    testing::internal::CaptureStderr();
    {
        LoggingGuard guard = init_logging(homes.root / "logs");
        log_event(LogLevel::Info, "tavrik_app", {{"message", "Started"}, {"version", "1.2"}});
        log_at(LogLevel::Debug, "tavrik_app", "dropped");
    }
    std::string err = testing::internal::GetCapturedStderr();
    ::unsetenv("TAVRIK_LOG");
    EXPECT_NE(err.find(" INFO tavrik_app: early\n"), std::string::npos) << err;
    EXPECT_NE(err.find(" INFO tavrik_app: Started version=1.2\n"), std::string::npos) << err;
    EXPECT_EQ(err.find("dropped"), std::string::npos);
    std::vector<std::string> names = names_in(homes.root / "logs");
    ASSERT_EQ(names.size(), 1u);
    std::string file = read(homes.root / "logs" / names[0]);
    EXPECT_NE(file.find("tavrik_app: Started version=1.2"), std::string::npos);
    EXPECT_NE(file.find("tavrik_app: early"), std::string::npos);
    // Lines begin with the UTC time to the microsecond.
    EXPECT_EQ(file[4], '-');
    EXPECT_EQ(file.find('Z'), 26u);
}

}  // namespace
}  // namespace tavrik
