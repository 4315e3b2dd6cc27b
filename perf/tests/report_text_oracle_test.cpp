// Checks the fixed-decimal wording against Python's '%.Nf', exact ties included.

#include "perf/report_text.h"

#include <gtest/gtest.h>

#include "shared/tests/outside_tools.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace tavrik {
namespace {

std::vector<std::string> run_lines(const std::string& command) {
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return lines;
    std::string current;
    for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) {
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

std::vector<double> sample_values() {
    std::vector<double> values = {0.0,     0.005,   0.015,  0.025,  0.125, 0.375, 0.625, 0.875, 1.005, 1.125,
                                  2.5,     2.675,   3.125,  9.995,  9.999, 10.05, 10.25, 10.35, 16.675, 0.05,
                                  0.15,    0.25,    0.45,   1.25,   1.75,  99.95, 99.995, 1e-9, 123456.785,
                                  1e15 + 0.5, 4503599627370495.5, 0.30000000000000004};
    // Exact ties at one and two decimals: k/8 and k/4 are exactly representable.
    for (int k = 0; k < 400; ++k) values.push_back(k / 8.0);
    for (int k = 0; k < 200; ++k) values.push_back(k / 4.0 + 0.05);
    std::mt19937_64 random(26);
    std::uniform_real_distribution<double> spread(0.0, 200.0);
    for (int i = 0; i < 2000; ++i) values.push_back(spread(random));
    for (int i = 0; i < 500; ++i) values.push_back(std::round(spread(random) * 1000.0) / 1000.0);  // x.xx5 often
    return values;
}

TEST(FixedDecimalsOracle, MatchesPythonPercentF) {
    if (std::system("python3 --version > /dev/null 2>&1") != 0) {
        TAVRIK_MISSING_TOOL("python3 is missing");
    }
    std::vector<double> values = sample_values();
    std::string path = ::testing::TempDir() + "perf_decimals_" + std::to_string(::getpid()) + ".txt";
    {
        std::ofstream out(path);
        char buffer[64];
        for (double v : values) {
            std::snprintf(buffer, sizeof buffer, "%a\n", v);  // hex: read back bit for bit
            out << buffer;
        }
    }
    std::vector<std::string> lines = run_lines(
        "python3 -c \"import sys\n"
        "for l in open(sys.argv[1]):\n"
        "    x = float.fromhex(l.strip())\n"
        "    print('%.0f %.1f %.2f' % (x, x, x))\" " + path);
    std::remove(path.c_str());
    ASSERT_EQ(lines.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::string ours = fixed_decimals(values[i], 0) + " " + fixed_decimals(values[i], 1) + " " +
                           fixed_decimals(values[i], 2);
        EXPECT_EQ(ours, lines[i]) << "value " << values[i];
    }
}

TEST(HumanBytesOracle, MatchesPythonRounding) {
    if (std::system("python3 --version > /dev/null 2>&1") != 0) {
        TAVRIK_MISSING_TOOL("python3 is missing");
    }
    std::vector<std::uint64_t> counts = {0, 1, 1023, 1024, 1535, 1536, 2560, 1048575, 1048576, 1101004, 1153434,
                                         1625293, 10485760, 18446744073709551615ull};
    std::mt19937_64 random(7);
    for (int i = 0; i < 300; ++i) counts.push_back(random() >> (random() % 64));
    std::ostringstream list;
    for (std::uint64_t n : counts) list << n << ' ';
    std::vector<std::string> lines = run_lines(
        "python3 -c \"import sys\n"
        "for n in map(int, sys.argv[1:]):\n"
        "    print(str(n) + ' B' if n < 1024 else '%.0f KB' % (n / 1024) if n < 1048576 else '%.1f MB' % (n / 1048576))\" " +
        list.str());
    ASSERT_EQ(lines.size(), counts.size());
    for (std::size_t i = 0; i < counts.size(); ++i) EXPECT_EQ(human_bytes(counts[i]), lines[i]) << counts[i];
}

TEST(HumanBytes, Edges) {
    EXPECT_EQ(human_bytes(1023), "1023 B");
    EXPECT_EQ(human_bytes(1024), "1 KB");
    EXPECT_EQ(human_bytes(1536), "2 KB");  // 1.5: a tie, to even
    EXPECT_EQ(human_bytes(2560), "2 KB");
    EXPECT_EQ(human_bytes(1048575), "1024 KB");
    EXPECT_EQ(human_bytes(1048576), "1.0 MB");
}

}  // namespace
}  // namespace tavrik
