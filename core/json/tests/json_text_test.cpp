#include "core/json/json_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

#include "core/json/json_read.h"
#include "core/json/tests/json_oracle.h"
#include "shared/number.h"

namespace tavrik {
namespace {

std::string json_compact(const JsonValue& value) {
    std::string out;
    append_json_compact(out, value);
    return out;
}

TEST(JsonText, EscapesOnlyWhatJsonNeeds) {
    struct Case {
        std::string text;
        const char* written;
    };
    const Case cases[] = {
        {"plain", R"("plain")"},
        {"\"\\", R"("\"\\")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
        {"\x7f/é😀\u2028", "\"\x7f/é😀\u2028\""},
        {"a\xdf.b\xff", "\"a\uFFFD.b\uFFFD\""},
    };
    for (const Case& c : cases) {
        std::string out;
        append_json_string(out, c.text);
        EXPECT_EQ(out, c.written);
    }
}

TEST(JsonText, FloatsAsPythonReprWritesThem) {
    struct Case {
        double value;
        const char* written;
    };
    const Case cases[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1.0, "1.0"},
        {2.5, "2.5"},
        {0.1, "0.1"},
        {1.0 / 3, "0.3333333333333333"},
        {1e15, "1000000000000000.0"},
        {9999999999999998.0, "9999999999999998.0"},
        {1e16, "1e+16"},
        {1.5e16, "1.5e+16"},
        {1e100, "1e+100"},
        {0.0001, "0.0001"},
        {0.00012, "0.00012"},
        {1e-5, "1e-05"},
        {1.5e-7, "1.5e-07"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {-123.456, "-123.456"},
        {HUGE_VAL, "null"},
        {-HUGE_VAL, "null"},
        {NAN, "null"},
    };
    for (const Case& c : cases) EXPECT_EQ(json_float_text(c.value), c.written) << c.value;
}

// Python's repr laid out from number.h's shortest digits, as floats were once written: the
// writer's own layout of the digits must give the same text for every double.
std::string repr_from_digits(double value) {
    if (!std::isfinite(value)) return "null";
    const ShortestDigits d = shortest_digits(value);
    if (d.point > -4 && d.point <= 16) return plain_decimal_with_point(value);
    std::string out = d.negative ? "-" : "";
    out.push_back(d.digits()[0]);
    if (d.digits().size() > 1) out += "." + std::string(d.digits().substr(1));
    const int exponent = d.point - 1;
    out += exponent < 0 ? "e-" : "e+";
    if (std::abs(exponent) < 10) out.push_back('0');
    return out + std::to_string(std::abs(exponent));
}

TEST(JsonText, FloatsAreLaidOutAsTheirShortestDigitsSay) {
    std::vector<double> values = {
        0.0, -0.0, 1.0, -1.0, 0.5, 1e-4, 9.999999999999999e-5, 1e-3, 0.00123, 1e15, 1e16, 9999999999999998.0,
        1.2345678901234567e15, 123456789012345.67, 1e17, 1e21, 1e22, 1e23, 1e99, 1e100, 1e-99, 1e-100, 1e-10,
        5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, -1.7976931348623157e308, 0.1, 0.2, 0.30000000000000004,
        100.0, 12.34, -12.34, 1234.5, 20.0, 1.0 / 3, 2.0 / 3, 3.4028234663852886e38, 1.401298464324817e-45,
        4503599627370496.0, 9007199254740993.0, 123.0, 1e5, 1e-5, 1.5e-7, HUGE_VAL, -HUGE_VAL, NAN};
    std::mt19937_64 rng(61);
    for (int i = 0; i < 20000; ++i) {
        // Any bit pattern, and the values drawings write: whole hundredths near the origin.
        values.push_back(std::bit_cast<double>(rng()));
        values.push_back(std::round(static_cast<double>(static_cast<std::int64_t>(rng() % 2000001) - 1000000)) / 100.0);
    }
    for (double v : values) {
        std::string out = "[";
        append_json_float(out, v);
        EXPECT_EQ(out, "[" + repr_from_digits(v)) << std::bit_cast<std::uint64_t>(v);
    }
}

TEST(JsonText, CompactValuesKeepNumberFormsAndKeyOrder) {
    Result<JsonValue> v = read_json(R"({"b":[1,-2,3.0,1E2,true,null],"a":{"z":"","Z":{}},"":[]})");
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(json_compact(*v), R"({"":[],"a":{"Z":{},"z":""},"b":[1,-2,3.0,100.0,true,null]})");
    // What is written reads back to the same value and is written the same again.
    Result<JsonValue> again = read_json(json_compact(*v));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(json_compact(*again), json_compact(*v));
}

// Python's json.dumps(v, separators=(",", ":"), sort_keys=True, ensure_ascii=False) of each
// value, read from nlohmann's own dump of it, equals the compact text.
TEST(JsonTextOracle, CompactValuesEqualPythonsDumps) {
    if (!json_oracle::have_python()) TAVRIK_MISSING_TOOL("python3 is missing: run scripts/setup");
    std::mt19937_64 rng(59);
    std::vector<std::string> ours;
    std::string input;
    for (int i = 0; i < 3000; ++i) {
        JsonValue v = json_oracle::random_json(rng);
        ours.push_back(json_compact(v));
        input += v.dump() + "\n";
    }
    auto out = json_oracle::run_python(
        "import json, sys\n"
        "for line in open(sys.argv[1], encoding='utf-8'):\n"
        "    v = json.loads(line)\n"
        "    sys.stdout.write(json.dumps(v, separators=(',', ':'), sort_keys=True, "
        "ensure_ascii=False) + '\\n')\n",
        input);
    ASSERT_TRUE(out.has_value());
    std::istringstream lines(*out);
    std::string line;
    std::size_t i = 0;
    while (std::getline(lines, line)) {
        ASSERT_LT(i, ours.size());
        EXPECT_EQ(ours[i], line) << "value " << i;
        ++i;
    }
    EXPECT_EQ(i, ours.size());
}

}  // namespace
}  // namespace tavrik
