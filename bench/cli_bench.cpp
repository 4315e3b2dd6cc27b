// The command line read from a 256-word line, and a whole hand-over of a second start to the
// running instance's listener on loopback.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/process/command_line/cli_grammar.h"
#include "app/process/instance/claim_instance.h"
#include "app/process/instance/instance_listener.h"
#include "shared/private_temp_dir.h"

namespace tavrik {
namespace {
namespace cli_bench {

void BM_ParseCli256Words(benchmark::State& state) {
    std::vector<std::string> words = {"preview", "settings", "plugins"};
    while (words.size() < 256) {
        words.push_back("--plugin");
        words.push_back("plugins/number-" + std::to_string(words.size()));
    }
    words.resize(256);
    for (auto _ : state) {
        auto parsed = parse_cli_words(words, "tavrik");
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_ParseCli256Words)->Unit(benchmark::kMicrosecond);

void BM_HandOverRoundTrip(benchmark::State& state) {
    Result<std::filesystem::path> home = private_temp_dir("tavrik-cli-bench-");
    if (!home) {
        state.SkipWithError("no temporary folder");
        return;
    }
    InstanceClaim first = claim_instance(*home, {});
    auto* primary = std::get_if<instance_claim::Primary>(&first);
    if (!primary) {
        state.SkipWithError("couldn't become the running instance");
        return;
    }
    Receiver<InstanceRequest> rx = start_instance_listener(std::move(primary->instance), nullptr);
    const InstanceRequest request{"/home/someone/work", {"--dev", "My Notes", "--multi=lab"}};
    for (auto _ : state) {
        InstanceClaim claim = claim_instance(*home, request);
        if (!std::holds_alternative<instance_claim::HandedOver>(claim)) state.SkipWithError("not handed over");
        Received<InstanceRequest> got = rx.recv();
        benchmark::DoNotOptimize(got);
    }
    std::error_code ec;
    std::filesystem::remove_all(*home, ec);
}
BENCHMARK(BM_HandOverRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace cli_bench
}  // namespace
}  // namespace tavrik

