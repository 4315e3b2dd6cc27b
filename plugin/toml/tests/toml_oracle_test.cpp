// Differential test of the TOML reader on generated and mutated documents against npm
// smol-toml 1.9.1 and toml-eslint-parser 0.12.0 (TOML 1.1; eslint's also gives byte ranges of
// values) and Python tomllib (TOML 1.0, big integers).

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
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

const fs::path kValidCorpus = "/usr/share/gocode/src/github.com/BurntSushi/toml/internal/toml-test/tests/valid";

using tavrik::testing_fs::read_whole_file;

const char* kSeeds[] = {
    "a = 1\nb = \"x\"\n[t]\nc = [1, 2.5, true]\n",
    "point = { x = 1,\n  y = 2, # comment\n}\n",
    "s = \"esc \\e \\x41 \\u00e9\"\nt = 07:32\nd = 1979-05-27 07:32\n",
    "[[fruit]]\nname = \"apple\"\n[fruit.physical]\ncolor = \"red\"\n[[fruit]]\nname = \"banana\"\n",
    "big = 99999999999999999999\nneg = -170141183460469231731687303715884105728\nhex = 0xDEAD_beef\n",
    "f = [1e300, -0.0, inf, -nan, 6.626e-34, 1_000.5]\n",
    "ml = \"\"\"\nline\\\n   joined \"\" \"\"\"\nlit = '''\n'quoted''''\n",
    "a.b.c = 1\na.d = 2\n\"quoted key\".x = 'v'\n",
    "id = \"a.b\"\nname = \"N\"\nversion = \"0.1.0\"\nauthor = \"A\"\nlicense = \"MIT\"\n[[settings]]\nkey = \"k\"\n"
    "type = \"choice\"\nlabel = \"L\"\noptions = [\"x\", { value = 1, label = \"one\" }]\n",
    "\xEF\xBB\xBFkey = \"bom\"\n",
    "arr = [\n  [1, 2],\n  [\"a\", 'b'],\n  { x = [] },\n]\n",
    "odt = 1979-05-27T07:32:00.999999-07:00\nld = 1979-05-27\nldt = 1979-05-27T00:32:00\n",
    "k = \"é ü 😀\"\n\"ключ\" = 'значение'\n",
};

std::vector<std::string> generate() {
    std::vector<std::string> seeds(std::begin(kSeeds), std::end(kSeeds));
    if (fs::exists(kValidCorpus)) {
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(kValidCorpus))
            if (e.path().extension() == ".toml") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const auto& f : files) seeds.push_back(read_whole_file(f));
    }
    std::mt19937 rng(20261217);
    const std::string alphabet = "\"'[]{}=,.#\n \t019az_+-:eExob\\";
    std::vector<std::string> docs = seeds;
    for (const auto& seed : seeds) {
        for (int m = 0; m < 8; ++m) {
            std::string d = seed;
            int edits = 1 + static_cast<int>(rng() % 3);
            for (int e = 0; e < edits && !d.empty(); ++e) {
                std::size_t at = rng() % d.size();
                switch (rng() % 4) {
                    case 0: d.erase(at, 1); break;
                    case 1: d.insert(d.begin() + static_cast<long>(at), alphabet[rng() % alphabet.size()]); break;
                    case 2: d[at] = alphabet[rng() % alphabet.size()]; break;
                    default: {
                        std::size_t len = 1 + rng() % 8;
                        d.insert(at, d.substr(rng() % d.size(), len));
                    }
                }
            }
            docs.push_back(d);
        }
    }
    return docs;
}

void scalar_ranges(const Node& n, std::vector<std::pair<std::size_t, std::size_t>>& out) {
    if (n.is_table()) { for (const auto& [k, v] : n.entries) scalar_ranges(v, out); return; }
    if (n.is_array()) { for (const auto& v : n.items) scalar_ranges(v, out); return; }
    out.push_back({n.range.start.value, n.range.end.value});
}

