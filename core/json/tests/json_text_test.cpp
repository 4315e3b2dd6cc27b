#include "core/json/json_text.h"

#include <gtest/gtest.h>

#include <random>

#include "core/json/json_read.h"
#include "core/json/tests/json_oracle.h"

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
