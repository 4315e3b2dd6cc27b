// The names of daily, weekly and monthly notes against moment 2.30.1 (English), the date
// library whose pattern language the settings use: every date token, literal text in square
// brackets, and the ISO weeks around each new year.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/daily/daily_note.h"
#include "shared/tests/outside_tools.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

std::vector<std::string> output_lines(const std::string& command) {
    std::vector<std::string> out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    std::string text;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) text.append(buf, n);
    pclose(pipe);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) out.push_back(line);
    return out;
}

std::string iso(const CivilDate& d) {
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(d.year), d.month, d.day);
    return text;
}

TEST(PeriodicNamesOracle, EveryDateTokenAgreesWithMoment) {
    const stdfs::path modules = stdfs::path(TAVRIK_SOURCE_DIR) / "third_party/npm/node_modules";
    if (std::system("node --version > /dev/null 2>&1") != 0 || !stdfs::exists(modules / "moment")) {
        TAVRIK_MISSING_TOOL("node or npm moment is missing: run scripts/setup");
    }
    const std::vector<std::string> patterns = {
        "YYYY-MM-DD", "GGGG-[W]WW", "GGGG-[W]W", "YYYY-MM", "YY/M/D", "dddd, MMMM D, YYYY", "ddd DD MMM",
        "DDDD", "[Week] W [of] GGGG", "YYYY/MM MMMM/YYYY-MM-DD dddd", "[YYYY] YYYY", "D.M.YY",
    };
    std::vector<CivilDate> dates;
    for (std::int64_t year : {1999, 2000, 2004, 2015, 2020, 2021, 2024, 2026, 2027, 2030}) {
        for (unsigned day = 26; day <= 31; ++day) dates.push_back({year, 12, day});
        for (unsigned day = 1; day <= 5; ++day) dates.push_back({year + 1, 1, day});
        dates.push_back({year, 2, 28});
        dates.push_back({year, 7, 14});
    }
    dates.push_back({2024, 2, 29});
    std::vector<std::string> lines;
    std::vector<std::pair<CivilDate, std::string>> asked;
    for (const CivilDate& date : dates)
        for (const std::string& pattern : patterns) {
            lines.push_back(iso(date) + "\t" + pattern);
            asked.emplace_back(date, pattern);
        }
    const stdfs::path file = stdfs::temp_directory_path() / ("tavrik_moment_" + std::to_string(::getpid()));
    {
        std::ofstream out(file);
        for (const std::string& line : lines) out << line << "\n";
    }
    const std::vector<std::string> answers =
        output_lines("node " + (stdfs::path(TAVRIK_TEST_DATA) / "moment_names.js").string() + " " +
                     modules.string() + " " + file.string());
    stdfs::remove(file);
    ASSERT_EQ(answers.size(), asked.size());
    for (std::size_t i = 0; i < asked.size(); ++i) {
        const auto& [date, pattern] = asked[i];
        EXPECT_EQ(format_daily_date(date, pattern).value_or("(none)"), answers[i]) << iso(date) << " " << pattern;
    }
    // A folder and the extension around the same name.
    EXPECT_EQ(daily_note_name(" /Journal/ ", "GGGG-[W]WW", {2027, 1, 3}), "Journal/2026-W53.md");
}

}  // namespace
}  // namespace tavrik
