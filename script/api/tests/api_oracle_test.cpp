// The library modules against Python on the same inputs: math (the same C library, so equal
// bits; rounding half away from zero), json on random documents, net::encode against
// urllib.parse.quote(s, safe='-._~'), and time::format and time::parse against time.strftime
// and calendar.timegm.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "script/api/test_app_run.h"
#include "shared/private_temp_dir.h"
#include "shared/tests/outside_tools.h"

namespace tavrik::script::api {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class ApiOracle : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("python3 -c 'import sys' >/dev/null 2>&1") != 0) TAVRIK_MISSING_TOOL("python3 isn't installed");
        auto dir = private_temp_dir("api-oracle");
        ASSERT_TRUE(dir);
        home = *dir;
    }
    void TearDown() override { fs::remove_all(home); }

    // What main returns, as text.
    std::string run_script(const std::string& text, std::initializer_list<Permission> grant = {}) {
        fs::path file = home / "oracle.rn";
        std::ofstream(file) << text;
        TestAppOptions options;
        for (Permission p : grant) options.grant.insert(p);
        options.data_folder = home / "data";
        options.run.budget = 50'000'000;
        TestAppOutcome out = run_with_test_app(file, options);
        EXPECT_EQ(out.run.status, RunOutcome::Status::Value) << out.run.text;
        return out.run.text;
    }

    // Python's standard output for the program, given `input` on its standard input.
    std::string run_python(const std::string& program, const std::string& input) {
        fs::path code = home / "oracle.py", in = home / "input.json";
        std::ofstream(code) << program;
        std::ofstream(in) << input;
        std::string command = "python3 " + code.string() + " < " + in.string();
        FILE* pipe = popen(command.c_str(), "r");
        std::string out;
        char buf[4096];
        std::size_t n;
        while (pipe && (n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
        if (pipe) {
            EXPECT_EQ(pclose(pipe), 0) << "python failed";
        }
        return out;
    }

    fs::path home;
};

std::string number_literal(double x) {
    if (std::isnan(x)) return "(0.0 / 0.0)";
    if (std::isinf(x)) return x > 0 ? "(1.0 / 0.0)" : "(-1.0 / 0.0)";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", x);
    std::string s = buf;
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

TEST_F(ApiOracle, MathMatchesPythonBitForBit) {
    std::mt19937_64 rng(20261219);
    std::vector<double> xs{0.5, -0.5, 2.5, -2.5, 0.49999999999999994, 1e20, -1e20, 0.0, -0.0, 1.0, -1.0, 3.0,
                           1e-310, 9.2233720368547758e18, -9.2233720368547758e18};
    std::uniform_real_distribution<double> wide(-1e6, 1e6), unit(-1.5, 1.5);
    for (int i = 0; i < 60; ++i) xs.push_back(wide(rng));
    for (int i = 0; i < 60; ++i) xs.push_back(unit(rng));
    for (int i = 0; i < 20; ++i) xs.push_back(std::round(wide(rng)) + 0.5);
    std::string list;
    json inputs = json::array();
    for (double x : xs) {
        list += (list.empty() ? "" : ", ") + number_literal(x);
        inputs.push_back(x);
    }
    const std::string ours = run_script(
        "use tavrik::math;\nuse tavrik::json;\npub fn main() {\n    let out = [];\n    for x in [" + list +
        "] {\n        out.push([math::sin(x), math::cos(x), math::tan(x), math::asin(x), math::acos(x), math::atan(x),"
        " math::atan2(x, 0.75), math::hypot(x, 3), math::exp(x), math::ln(x), math::log10(x), math::degrees(x),"
        " math::radians(x), math::abs(x), math::round(x), math::floor(x), math::ceil(x)]);\n    }\n"
        "    json::text(out)\n}\n");
    const std::string python = run_python(R"(
import json, math, sys
from decimal import Decimal, ROUND_HALF_UP
def f(fn, *a):
    try:
        v = fn(*a)
    except (ValueError, OverflowError):
        # C's answer where Python raises: NaN outside the domain, -inf at a pole, inf on overflow.
        if fn in (math.log, math.log10) and a[0] == 0: return None
        if fn is math.exp: return None
        return None
    return None if (math.isnan(v) or math.isinf(v)) else v
def sat(v):
    if math.isnan(v): return 0
    if math.isinf(v): return 9223372036854775807 if v > 0 else -9223372036854775808
    return max(-9223372036854775808, min(9223372036854775807, int(v)))
def rnd(x):
    if math.isnan(x) or math.isinf(x): return sat(x)
    return sat(int(Decimal(x).quantize(Decimal(1), rounding=ROUND_HALF_UP)))
out = []
for x in json.load(sys.stdin):
    out.append([f(math.sin, x), f(math.cos, x), f(math.tan, x), f(math.asin, x), f(math.acos, x), f(math.atan, x),
                f(math.atan2, x, 0.75), f(math.hypot, x, 3), f(math.exp, x), f(math.log, x), f(math.log10, x),
                x * 57.29577951308232, x * 0.017453292519943295, abs(x), rnd(x), sat(math.floor(x)), sat(math.ceil(x))])
print(json.dumps(out))
)",
                                          inputs.dump());
    json a = json::parse(ours, nullptr, false), b = json::parse(python, nullptr, false);
    ASSERT_TRUE(a.is_array()) << ours;
    ASSERT_TRUE(b.is_array()) << python;
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t k = 0; k < a[i].size(); ++k) {
            const json& mine = a[i][k];
            const json& theirs = b[i][k];
            if (theirs.is_null()) {
                EXPECT_TRUE(mine.is_null()) << "input " << xs[i] << " function " << k << ": " << mine;
            } else if (k >= 14) {
                EXPECT_EQ(mine.get<std::int64_t>(), theirs.get<std::int64_t>()) << "input " << xs[i] << " fn " << k;
            } else {
                EXPECT_EQ(mine.get<double>(), theirs.get<double>()) << "input " << xs[i] << " function " << k;
            }
        }
    }
}

