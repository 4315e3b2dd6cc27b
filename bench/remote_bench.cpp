// Remote vaults: reading a whole 10,000-node list of changes, the mirror paths of 10,000 nodes
// (computed for every reply and every recorded change), writing the sync state of 10,000
// nodes, BLAKE3 over a 16 MiB file, opening over a mirror of 10,000 notes the state doesn't know
// yet (each recorded, then the state written), and the calls the window makes every frame.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "remote/remote_vault.h"
#include "remote/state_records.h"
#include "shared/blake3.h"
#include "shared/private_temp_dir.h"

using namespace tavrik;
using namespace tavrik::remote;

namespace {

// 100 folders of 100 notes each.
std::map<std::string, Local> remote_bench_nodes() {
    std::map<std::string, Local> nodes;
    for (int f = 0; f < 100; ++f) {
        const std::string folder = "f" + std::to_string(f);
        nodes[folder] = Local{.name = "Folder " + std::to_string(f), .kind = NodeKind::Folder, .on_server = true};
        for (int n = 0; n < 99; ++n)
            nodes[folder + "n" + std::to_string(n)] =
                Local{.parent = folder, .name = "Note " + std::to_string(n) + ".md", .kind = NodeKind::Page,
                      .on_server = true, .pushed = std::vector<std::uint8_t>(12, 7)};
    }
    return nodes;
}

std::string remote_bench_changes() {
    std::string out = R"({"seq":10000,"whole":true,"role":"editor","nodes":[)";
    bool first = true;
    for (const auto& [id, l] : remote_bench_nodes()) {
        if (!first) out += ',';
        first = false;
        out += R"({"id":")" + id + R"(","name":")" + l.name + R"(","kind":")" + std::string(node_kind_text(l.kind)) +
               "\"" + (l.parent ? R"(,"parent":")" + *l.parent + "\"" : std::string()) +
               R"(,"size":120,"modified":1700000000,"seq":42,"created":1700000000,"changed_by":"u1"})";
    }
    return out + "]}";
}

void BM_RemoteReadWholeChanges(benchmark::State& state) {
    const std::string body = remote_bench_changes();
    for (auto _ : state) benchmark::DoNotOptimize(read_changes(body));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_RemoteReadWholeChanges)->Unit(benchmark::kMillisecond);

void BM_RemoteNodePaths(benchmark::State& state) {
    const auto nodes = remote_bench_nodes();
    for (auto _ : state) benchmark::DoNotOptimize(node_paths(nodes));
}
BENCHMARK(BM_RemoteNodePaths)->Unit(benchmark::kMillisecond);

void BM_RemoteWriteSavedState(benchmark::State& state) {
    const Saved saved{.seq = 10000, .role = Role::Editor, .nodes = remote_bench_nodes()};
    for (auto _ : state) benchmark::DoNotOptimize(write_saved_json(saved));
}
BENCHMARK(BM_RemoteWriteSavedState)->Unit(benchmark::kMillisecond);

void BM_RemoteBlake3(benchmark::State& state) {
    const std::string bytes(16 << 20, 'x');
    for (auto _ : state) benchmark::DoNotOptimize(blake3(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_RemoteBlake3)->Unit(benchmark::kMillisecond);

// A kept remote vault whose server isn't there: nothing answers on port 9 of this computer.
struct OfflineVault {
    std::filesystem::path home = private_temp_dir("tavrik-remote-bench").value();
    std::filesystem::path descriptor = home / "v1" / "Team.tremote";
    std::shared_ptr<Client> client = std::make_shared<Client>(
        "http://127.0.0.1:9", KeptEntry(std::make_shared<MemorySecretStore>(), "bench"));

    explicit OfflineVault(int notes) {
        (void)write_remote_descriptor(descriptor, {"http://127.0.0.1:9", "v1", "Team", ""});
        for (int i = 0; i < notes; ++i) {
            const auto folder = home / "v1" / "vault" / ("Folder " + std::to_string(i / 100));
            std::filesystem::create_directories(folder);
            std::ofstream(folder / ("Note " + std::to_string(i) + ".md")) << "# Note " << i << "\nSome text.\n";
        }
    }
    ~OfflineVault() { std::filesystem::remove_all(home); }
};

void BM_RemoteOpenOverNewNotes(benchmark::State& state) {
    OfflineVault vault(10'000);
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(vault.home / "v1" / "sync");
        state.ResumeTiming();
        auto fs = open_remote(vault.descriptor, vault.client, {.first_backoff = std::chrono::seconds(60)});
        if (!fs) state.SkipWithError(fs.error().c_str());
        benchmark::DoNotOptimize(fs);
    }
}
BENCHMARK(BM_RemoteOpenOverNewNotes)->Unit(benchmark::kMillisecond)->Iterations(3);

// status, take_notices, revision and unsent_count over 10,000 nodes: the window's every frame.
void BM_RemotePerFrameCalls(benchmark::State& state) {
    OfflineVault vault(10'000);
    auto fs = open_remote(vault.descriptor, vault.client, {.first_backoff = std::chrono::seconds(60)});
    if (!fs) {
        state.SkipWithError(fs.error().c_str());
        return;
    }
    RemoteVaultOps& ops = *(*fs)->as_remote();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ops.status());
        benchmark::DoNotOptimize(ops.take_notices());
        benchmark::DoNotOptimize(ops.revision());
        benchmark::DoNotOptimize(ops.unsent_count());
    }
}
BENCHMARK(BM_RemotePerFrameCalls)->Unit(benchmark::kMicrosecond);

}  // namespace
