#include "core/dates/dates.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/dates/civil_date.h"
#include "core/dates/time_pattern.h"

namespace tavrik {
namespace {

// Sets the process time zone for one test and restores the previous one.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope() {
        if (old_) {
            setenv("TZ", old_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> old_;
};

// Runs the Python oracle on the requests (one per line) under the zone; one answer per line.
std::vector<std::string> ask_python(const std::string& zone,
                                    const std::vector<std::string>& requests) {
    // CTest runs test cases in parallel processes: each needs its own request file.
    static int calls = 0;
    const std::string input = testing::TempDir() + "/strftime_oracle_in." +
                              std::to_string(getpid()) + "." + std::to_string(calls++) + ".txt";
    {
        std::ofstream out(input);
        for (const auto& r : requests) out << r << '\n';
    }
    const std::string cmd =
        "TZ='" + zone + "' python3 '" TAVRIK_TEST_DATA "/strftime_oracle.py' < '" + input + "'";
    std::vector<std::string> lines;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return lines;
    std::string current;
    int c;
    while ((c = std::fgetc(pipe)) != EOF) {
        if (c == '\n') {
            lines.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(c);
        }
    }
    pclose(pipe);
    return lines;
}

std::string escaped(std::string s) {
    std::string out;
    for (char c : s) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += c;
        }
    }
    return out;
}

TEST(FormatUnixTime, MatchesPythonStrftime) {
    const std::vector<std::int64_t> instants = {
        0,          1709649000, 1709596800,   1711846799,
        1711846800, 1704067199, 1704067200,   1609459200,
        1451606399, 951782400,  4102444800,   1230768000,
        1262304000, 1735689599, -86400 * 400, 1719792000 + 13 * 3600 + 5};
    const std::vector<std::string> patterns = {"%Y-%m-%d %H:%M:%S",
                                               "%a %A %b %B %h",
                                               "%-d.%-m.%y %-H:%M",
                                               "%G-W%V-%u %g",
                                               "%j %-j %U %W %w",
                                               "%I:%M %p %-I %P",
                                               "%e|%k|%l|%-e|%-k|%-l",
                                               "%C %D %F %T %R %r",
                                               "%c",
                                               "%x %X",
                                               "%z %Z %s",
                                               "100%% done%n%t",
                                               "%b %-d, %H:%M"};
    for (const char* zone :
         {"UTC0", "Europe/Berlin", "America/New_York", "Asia/Kolkata", "Pacific/Chatham"}) {
        std::vector<std::string> requests;
        std::vector<std::string> ours;
        ZoneScope scope(zone);
        for (std::int64_t t : instants) {
            for (const auto& p : patterns) {
                requests.push_back("f\t" + std::to_string(t) + "\t" + p);
                ours.push_back(escaped(format_unix_time(t, p)));
            }
        }
        const auto theirs = ask_python(zone, requests);
        ASSERT_EQ(theirs.size(), requests.size()) << "python3 oracle did not answer";
        for (std::size_t i = 0; i < ours.size(); ++i)
            EXPECT_EQ(ours[i], theirs[i]) << zone << " " << requests[i];
    }
}

TEST(FormatUnixTime, ColonOffsetAndFallbacks) {
    {
        ZoneScope scope("Asia/Kolkata");
        EXPECT_EQ(format_unix_time(1709649000, "%:z"), "+05:30");
        EXPECT_EQ(format_unix_time(1709649000, "%H:%M%:z"), "20:00+05:30");
    }
    {
        ZoneScope scope("America/New_York");
        EXPECT_EQ(format_unix_time(1709649000, "%:z"), "-05:00");
        EXPECT_EQ(format_unix_time(0, "%Y"), "1969");
    }
    ZoneScope scope("UTC0");
    for (const char* bad : {"", "   ", "%Q", "%", "abc %", "%:y", "%-"}) {
        EXPECT_EQ(format_unix_time(1709649000, bad), "2024-03-05T14:30:00Z") << bad;
    }
    // Far outside the 32-bit day range.
    EXPECT_EQ(format_unix_time(std::int64_t{1} << 50, "%Y").back(), 'Z');
    EXPECT_EQ(format_unix_time(-1, "").substr(0, 10), "1969-12-31");
}

TEST(IsUsableTimePattern, Items) {
    EXPECT_TRUE(is_usable_time_pattern("%Y-%m-%d"));
    EXPECT_TRUE(is_usable_time_pattern("plain text"));
    EXPECT_TRUE(is_usable_time_pattern("%-d %:z %%"));
    EXPECT_FALSE(is_usable_time_pattern(""));
    EXPECT_FALSE(is_usable_time_pattern(" \t"));
    EXPECT_FALSE(is_usable_time_pattern("%Q"));
    EXPECT_FALSE(is_usable_time_pattern("%Y %"));
    EXPECT_FALSE(is_usable_time_pattern("%:m"));
}

TEST(RelativeTimeText, Rows) {
    const std::uint64_t now = 1709649000;
    const struct {
        std::uint64_t ago;
        const char* text;
    } cases[] = {
        {0, "just now"},         {59, "just now"},       {60, "1 minute ago"},
        {119, "1 minute ago"},   {120, "2 minutes ago"}, {3599, "59 minutes ago"},
        {3600, "1 hour ago"},    {7199, "1 hour ago"},   {7200, "2 hours ago"},
        {86399, "23 hours ago"}, {86400, "yesterday"},   {172799, "yesterday"},
        {172800, "2 days ago"},  {604799, "6 days ago"}, {604800, "2024-02-27"},
    };
    for (const auto& c : cases) EXPECT_EQ(relative_time_text(now - c.ago, now), c.text) << c.ago;
    EXPECT_EQ(relative_time_text(now + 1, now), "just now");
    EXPECT_EQ(relative_time_text(0, now), "1970-01-01");
}

TEST(ParseDate, Forms) {
    const struct {
        const char* text;
        std::optional<std::uint64_t> seconds;
    } cases[] = {
        {"2024-03-05", 1709596800},
        {"'2024-03-05'", 1709596800},
        {" \"2024-03-05\" ", 1709596800},
        {"2024-03-05T14:30", 1709649000},
        {"2024-03-05 14:30:15+01:00", 1709645415},
        {"2024-03-05 14:30:15.250+0100", 1709645415},
        {"2024-03-05T14:30:00-0530", 1709649000 + 5 * 3600 + 30 * 60},
        {"2024-03-05T14:30Z", 1709649000},
        {"2024-03-05 14:30 +01:00", 1709649000},
        {"2024-03-05 25:00", 1709596800 + 25 * 3600},
        {"2023-02-30", 1677715200},  // runs on into March
        {"2024-3-5", std::nullopt},
        {"2024-13-01", std::nullopt},
        {"2024-00-01", std::nullopt},
        {"2024-03-32", std::nullopt},
        {"2024-03-05T1", std::nullopt},
        {"2024-03-05 14:30:1", std::nullopt},
        {"2024-03-05 14:30+1", std::nullopt},
        {"2024-03-05 14-30", std::nullopt},
        {"1969-12-31", std::nullopt},
        {"", std::nullopt},
        {"abcd-ef-gh", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_date(c.text), c.seconds) << c.text;
}

TEST(ParseDate, AgreesWithPythonIsoReader) {
    const std::vector<std::string> texts = {"2024-03-05",
                                            "2024-03-05T14:30",
                                            "2024-03-05 14:30:15+01:00",
                                            "2000-02-29T23:59:59-08:00",
                                            "2038-01-19T03:14:08+00:00",
                                            "1970-01-01T00:00:00+00:00"};
    std::vector<std::string> requests;
    for (const auto& t : texts) requests.push_back("i\t" + t + "\t");
    const auto theirs = ask_python("UTC0", requests);
    ASSERT_EQ(theirs.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto ours = parse_date(texts[i]);
        ASSERT_TRUE(ours) << texts[i];
        EXPECT_EQ(std::to_string(*ours), theirs[i]) << texts[i];
    }
}

TEST(ParseTwoDigits, Forms) {
    EXPECT_EQ(parse_two_digits("07"), 7);
    EXPECT_EQ(parse_two_digits("+7"), 7);
    EXPECT_EQ(parse_two_digits("-7"), -7);
    EXPECT_EQ(parse_two_digits("7"), std::nullopt);
    EXPECT_EQ(parse_two_digits("7a"), std::nullopt);
    EXPECT_EQ(parse_two_digits("--"), std::nullopt);
}

TEST(CivilDate, RoundTripsAndIsoWeeks) {
    for (std::int64_t d = -800000; d <= 800000; d += 997) {
        EXPECT_EQ(days_from_civil(civil_from_days(d)), d);
    }
    EXPECT_EQ(days_from_civil(2024, 3, 5), 19787);
    const struct {
        CivilDate date;
        std::int64_t iso_year;
        unsigned week;
    } weeks[] = {
        {{2021, 1, 3}, 2020, 53},
        {{2021, 1, 4}, 2021, 1},
        {{2024, 12, 30}, 2025, 1},
        {{2026, 12, 31}, 2026, 53},
    };
    for (const auto& w : weeks) {
        EXPECT_EQ(iso_week_of(w.date).year, w.iso_year);
        EXPECT_EQ(iso_week_of(w.date).week, w.week);
    }
    EXPECT_EQ(add_months({2024, 1, 31}, 1), (CivilDate{2024, 2, 29}));
    EXPECT_EQ(add_months({2024, 3, 31}, -13), (CivilDate{2023, 2, 28}));
    EXPECT_FALSE(add_days({2024, 1, 1}, std::int64_t{1} << 45));
}

TEST(ParseTimePattern, MatchesPythonStrptime) {
    const struct {
        const char* text;
        const char* pattern;
    } cases[] = {
        {"2024-03-05", "%Y-%m-%d"},
        {"05.03.2024", "%d.%m.%Y"},
        {"2024/065", "%Y/%j"},
        {"Tuesday, March 5 2024", "%A, %B %d %Y"},
        {"Tue 5 Mar 2024", "%a %d %b %Y"},
        {"2024-02-30", "%Y-%m-%d"},
        {"2024-13-01", "%Y-%m-%d"},
        {"2023-366", "%Y-%j"},
        {"2024-03-05x", "%Y-%m-%d"},
        {"240305", "%y%m%d"},
        {"700101", "%y%m%d"},
        {"2024-03", "%Y-%m"},
        {"Monday 2024-03-05", "%A %Y-%m-%d"},
    };
    std::vector<std::string> requests;
    for (const auto& c : cases) requests.push_back(std::string("p\t") + c.text + "\t" + c.pattern);
    const auto theirs = ask_python("UTC0", requests);
    ASSERT_EQ(theirs.size(), requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const auto ours = parse_time_pattern(cases[i].text, cases[i].pattern);
        std::string text = "-";
        if (ours) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(ours->year),
                          ours->month, ours->day);
            text = buf;
        }
        // Python fills a missing day with the 1st, ignores a contradicting weekday and lets a
        // 366th day run into the next year; ours asks for one whole, consistent day.
        if (std::string(cases[i].pattern) == "%Y-%m" ||
            std::string(cases[i].text).starts_with("Monday") ||
            std::string(cases[i].text) == "2023-366") {
            EXPECT_EQ(text, "-") << requests[i];
        } else {
            EXPECT_EQ(text, theirs[i]) << requests[i];
        }
    }
    EXPECT_EQ(parse_time_pattern("2024-W10-2", "%G-W%V-%u"), (CivilDate{2024, 3, 5}));
    EXPECT_EQ(parse_time_pattern("2024-W10", "%G-W%V"), std::nullopt);
    EXPECT_EQ(parse_time_pattern("12:00", "%H:%M"), std::nullopt);
}

}  // namespace
}  // namespace tavrik