void integers(const Node& n, std::vector<std::string>& out) {
    if (n.is_table()) { for (const auto& [k, v] : n.entries) integers(v, out); return; }
    if (n.is_array()) { for (const auto& v : n.items) integers(v, out); return; }
    if (n.kind == NodeKind::Integer) {
        auto v = convert_integer(n.text);
        out.push_back(v ? integer_decimal(*v) : "beyond");
    }
}


}  // namespace

TEST(TomlOracles, AgreeOnGeneratedAndMutatedDocuments) {
    const fs::path modules = fs::path(TAVRIK_SOURCE_DIR) / "third_party/npm/node_modules";
    bool have = std::system("node --version > /dev/null 2>&1") == 0 && std::system("python3 -c 'import tomllib' > /dev/null 2>&1") == 0 &&
                fs::exists(modules / "smol-toml") && fs::exists(modules / "toml-eslint-parser") &&
                fs::exists(kValidCorpus);
    if (!have) {
        TAVRIK_MISSING_TOOL("node, python3 with tomllib, the npm TOML oracles or the toml-test corpus are missing: run scripts/setup");
    }
    fs::path dir = fs::temp_directory_path() / ("tavrik_toml_oracles_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<std::string> docs = generate();
    std::map<std::string, std::string> by_file;
    for (std::size_t i = 0; i < docs.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%05zu.toml", i);
        std::ofstream(dir / name, std::ios::binary) << docs[i];
        by_file[name] = docs[i];
    }
    const fs::path data = TAVRIK_TEST_DATA;
    auto js = run_json_lines("node " + (data / "toml_oracles.mjs").string() + " " + modules.string() + " " + dir.string());
    auto py = run_json_lines("python3 " + (data / "tomllib_oracle.py").string() + " " + dir.string());
    fs::remove_all(dir);
    ASSERT_EQ(js.size(), docs.size());
    ASSERT_EQ(py.size(), docs.size());

    int agreed = 0, compared_values = 0, compared_ranges = 0, compared_ints = 0;
    for (std::size_t i = 0; i < docs.size(); ++i) {
        const json& j = js[i];
        const json& p = py[i];
        const std::string& doc = by_file[j["file"]];
        auto ours = parse_toml(doc);
        SCOPED_TRACE(j["file"].get<std::string>() + ":\n" + doc);
        bool smol_ok = j["smol"]["ok"], toml_ok = j["toml"]["ok"];
        if (smol_ok == toml_ok) {
            ++agreed;
            EXPECT_EQ(ours.ok(), smol_ok) << (ours.ok() ? std::string("we accept") : ours.error().message)
                                          << " / smol: " << j["smol"].dump().substr(0, 200) << " toml: " << j["toml"].dump();
        }
        if (p["ok"]) {
            EXPECT_TRUE(ours.ok()) << "tomllib accepts: " << (ours.ok() ? "" : ours.error().message);
        }
        if (!ours.ok()) continue;
        if (smol_ok && toml_ok) {
            std::string diff;
            compare_tagged(tagged(ours.value()), j["smol"]["value"], "", diff);
            EXPECT_EQ(diff, "");
            ++compared_values;
        }
        if (p["ok"]) {
            std::vector<std::string> ints;
            integers(ours.value(), ints);
            EXPECT_EQ(json(ints), p["integers"]);
            ++compared_ints;
        }
        if (!j["ranges"].is_null() && smol_ok) {
            std::vector<std::pair<std::size_t, std::size_t>> mine;
            scalar_ranges(ours.value(), mine);
            std::vector<std::pair<std::size_t, std::size_t>> theirs;
            for (const auto& r : j["ranges"]) theirs.push_back({r[0], r[1]});
            std::sort(mine.begin(), mine.end());
            std::sort(theirs.begin(), theirs.end());
            EXPECT_EQ(mine, theirs);
            ++compared_ranges;
        }
    }
    EXPECT_GT(agreed, 1000);
    EXPECT_GT(compared_values, 300);
    EXPECT_GT(compared_ranges, 300);
    EXPECT_GT(compared_ints, 300);
}