json random_json(std::mt19937_64& rng, int depth) {
    std::uniform_int_distribution<int> kind(0, depth > 3 ? 4 : 6);
    switch (kind(rng)) {
    case 0: return std::uniform_int_distribution<int>(0, 1)(rng) == 1;
    case 1: return std::uniform_int_distribution<std::int64_t>(INT64_MIN, INT64_MAX)(rng);
    case 2: return std::uniform_real_distribution<double>(-1e12, 1e12)(rng);
    case 3: return std::uniform_int_distribution<int>(-1000, 1000)(rng);
    case 4: {
        static const char* texts[] = {"", "a", "héllo", "tab\there", "quote\"back\\slash", "日本", "😀", "line\nnext", "\x01"};
        return texts[std::uniform_int_distribution<int>(0, 8)(rng)];
    }
    case 5: {
        json list = json::array();
        for (int n = std::uniform_int_distribution<int>(0, 4)(rng); n > 0; --n) list.push_back(random_json(rng, depth + 1));
        return list;
    }
    default: {
        json object = json::object();
        for (int n = std::uniform_int_distribution<int>(0, 4)(rng); n > 0; --n)
            object["k" + std::to_string(std::uniform_int_distribution<int>(0, 9)(rng))] = random_json(rng, depth + 1);
        return object;
    }
    }
}

TEST_F(ApiOracle, JsonReadsAndWritesAsPythonDoes) {
    std::mt19937_64 rng(7);
    json documents = json::array();
    for (int i = 0; i < 150; ++i) documents.push_back(random_json(rng, 0).dump(i % 3 == 0 ? 2 : -1));
    std::string list;
    for (const json& d : documents) list += (list.empty() ? "" : ", ") + json(d.get<std::string>()).dump();
    const std::string ours = run_script(
        "use tavrik::json;\npub fn main() {\n    let out = [];\n    for d in [" + list +
        "] {\n        out.push(match json::parse(d) { Ok(v) => json::text(v), Err(e) => e });\n    }\n"
        "    json::text(out)\n}\n");
    const std::string python = run_python(R"(
import json, sys
print(json.dumps([json.dumps(json.loads(d), separators=(',', ':'), sort_keys=True) for d in json.load(sys.stdin)]))
)",
                                          documents.dump());
    json a = json::parse(ours), b = json::parse(python);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::string mine = a[i].get<std::string>();
        // Compact: the writer's text is nlohmann's compact dump of the same tree.
        EXPECT_EQ(mine, json::parse(mine).dump()) << documents[i];
        EXPECT_EQ(json::parse(mine), json::parse(b[i].get<std::string>())) << documents[i];
    }
}

