// The toml-test corpus (TOML 1.0, from Debian's golang-github-burntsushi-toml-dev): every
// valid document reads to its tagged JSON, every invalid one is refused, except the cases
// that TOML 1.1 made valid.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "shared/tests/outside_tools.h"
#include <nlohmann/json.hpp>

#include "fs/tests/fs_test_util.h"
#include "plugin/toml/number_literal.h"
#include "plugin/toml/parser.h"
#include "plugin/toml/tests/tagged_json.h"

using namespace tavrik::toml;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kCorpus = "/usr/share/gocode/src/github.com/BurntSushi/toml/internal/toml-test/tests";

using tavrik::testing_fs::read_whole_file;

// Missing oracles fail under CI and skip with a reason elsewhere.
#define REQUIRE_CORPUS()                                                              \
    if (!fs::exists(kCorpus)) {                                                       \
        TAVRIK_MISSING_TOOL("the toml-test corpus is missing: run scripts/setup");    \
    }

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Fractional seconds without trailing zeros: the corpus writes them padded.
std::string trim_fraction(std::string s) {
    std::size_t dot = s.find('.');
    if (dot == std::string::npos) return s;
    std::size_t end = dot + 1;
    while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
    std::size_t last = end;
    while (last > dot + 1 && s[last - 1] == '0') --last;
    return s.erase(last, end - last);
}

// Compares our tagged form with the corpus's; floats by value, date-times case-blind.
void compare(const json& ours, const json& theirs, const std::string& where) {
    if (theirs.is_object() && theirs.contains("type") && theirs.contains("value") && theirs["value"].is_string()) {
        ASSERT_TRUE(ours.is_object() && ours.contains("type")) << where;
        EXPECT_EQ(ours["type"], theirs["type"]) << where;
        std::string a = ours["value"], b = theirs["value"];
        if (theirs["type"] == "float") {
            auto x = convert_float(a);
            ASSERT_TRUE(x) << where;
            std::string bv = lower(b);
            if (bv.find("nan") != std::string::npos) {
                EXPECT_TRUE(std::isnan(*x)) << where;
            } else if (bv.find("inf") != std::string::npos) {
                EXPECT_TRUE(std::isinf(*x) && ((*x < 0) == (bv[0] == '-'))) << where;
            } else {
                EXPECT_EQ(*x, std::strtod(b.c_str(), nullptr)) << where;
            }
        } else if (theirs["type"].get<std::string>().rfind("date", 0) == 0 || theirs["type"] == "time-local") {
            EXPECT_EQ(trim_fraction(lower(a)), trim_fraction(lower(b))) << where;
        } else {
            EXPECT_EQ(a, b) << where;
        }
        return;
    }
    if (theirs.is_object()) {
        ASSERT_TRUE(ours.is_object()) << where;
        EXPECT_EQ(ours.size(), theirs.size()) << where;
        for (auto it = theirs.begin(); it != theirs.end(); ++it) {
            ASSERT_TRUE(ours.contains(it.key())) << where << "." << it.key();
            compare(ours[it.key()], it.value(), where + "." + it.key());
        }
        return;
    }
    ASSERT_TRUE(theirs.is_array() && ours.is_array()) << where;
    ASSERT_EQ(ours.size(), theirs.size()) << where;
    for (std::size_t i = 0; i < theirs.size(); ++i) compare(ours[i], theirs[i], where + "[" + std::to_string(i) + "]");
}

std::vector<fs::path> toml_files(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".toml") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Invalid in TOML 1.0, valid in 1.1.
bool valid_in_1_1(const std::string& rel) {
    return rel.rfind("inline-table/linebreak-", 0) == 0 || rel == "inline-table/trailing-comma.toml" ||
           rel == "datetime/no-secs.toml" || rel == "string/basic-byte-escapes.toml";
}

}  // namespace

TEST(TomlCorpus, ValidDocumentsReadToTheirValues) {
    REQUIRE_CORPUS();
    int count = 0;
    for (const auto& path : toml_files(kCorpus / "valid")) {
        std::string rel = fs::relative(path, kCorpus / "valid").string();
        auto doc = parse_toml(read_whole_file(path));
        ASSERT_TRUE(doc.ok()) << rel << ": " << doc.error().message;
        fs::path expected_path = path;
        expected_path.replace_extension(".json");
        json expected = json::parse(read_whole_file(expected_path));
        compare(tagged(doc.value()), expected, rel);
        ++count;
    }
    EXPECT_GE(count, 100);
}

TEST(TomlCorpus, InvalidDocumentsAreRefused) {
    REQUIRE_CORPUS();
    int count = 0;
    for (const auto& path : toml_files(kCorpus / "invalid")) {
        std::string rel = fs::relative(path, kCorpus / "invalid").string();
        auto doc = parse_toml(read_whole_file(path));
        if (valid_in_1_1(rel)) {
            EXPECT_TRUE(doc.ok()) << rel << ": " << doc.error().message;
        } else {
            EXPECT_FALSE(doc.ok()) << rel;
        }
        ++count;
    }
    EXPECT_GE(count, 100);
}
