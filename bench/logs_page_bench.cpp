// The logs page's work under the store's lock for a full store of 5,000 records: the sources,
// the three counts and the shown lines, unfiltered and with a filter that few lines match.

#include <benchmark/benchmark.h>

#include <string>

#include "ui/pages/logs/logs_page.h"

namespace tavrik {
namespace {
namespace logs_page_bench {

RecentLog& full_store() {
    static RecentLog* log = [] {
        auto* store = new RecentLog(5000);
        for (int i = 0; i < 5000; ++i) {
            LogRecord r;
            r.level = static_cast<std::uint8_t>(i % 5);
            r.message = "Synced note " + std::to_string(i) + " with the other computer";
            if (i % 7 == 0) r.plugin = "plugin." + std::to_string(i % 4);
            r.fields = {{"path", "notes/" + std::to_string(i) + ".md"}, {"bytes", std::to_string(i * 31)}};
            r.target = "tavrik::sync";
            store->add(std::move(r));
        }
        return store;
    }();
    return *log;
}

void BM_LogsPageRead(benchmark::State& state) {
    const std::string filter = state.range(0) == 0 ? "" : "note 49";
    const RecentLog& log = full_store();
    for (auto _ : state) {
        log.read([&](const std::deque<LogRecord>& records) {
            const std::vector<std::string> sources = log_sources(records);
            benchmark::DoNotOptimize(log_counts(records, 0, sources));
            benchmark::DoNotOptimize(collect_log_lines(records, 0, 0, sources, filter));
        });
    }
}
BENCHMARK(BM_LogsPageRead)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace logs_page_bench
}  // namespace
}  // namespace tavrik