TEST_F(ApiOracle, EncodeMatchesUrllibQuote) {
    std::mt19937_64 rng(11);
    const std::vector<std::string> pieces{"a", "Z", "0", "-", ".", "_", "~", " ", "/", "?", "&", "=", "+", "%", "é",
                                          "日", "😀", "#", ":", "\"", "'", "\t"};
    json texts = json::array();
    for (int i = 0; i < 100; ++i) {
        std::string t;
        for (int n = std::uniform_int_distribution<int>(0, 12)(rng); n > 0; --n)
            t += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
        texts.push_back(t);
    }
    std::string list;
    for (const json& t : texts) list += (list.empty() ? "" : ", ") + t.dump();
    const std::string ours = run_script("use tavrik::net;\nuse tavrik::json;\npub fn main() {\n    let out = [];\n"
                                        "    for t in [" + list + "] { out.push(net::encode(t)); }\n    json::text(out)\n}\n",
                                        {Permission::Net});
    const std::string python = run_python(R"(
import json, sys, urllib.parse
print(json.dumps([urllib.parse.quote(t, safe='-._~') for t in json.load(sys.stdin)]))
)",
                                          texts.dump());
    EXPECT_EQ(json::parse(ours), json::parse(python));
}

TEST_F(ApiOracle, FormatAndParseMatchPythonsTime) {
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    std::mt19937_64 rng(3);
    json times = json::array({0, 1700000000, 1711846800, 1729990800, 2147483647, 4102444800});
    for (int i = 0; i < 30; ++i) times.push_back(std::uniform_int_distribution<std::int64_t>(0, 4102444800)(rng));
    const json patterns = json::array({"%Y-%m-%d %H:%M:%S", "%a %b %d %Y", "%Z %z", " %Y ", "%j %p %I %y %e", "%%"});
    std::string tlist, plist;
    for (const json& t : times) tlist += (tlist.empty() ? "" : ", ") + t.dump();
    for (const json& p : patterns) plist += (plist.empty() ? "" : ", ") + p.dump();
    const std::string ours = run_script("use tavrik::time;\nuse tavrik::json;\npub fn main() {\n    let out = [];\n"
                                        "    for t in [" + tlist + "] { for p in [" + plist +
                                        "] { out.push(time::format(t, p)); } }\n    json::text(out)\n}\n");
    const std::string python = run_python(R"(
import json, sys, time
d = json.load(sys.stdin)
print(json.dumps([time.strftime(p, time.localtime(t)) for t in d["times"] for p in d["patterns"]]))
)",
                                          json{{"times", times}, {"patterns", patterns}}.dump());
    EXPECT_EQ(json::parse(ours), json::parse(python));

    const json dates = json::array({"2024-02-29", "2024-05-01T10:30+02:00", "2024-05-01 08:30", "1999-12-31T23:59:59",
                                    "2024-05-01T10:30:15-0130", "2038-01-19T03:14:08", "1970-01-01"});
    std::string dlist;
    for (const json& d : dates) dlist += (dlist.empty() ? "" : ", ") + d.dump();
    const std::string parsed = run_script("use tavrik::time;\nuse tavrik::json;\npub fn main() {\n    let out = [];\n"
                                          "    for d in [" + dlist + "] { out.push(match time::parse(d) { Some(t) => t,"
                                          " None => -1 }); }\n    json::text(out)\n}\n");
    const std::string expected = run_python(R"(
import calendar, json, sys
from datetime import datetime
out = []
for d in json.load(sys.stdin):
    t = datetime.fromisoformat(d.replace(' ', 'T'))
    out.append(calendar.timegm(t.utctimetuple()))
print(json.dumps(out))
)",
                                            dates.dump());
    EXPECT_EQ(json::parse(parsed), json::parse(expected));
}

TEST_F(ApiOracle, ZipArchivesReadBackInPythonsZipfile) {
    run_script("use tavrik::files;\npub fn main() {\n    files::write(\"out.zip\", files::zip([#{ name: \"a.txt\","
               " data: \"hello\" }, #{ name: \"dir/bé.bin\", data: b\"\\x00\\xff\" },"
               " #{ name: \"empty\", data: \"\" }]));\n}\n");
    const fs::path archive = home / "data" / "files" / "out.zip";
    ASSERT_TRUE(fs::exists(archive));
    const std::string listed = run_python(R"(
import json, sys, zipfile
z = zipfile.ZipFile(sys.stdin.readline().strip())
assert z.testzip() is None
print(json.dumps([[i.filename, i.compress_type, i.date_time[:3], list(z.read(i))] for i in z.infolist()]))
)",
                                          archive.string() + "\n");
    EXPECT_EQ(json::parse(listed), json::parse(R"([["a.txt", 0, [1980, 1, 1], [104, 101, 108, 108, 111]],
        ["dir/bé.bin", 0, [1980, 1, 1], [0, 255]], ["empty", 0, [1980, 1, 1], []]])"));
}

}  // namespace
}  // namespace tavrik::script::api
