// Plain data to and from JSON: nulls dropped, non-finite floats written as null, integers and
// floats kept apart, the depth limit; random data read back by Python's json as the oracle.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/value/plain_json.h"
#include "shared/tests/outside_tools.h"

using namespace tavrik;
using nlohmann::json;

namespace {

std::string text_of(const PlainData& d) { return data_to_json_or_null(d).dump(); }

TEST(PlainJson, ReadingDropsNullsAndKeepsNumberKinds) {
    struct Row {
        const char* json;
        const char* data;  // written back, or "" for nothing
    };
    const Row rows[] = {
        {"[null, 1, null]", "[1]"},
        {R"({"only": null})", "{}"},
        {"null", ""},
        {"18446744073709551615", "1.8446744073709552e+19"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"9223372036854775807", "9223372036854775807"},
        {"5", "5"},
        {"5.0", "5.0"},
        {R"({"b": [true, {"x": null, "y": "z"}], "B": 1, "a": 2})", R"({"B":1,"a":2,"b":[true,{"y":"z"}]})"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        std::optional<PlainData> d = json_to_data(json::parse(row.json));
        if (std::string(row.data).empty()) {
            EXPECT_FALSE(d);
            continue;
        }
        ASSERT_TRUE(d);
        EXPECT_EQ(text_of(*d), row.data);
    }
    std::optional<PlainData> big = json_to_data(json::parse("18446744073709551615"));
    ASSERT_TRUE(big && big->as_float());
    EXPECT_EQ(*big->as_float(), 18446744073709551616.0);
}

TEST(PlainJson, WritingKeepsIntegersAndFloatsApartAndNullsNonFiniteFloats) {
    Result<json> five = data_to_json(PlainData(5));
    ASSERT_TRUE(five);
    EXPECT_TRUE(five->is_number_unsigned());
    Result<json> five_f = data_to_json(PlainData(5.0));
    ASSERT_TRUE(five_f);
    EXPECT_TRUE(five_f->is_number_float());
    EXPECT_EQ(five_f->dump(), "5.0");
    EXPECT_EQ(*json_to_data(json::parse(five->dump())), PlainData(5));
    EXPECT_EQ(*json_to_data(json::parse(five_f->dump())), PlainData(5.0));
    EXPECT_TRUE(data_to_json(PlainData(-3))->is_number_integer());

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    PlainData list(ValueList{1.0, nan, inf, -inf});
    EXPECT_EQ(text_of(list), "[1.0,null,null,null]");
    std::optional<PlainData> back = json_to_data(json::parse(text_of(list)));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, PlainData(ValueList{1.0}));
}

TEST(PlainJson, WritingRefusesValuesDeeperThanTheLimit) {
    PlainData deep = ValueMap{};
    for (int i = 0; i < 64; ++i) deep = PlainData(ValueList{deep});
    ASSERT_TRUE(data_to_json(deep));
    PlainData deeper(ValueMap{{"k", deep}});
    Result<json> refused = data_to_json(deeper);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "it nests more than 64 deep: lists and objects go at most 64 deep");
    EXPECT_TRUE(data_to_json_or_null(deeper).is_null());
    // Reading has no depth limit.
    json j = 1;
    for (int i = 0; i < 200; ++i) j = json::array({j});
    EXPECT_TRUE(json_to_data(j));
}

// ---- random data against Python's json ----

std::string random_text(std::mt19937& rng) {
    static const char* pieces[] = {"a", "B", "z", "\"", "\\", "\n", "\t", "\x01", "é", "中", "😀", "/", " ", "\x7f"};
    std::string s;
    int n = static_cast<int>(rng() % 6);
    for (int i = 0; i < n; ++i) s += pieces[rng() % std::size(pieces)];
    return s;
}

