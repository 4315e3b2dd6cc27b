// Packing and checking a plugin of 2,000 files and about 20 MiB (target: 250 ms each).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "plugin/keys/signing_key.h"
#include "plugin/package/package_check.h"
#include "plugin/package/package_pack.h"
#include "shared/private_temp_dir.h"

using namespace tavrik;
namespace fs = std::filesystem;

namespace {
namespace plugin_package_bench {

struct BigPlugin {
    fs::path root = private_temp_dir("tavrik-pack-bench").value();
    BigPlugin() {
        std::ofstream(root / "plugin.toml") << "id = \"ada.big\"\nname = \"Big\"\nversion = \"1.0.0\"\nauthor = \"A\"\n"
                                                "license = \"MIT\"\nmain = \"main.rn\"\n";
        std::ofstream(root / "main.rn") << "pub fn main() {}\n";
        // 1,998 more files of about 10 KiB (20 MiB less room for PACKAGE), some text that compresses and some that doesn't.
        std::uint64_t seed = 7;
        for (int i = 0; i < 1998; ++i) {
            fs::path file = root / ("f" + std::to_string(i / 100)) / ("n" + std::to_string(i) + ".md");
            fs::create_directories(file.parent_path());
            std::string bytes(10300, ' ');
            for (char& c : bytes) {
                seed = seed * 6364136223846793005ull + 1442695040888963407ull;
                c = i % 2 ? static_cast<char>('a' + (seed >> 59)) : static_cast<char>(seed >> 56);
            }
            std::ofstream(file, std::ios::binary) << bytes;
        }
    }
    ~BigPlugin() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

BigPlugin& big() {
    static BigPlugin plugin;
    return plugin;
}

void BM_PackTwoThousandFiles(benchmark::State& state) {
    SigningKey key = SigningKey::generate();
    for (auto _ : state) {
        auto packed = pack_plugin(big().root, &key);
        if (!std::holds_alternative<PackedPlugin>(packed)) state.SkipWithError("packing failed");
        benchmark::DoNotOptimize(packed);
    }
}
BENCHMARK(BM_PackTwoThousandFiles)->Unit(benchmark::kMillisecond);

void BM_CheckTwoThousandFiles(benchmark::State& state) {
    SigningKey key = SigningKey::generate();
    auto packed = pack_plugin(big().root, &key);
    if (!std::holds_alternative<PackedPlugin>(packed)) {
        state.SkipWithError(std::get<std::vector<std::string>>(packed).front().c_str());
        return;
    }
    const std::string& bytes = std::get<PackedPlugin>(packed).bytes;
    for (auto _ : state) {
        auto checked = check_package(bytes, {});
        if (!std::holds_alternative<CheckedPackage>(checked)) state.SkipWithError("check failed");
        benchmark::DoNotOptimize(checked);
    }
}
BENCHMARK(BM_CheckTwoThousandFiles)->Unit(benchmark::kMillisecond);

}  // namespace plugin_package_bench
}  // namespace
