// The script API's library modules called from a script as a plugin calls them: json::parse
// and json::text of a 1 MiB document (target 30 ms), toml::parse of a 1 MiB document (what
// yaml::parse will read, once it is built), and 1,000 files::write of 4 KB. Each run compiles
// and runs the script's main; "main alone" is that overhead, to subtract.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <nlohmann/json.hpp>

#include "bench/script_test_app.h"
#include "script/api/test_app_run.h"
#include "shared/private_temp_dir.h"

namespace {
namespace script_api_lib_bench {

using namespace tavrik;
using namespace tavrik::script;
namespace fs = std::filesystem;

struct Fixture {
    fs::path home;
    Fixture() {
        home = *private_temp_dir("api-lib-bench");
        fs::create_directories(home / "data" / "files");
        std::mt19937 rng(1);
        nlohmann::json doc = nlohmann::json::array();
        std::string toml;
        for (std::size_t size = 0; size < 1'048'576;) {
            nlohmann::json row = {{"id", rng()}, {"name", "note " + std::to_string(rng() % 1000)},
                                  {"score", (rng() % 10000) / 7.0}, {"tags", {"a", "b", "c"}}, {"done", rng() % 2 == 0}};
            size += row.dump().size() + 1;
            doc.push_back(std::move(row));
        }
        std::ofstream(home / "data" / "files" / "doc.json") << doc.dump();
        for (std::size_t i = 0; toml.size() < 1'000'000; ++i)
            toml += "[row" + std::to_string(i) + "]\nname = \"note " + std::to_string(i) + "\"\nscore = 1.5\ntags = [\"a\", \"b\"]\n";
        std::ofstream(home / "data" / "files" / "doc.toml") << toml;
    }
    ~Fixture() { fs::remove_all(home); }

    void run(benchmark::State& state, const std::string& text) {
        api::TestAppOptions options;
        options.data_folder = home / "data";
        options.run.budget = 100'000'000;
        run_script_each_iteration(state, home, text, options);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_MainAlone(benchmark::State& state) { fixture().run(state, "pub fn main() { 1 }\n"); }
BENCHMARK(BM_MainAlone)->Unit(benchmark::kMillisecond);

void BM_JsonParseAndText1MiB(benchmark::State& state) {
    fixture().run(state, "use tavrik::files;\nuse tavrik::json;\npub fn main() {\n"
                         "    let text = files::read(\"doc.json\").unwrap();\n"
                         "    match json::parse(text) { Ok(v) => json::text(v).len(), Err(e) => 0 }\n}\n");
}
BENCHMARK(BM_JsonParseAndText1MiB)->Unit(benchmark::kMillisecond);

void BM_TomlParse1MiB(benchmark::State& state) {
    fixture().run(state, "use tavrik::files;\nuse tavrik::toml;\npub fn main() {\n"
                         "    let text = files::read(\"doc.toml\").unwrap();\n"
                         "    match toml::parse(text) { Ok(_) => 1, Err(e) => 0 }\n}\n");
}
BENCHMARK(BM_TomlParse1MiB)->Unit(benchmark::kMillisecond);

void BM_Write1000FilesOf4KB(benchmark::State& state) {
    fixture().run(state, "use tavrik::files;\npub fn main() {\n    let data = \"x\".repeat(4096);\n    let i = 0;\n"
                         "    while i < 1000 { files::write(`w/${i % 50}.txt`, data); i += 1; }\n    i\n}\n");
}
BENCHMARK(BM_Write1000FilesOf4KB)->Unit(benchmark::kMillisecond);

}  // namespace script_api_lib_bench
}  // namespace