PlainData random_data(std::mt19937& rng, int depth) {
    int pick = static_cast<int>(rng() % (depth >= 4 ? 4 : 6));
    switch (pick) {
    case 0: return PlainData(rng() % 2 == 0);
    case 1: {
        static const std::int64_t edges[] = {0, -1, 1, std::numeric_limits<std::int64_t>::max(),
                                             std::numeric_limits<std::int64_t>::min(), 9007199254740993};
        if (rng() % 3 == 0) return PlainData(edges[rng() % std::size(edges)]);
        return PlainData(static_cast<std::int64_t>(std::uniform_int_distribution<std::int64_t>()(rng)));
    }
    case 2: {
        static const double edges[] = {0.0, -0.0, 1.0, 0.1, 1e300, 5e-324, -2.5, 123456789.0};
        if (rng() % 3 == 0) return PlainData(edges[rng() % std::size(edges)]);
        return PlainData(std::uniform_real_distribution<double>(-1e9, 1e9)(rng));
    }
    case 3: return PlainData(random_text(rng));
    case 4: {
        ValueList list;
        int n = static_cast<int>(rng() % 4);
        for (int i = 0; i < n; ++i) list.push_back(random_data(rng, depth + 1));
        return PlainData(std::move(list));
    }
    default: {
        ValueMap map;
        int n = static_cast<int>(rng() % 4);
        for (int i = 0; i < n; ++i) map.emplace(random_text(rng), random_data(rng, depth + 1));
        return PlainData(std::move(map));
    }
    }
}

TEST(PlainJson, PythonReadsEveryWrittenTextToTheSameData) {
    if (std::system("python3 -c 'import json' > /dev/null 2>&1") != 0)
        TAVRIK_MISSING_TOOL("python3 is missing: run scripts/setup");
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("tavrik_plain_json_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::mt19937 rng(41);
    std::vector<PlainData> values;
    {
        std::ofstream out(dir / "in.txt", std::ios::binary);
        for (int i = 0; i < 300; ++i) {
            values.push_back(random_data(rng, 0));
            out << text_of(values.back()) << '\n';
        }
    }
    // Python reads each line and writes it back as a tagged tree: ints and floats marked, so
    // a float written without its fraction would show as an int.
    const char* script =
        "import json,sys\n"
        "def tag(v):\n"
        "    if isinstance(v,bool): return ['b',v]\n"
        "    if isinstance(v,int): return ['i',str(v)]\n"
        "    if isinstance(v,float): return ['f',v.hex()]\n"
        "    if isinstance(v,str): return ['s',v]\n"
        "    if isinstance(v,list): return ['l',[tag(x) for x in v]]\n"
        "    return ['o',[[k,tag(x)] for k,x in sorted(v.items(), key=lambda e: e[0].encode('utf-8'))]]\n"
        "for line in open(sys.argv[1],encoding='utf-8'):\n"
        "    print(json.dumps(tag(json.loads(line)),ensure_ascii=True))\n";
    std::ofstream(dir / "tag.py") << script;
    std::string cmd = "python3 " + (dir / "tag.py").string() + " " + (dir / "in.txt").string() + " > " +
                      (dir / "out.txt").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    auto hex = [](double d) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%a", d);
        return std::string(buf);
    };
    std::function<json(const PlainData&)> tag = [&](const PlainData& d) -> json {
        switch (d.kind()) {
        case ValueKind::Boolean: return json::array({"b", *d.as_bool()});
        case ValueKind::Integer: return json::array({"i", std::to_string(*d.as_integer())});
        case ValueKind::Float: return json::array({"f", hex(*d.as_float())});
        case ValueKind::Text: return json::array({"s", *d.as_text()});
        case ValueKind::List: {
            json items = json::array();
            for (const auto& x : *d.as_list()) items.push_back(tag(x));
            return json::array({"l", items});
        }
        case ValueKind::Map: {
            json items = json::array();
            for (const auto& [k, x] : *d.as_map()) items.push_back(json::array({k, tag(x)}));
            return json::array({"o", items});
        }
        }
        return nullptr;
    };
    std::ifstream in(dir / "out.txt");
    std::string line;
    std::size_t i = 0;
    for (; std::getline(in, line) && i < values.size(); ++i) {
        json want = tag(values[i]);
        json got = json::parse(line);
        // Python writes float hex as 0x1.8p+1 and C as 0x1.8p+1; zero is 0x0.0p+0 against 0x0p+0.
        std::function<void(json&)> norm = [&](json& t) {
            if (t[0] == "f") t[1] = hex(std::strtod(t[1].get<std::string>().c_str(), nullptr));
            else if (t[0] == "l") for (auto& x : t[1]) norm(x);
            else if (t[0] == "o") for (auto& e : t[1]) norm(e[1]);
        };
        norm(got);
        EXPECT_EQ(got, want) << text_of(values[i]);
        // And our own reader reads it back to the same data.
        EXPECT_EQ(*json_to_data(json::parse(text_of(values[i]))), values[i]);
    }
    EXPECT_EQ(i, values.size());
    fs::remove_all(dir);
}

}  // namespace
