#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "script/api/test_app_run.h"

namespace tavrik {

// Writes `text` to `home`/bench.rn and runs it in the test app once an iteration; a run that
// doesn't end in a value fails the benchmark with the script's message.
inline void run_script_each_iteration(benchmark::State& state, const std::filesystem::path& home,
                                      const std::string& text, const script::api::TestAppOptions& options) {
    const std::filesystem::path file = home / "bench.rn";
    std::ofstream(file) << text;
    for (auto _ : state) {
        script::api::TestAppOutcome out = script::api::run_with_test_app(file, options);
        if (out.run.status != script::RunOutcome::Status::Value) state.SkipWithError(out.run.text.c_str());
        benchmark::DoNotOptimize(out);
    }
}

}  // namespace tavrik
