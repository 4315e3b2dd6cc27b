#include "shared/log_record.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

LogRecord of(std::optional<std::string> plugin, std::string message) {
    LogRecord r;
    r.plugin = std::move(plugin);
    r.message = std::move(message);
    return r;
}

TEST(RecentLog, KeepsTheNewestInOrderNumberedAsTheyCome) {
    RecentLog log(5000);
    for (int i = 0; i < 5001; ++i) log.add(of(std::nullopt, std::to_string(i)));
    const std::vector<LogRecord> records = log.snapshot();
    ASSERT_EQ(records.size(), 5000u);
    EXPECT_EQ(records.front().message, "1");
    EXPECT_EQ(records.back().message, "5000");
    for (std::size_t i = 1; i < records.size(); ++i) EXPECT_EQ(records[i].serial, records[i - 1].serial + 1);
}

TEST(RecentLog, ForgettingAPluginDropsItsRecordsAndMovesTheNumbering) {
    RecentLog log(10);
    log.add(of("b", "1"));
    log.add(of("a", "2"));
    log.add(of("b", "3"));
    log.add(of(std::nullopt, "4"));
    log.forget_plugin("b");
    log.add(of("c", "5"));
    const std::vector<LogRecord> left = log.snapshot();
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[0].message, "2");
    EXPECT_EQ(left[1].message, "4");
    EXPECT_EQ(left[2].serial, 6u);
    EXPECT_EQ(log.newest_of_plugin("a", 5).size(), 1u);
    EXPECT_TRUE(log.newest_of_plugin("b", 5).empty());
}

}  // namespace
}  // namespace tavrik
