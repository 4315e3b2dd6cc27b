// Every file the plugin record writers give is read by other TOML readers to the values our
// reader reads: Python's tomllib (TOML 1.0) and npm smol-toml, compared as tagged JSON.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "plugin/grants_file.h"
#include "plugin/signature_file.h"
#include "plugin/signers_file.h"
#include "plugin/store_file.h"
#include "plugin/tests/record_test_util.h"
#include "plugin/toml/parser.h"
#include "plugin/toml/tests/tagged_json.h"
#include "shared/tests/outside_tools.h"

using namespace tavrik;
using namespace tavrik::record_test;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The written texts: the fixtures and random records of each kind.
std::vector<std::string> written_files() {
    std::vector<std::string> texts;
    for (const char* name : {"grants_empty.toml", "grants_full.toml", "store_full.toml", "signers_empty.toml",
                             "signers_three.toml", "signature_packed.toml"})
        texts.push_back(read_data(name));
    std::mt19937 rng(2026);
    for (int i = 0; i < 60; ++i) {
        texts.push_back(*grants_text(random_grants(rng)));
        texts.push_back(*store_text(random_store(rng)));
        texts.push_back(*signers_text(random_signers_log(rng)));
        texts.push_back(*signatures_text(Signatures{std::string(kSignatureFormat),
                                                    {{random_text(rng), random_text(rng), random_text(rng)}}}));
    }
    return texts;
}

}  // namespace

TEST(PluginRecordOracles, OtherTomlReadersReadEveryWrittenFileToTheSameValues) {
    const fs::path modules = fs::path(TAVRIK_SOURCE_DIR) / "third_party/npm/node_modules";
    const fs::path js_oracle = fs::path(TAVRIK_SOURCE_DIR) / "plugin/toml/tests/data/toml_oracles.mjs";
    bool have = std::system("node --version > /dev/null 2>&1") == 0 &&
                std::system("python3 -c 'import tomllib' > /dev/null 2>&1") == 0 && fs::exists(modules / "smol-toml") &&
                fs::exists(modules / "toml-eslint-parser");
    if (!have) TAVRIK_MISSING_TOOL("node with the npm TOML readers or python3 with tomllib is missing: run scripts/setup");

    fs::path dir = fs::temp_directory_path() / ("tavrik_record_oracles_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<std::string> texts = written_files();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%05zu.toml", i);
        std::ofstream(dir / name, std::ios::binary) << texts[i];
    }
    auto js = toml::run_json_lines("node " + js_oracle.string() + " " + modules.string() + " " + dir.string());
    auto py = toml::run_json_lines("python3 " + fs::absolute(fs::path(TAVRIK_TEST_DATA) / "records_tomllib.py").string() + " " +
                        dir.string());
    fs::remove_all(dir);
    ASSERT_EQ(js.size(), texts.size());
    ASSERT_EQ(py.size(), texts.size());

    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        auto ours = toml::parse_toml(texts[i]);
        ASSERT_TRUE(ours.ok());
        json mine = toml::tagged(ours.value());
        ASSERT_TRUE(py[i]["ok"].get<bool>()) << py[i].dump();
        ASSERT_TRUE(js[i]["smol"]["ok"].get<bool>()) << js[i]["smol"].dump();
        std::string diff;
        toml::compare_tagged(mine, py[i]["value"], "tomllib", diff);
        toml::compare_tagged(mine, js[i]["smol"]["value"], "smol-toml", diff);
        EXPECT_EQ(diff, "");
    }
}
