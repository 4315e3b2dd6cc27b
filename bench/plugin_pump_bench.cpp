// The plugin pump: ten plugins with 1,000 requests each waiting, handed out frame by frame
// (each frame at most 4 ms of them); one ask answered from a note; and the frame of a plugin
// that floods the pump with 65,536 requests (target: the frame's share, 4 ms, and a little).
// Also the sidebar's plugin heading buttons and openers with ten plugins' sections and buttons,
// as every frame with the sidebar shown asks for them: unchanged, and built again.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/commands/item_lists/plugin_places.h"
#include "app/frame/stages/plugin_rows_stage.h"
#include "app/launch/startup/app_new.h"
#include "app/plugins/host_requests.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/plugins/plugin_pump.h"
#include "app/plugins/plugin_sections.h"
#include "app/plugins/plugin_table.h"
#include "bench/bench_vault.h"
#include "shared/semver.h"
#include "ui/kit/harness/harness.h"
#include "app/tests/stood_in_script.h"

namespace {
namespace plugin_pump_bench {

using namespace tavrik;
namespace req = script::req;

struct Vault : BenchVault {
    Vault() : BenchVault("plugin-pump-bench") {
        write_notes(10, 1, "folder", [](std::ofstream& out, int i) { out << "# Note " << i << "\n\nSome text.\n"; });
    }
};

Vault& vault() {
    static Vault v;
    return v;
}


// The app with `count` installed plugins granted notes.read, each stood in for by its channels.
struct Bench {
    Harness h{HarnessOptions{.screen_size = {1180, 760}}};
    std::unique_ptr<App> app;
    std::vector<StoodInScript> fakes;

    explicit Bench(int count) {
        RunOptions options;
        options.vault = vault().folder;
        app = make_app(h.gui(), options);
        PluginTable& table = plugin_table(*app);
        for (int i = 0; i < count; ++i) {
            PluginManifest m;
            m.id = "bench.p" + std::to_string(i);
            m.version = *parse_version("1.0.0");
            m.main = "main.rn";
            m.permissions.insert(Permission::NotesRead);
            table.installed_plugins.push_back(InstalledPlugin{.path = vault().root / m.id, .loaded = m});
            grant_plugin(table.grants, m);
            fakes.push_back(stand_in_script(table, m.id));
        }
    }
    bool waiting() const {
        for (const auto& [id, running] : app->plugins->running_scripts)
            if (!running.waiting.empty()) return true;
        return false;
    }
};

void BM_TenPluginsThousandRequests(benchmark::State& state) {
    Bench bench(10);
    std::int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (StoodInScript& fake : bench.fakes)
            for (int i = 0; i < 1000; ++i) (void)fake.requests.send(req::StopHearing{"note.saved"});
        state.ResumeTiming();
        double now = 1.0;
        do {
            pump_scripts(*bench.app, now += 0.016);
            ++frames;
        } while (bench.waiting());
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(BM_TenPluginsThousandRequests)->Unit(benchmark::kMillisecond);

void BM_AskRoundTrip(benchmark::State& state) {
    Bench bench(1);
    std::uint64_t serial = 0;
    for (auto _ : state) {
        (void)bench.fakes[0].requests.send(req::Ask{script::ask::ReadNote{"folder 0/Note 3"}, ++serial});
        pump_scripts(*bench.app, 1.0);
        auto got = bench.fakes[0].answers.try_recv();
        benchmark::DoNotOptimize(got);
    }
}
BENCHMARK(BM_AskRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_FloodFrame(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Bench bench(2);
        for (std::uint64_t i = 0; i < kMaxWaitingRequests; ++i)
            (void)bench.fakes[0].requests.send(req::StopHearing{"note.saved"});
        state.ResumeTiming();
        pump_scripts(*bench.app, 1.0);
        state.PauseTiming();
        bench.app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FloodFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

// Ten running plugins, each with a section and eight heading buttons, and eight on "notes".
void add_heading_buttons(Bench& bench) {
    for (int i = 0; i < 10; ++i) {
        const std::string id = "bench.p" + std::to_string(i);
        insert_sidebar_section(*bench.app, id + "/list", "List");
        for (int k = 0; k < 8; ++k) {
            const std::string key = "b" + std::to_string(k);
            add_zone_entry(*bench.app, ZoneEntry{id, key, "Button " + key, "header/own/list", std::nullopt, "star"});
            if (i == 0) add_zone_entry(*bench.app, ZoneEntry{id, key, "Button " + key, "header/notes", std::nullopt, "star"});
        }
    }
}

void BM_SidebarPluginRowsUnchanged(benchmark::State& state) {
    Bench bench(10);
    add_heading_buttons(bench);
    SidebarPluginRows rows;
    refresh_sidebar_plugin_rows(*bench.app, rows);
    for (auto _ : state) {
        refresh_sidebar_plugin_rows(*bench.app, rows);
        benchmark::DoNotOptimize(rows.section_actions.data());
    }
    state.counters["builds"] = static_cast<double>(rows.builds);
}
BENCHMARK(BM_SidebarPluginRowsUnchanged)->Unit(benchmark::kMicrosecond);

void BM_SidebarPluginRowsRebuilt(benchmark::State& state) {
    Bench bench(10);
    add_heading_buttons(bench);
    SidebarPluginRows rows;
    for (auto _ : state) {
        bench.app->plugins->places_changed = true;
        refresh_sidebar_plugin_rows(*bench.app, rows);
        benchmark::DoNotOptimize(rows.section_actions.data());
    }
    state.counters["buttons"] = static_cast<double>(rows.section_actions.size());
}
BENCHMARK(BM_SidebarPluginRowsRebuilt)->Unit(benchmark::kMicrosecond);

}  // namespace plugin_pump_bench
}  // namespace
