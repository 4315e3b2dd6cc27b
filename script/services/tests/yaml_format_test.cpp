// YAML for scripts: the scalar rules, keys, anchors, the limits that stop hostile documents,
// syntax errors with their place, the writer read back by PyYAML, and front matter.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "script/services/data_formats.h"
#include "shared/private_temp_dir.h"
#include "shared/tests/outside_tools.h"

namespace tavrik::script {
namespace {

using nlohmann::json;

json read(std::string_view text) {
    Result<json> got = yaml_to_json(text);
    EXPECT_TRUE(got) << text << ": " << got.error();
    return got ? *got : json("failed");
}

std::string refusal(std::string_view text) {
    Result<json> got = yaml_to_json(text);
    EXPECT_FALSE(got) << text;
    return got ? std::string("read") : got.error();
}

TEST(YamlToJson, PlainScalarsResolveByTheTable) {
    const std::pair<const char*, json> cases[] = {
        {"0x1F", 31},           {"0o17", 15},          {"+5", 5},            {"007", 7},
        {"-12", -12},           {"~", nullptr},        {"null", nullptr},    {"", nullptr},
        {"true", true},         {"TRUE", true},        {"False", false},     {"1e5", 100000.0},
        {".5", 0.5},            {"-1.25e-2", -0.0125}, {"1_000", "1_000"},   {"2024-05-01", "2024-05-01"},
        {".inf", ".inf"},       {"-.INF", "-.INF"},    {".NaN", ".NaN"},     {"1e400", "1e400"},
        {"Null", "Null"},       {"yes", "yes"},        {"off", "off"},       {"0x", "0x"},
        {"0x8000000000000000", "0x8000000000000000"},  {"99999999999999999999", 1e20},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"!!str 5", "5"},       {"!str 5", "5"},       {"!!int '5'", "5"},   {"!!float 5", 5},
        {"\"5\"", "5"},         {"|\n  5\n", "5\n"},   {"1.2.3", "1.2.3"},  {"e5", "e5"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(read(text), expected) << text;
    EXPECT_TRUE(read("5").is_number_unsigned());
    EXPECT_TRUE(read("-5").is_number_integer());
}

TEST(YamlToJson, KeysAnchorsAndDocuments) {
    EXPECT_EQ(read("a: 1\na: 2\n"), json({{"a", 2}}));
    EXPECT_EQ(read("null: 1\n"), json({{"", 1}}));
    EXPECT_EQ(read("~: 1\n"), json({{"", 1}}));
    EXPECT_EQ(read("01: a\n1: b\n0x10: c\ntrue: d\n1.50: e\n2.0: f\nk:\n"),
              json({{"1", "b"}, {"16", "c"}, {"true", "d"}, {"1.5", "e"}, {"2.0", "f"}, {"k", nullptr}}));
    EXPECT_EQ(read("x: &l [1, 2]\ny: *l\n"), json({{"x", {1, 2}}, {"y", {1, 2}}}));
    EXPECT_EQ(read("a: 1\n---\nb: [\n"), json({{"a", 1}}));  // the second document is never read
    EXPECT_EQ(read("# only a comment\n"), nullptr);
    EXPECT_EQ(refusal("[a, b]: 1\n"), "a map's keys are text, numbers or true and false");
    EXPECT_EQ(refusal("&l [1, *l]\n"), "an alias to an anchor that isn't there");
}

TEST(YamlToJson, LimitsStopHostileDocuments) {
    auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    EXPECT_TRUE(yaml_to_json(nested(64)));
    EXPECT_EQ(refusal(nested(65)), "it nests more than 64 deep");

    const std::string many = "it holds more than 100000 values (an alias counts all it stands for, each time)";
    auto numbers = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += "- 1\n";
        return text;
    };
    EXPECT_TRUE(yaml_to_json(numbers(99'999)));
    EXPECT_EQ(refusal(numbers(100'000)), many);
    auto aliased = [](int uses) {
        std::string text = "- &a [1, 2, 3, 4, 5, 6, 7, 8, 9, 10]\n";
        for (int i = 0; i < uses; ++i) text += "- *a\n";
        return text;
    };
    EXPECT_TRUE(yaml_to_json(aliased(9'000)));
    EXPECT_EQ(refusal(aliased(10'000)), many);
    // Billion laughs: each layer copies the one before it nine times.
    std::string laughs = "a: &a [lol, lol, lol, lol, lol, lol, lol, lol, lol]\n";
    for (char layer = 'b'; layer <= 'i'; ++layer) {
        const char below = static_cast<char>(layer - 1);
        laughs += std::string(1, layer) + ": &" + layer + " [";
        for (int i = 0; i < 9; ++i) laughs += std::string(i ? ", *" : "*") + below;
        laughs += "]\n";
    }
    EXPECT_EQ(refusal(laughs), many);

    EXPECT_EQ(refusal(std::string(MAX_FORMAT_TEXT_BYTES + 1, ' ')), "it's more than 1 MB");
    EXPECT_TRUE(yaml_to_json("a: " + std::string(MAX_FORMAT_TEXT_BYTES - 3, 'x')));
}

TEST(YamlToJson, SyntaxErrorsNameTheirPlace) {
    const std::string error = refusal("a: 1\nb: [1, 2\n");
    EXPECT_TRUE(error.ends_with(" at byte 14 line 3 column 1")) << error;
    EXPECT_TRUE(error.starts_with("did not find expected")) << error;
    // A syntax error later in the document wins over a limit hit before it.
    EXPECT_TRUE(refusal("a: " + std::string(65, '[') + std::string(65, ']') + "\nb: [1, 2\n").find(" at byte ") != std::string::npos);
}

TEST(DataToYaml, WritesBlockYamlThatReadsBack) {
    ValueMap object;
    object.emplace("b", 2.0);
    object.emplace("a", ValueList{true, "x"});
    EXPECT_EQ(*data_to_yaml(PlainData(object)), "a:\n  - true\n  - x\nb: 2.0\n");
    EXPECT_EQ(*data_to_yaml(PlainData("yes")), "\"yes\"\n");
    EXPECT_EQ(*data_to_yaml(PlainData(5)), "5\n");
    EXPECT_EQ(*data_to_yaml(PlainData(ValueMap{})), "{}\n");
    EXPECT_EQ(*data_to_yaml(PlainData("a\tb\x01\"\\")), "\"a\\tb\\u0001\\\"\\\\\"\n");
}

TEST(DataToYaml, PyYamlReadsBackWhatItWrites) {
    if (std::system("python3 -c 'import yaml' >/dev/null 2>&1") != 0) TAVRIK_MISSING_TOOL("PyYAML isn't installed");
    ValueList tricky;
    for (const char* t : {"yes", "No", "on", "~", "null", "", " lead", "trail ", "1_000", "2024-05-01", "0x1F", ".inf",
                          "1e3", "-", "- x", "a: b", "a #b", "#c", "[x]", "{y}", "*z", "&w", "!t", "%p", "@q", "`r",
                          "line\nbreak", "tab\there", "q\"uote", "back\\slash", "ctl\x7F\x1B", "\xC2\x85nel", "é ü",
                          "---", "...", "?", ":", "y", "1:20", "0b101", "+1", ".5"})
        tricky.emplace_back(t);
    ValueMap inner;
    inner.emplace("list", ValueList{ValueList{1, 2}, ValueMap{{"k", "v"}, {"n", -3}}, ValueList{}, ValueMap{}});
    inner.emplace("floats", ValueList{2.0, -0.5, 1e300, 1e-7});
    inner.emplace("yes", tricky);
    inner.emplace("", 1);
    const PlainData data(ValueMap{{"top", inner}, {"2", false}});
    Result<std::string> text = data_to_yaml(data);
    ASSERT_TRUE(text);

    auto dir = private_temp_dir("yaml-back");
    ASSERT_TRUE(dir);
    const std::filesystem::path file = *dir / "data.yaml";
    std::ofstream(file, std::ios::binary) << *text;
    const std::string command =
        "python3 -c \"import json,sys,yaml; print(json.dumps(yaml.safe_load(open(sys.argv[1], encoding='utf-8')),"
        " sort_keys=True, ensure_ascii=True))\" " + file.string();
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string out;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, pipe)) out += buf;
    EXPECT_EQ(pclose(pipe), 0) << *text;
    std::filesystem::remove_all(*dir);
    json expected = json::parse(R"({"2": false, "top": {"": 1, "floats": [2.0, -0.5, 1e300, 1e-7],
        "list": [[1, 2], {"k": "v", "n": -3}, [], {}]}})");
    expected["top"]["yes"] = json::array();
    for (const PlainData& t : tricky) expected["top"]["yes"].push_back(*t.as_text());
    EXPECT_EQ(json::parse(out), expected) << *text;
}

TEST(FrontMatter, CutsTheBlockAtTheTopOnly) {
    struct Case {
        const char* text;
        std::optional<std::string_view> front;
        std::string_view rest;
    };
    const Case cases[] = {
        {"---\ntitle: x\n---\nbody", "title: x\n", "body"},
        {"---\r\ntitle: x\r\n---\r\nbody", "title: x\r\n", "body"},
        {"---\ntitle: x\n...\nbody", "title: x\n", "body"},
        {"---\n---\nbody", "", "body"},
        {"---\ntitle: x\n---", "title: x\n", ""},
        {"---\ntitle: x\n", std::nullopt, "---\ntitle: x\n"},
        {"--- \ntitle: x\n---\n", std::nullopt, "--- \ntitle: x\n---\n"},
        {"\xEF\xBB\xBF---\na: 1\n---\n", std::nullopt, "\xEF\xBB\xBF---\na: 1\n---\n"},
        {"---", std::nullopt, "---"},
    };
    for (const Case& c : cases) {
        auto [front, rest] = cut_front_matter(c.text);
        EXPECT_EQ(front, c.front) << c.text;
        EXPECT_EQ(rest, c.rest) << c.text;
    }
    EXPECT_EQ(*front_matter_properties("---\n---\nbody"), json::object());
    EXPECT_EQ(*front_matter_properties("no front matter"), json::object());
    EXPECT_EQ(*front_matter_properties("---\ntags: [a]\n---\n"), json({{"tags", {"a"}}}));
    EXPECT_EQ(front_matter_properties("---\n- a\n---\n").error(), "its front matter isn't key: value lines");
}

}  // namespace
}  // namespace tavrik::script
