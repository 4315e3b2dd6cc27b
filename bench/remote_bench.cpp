// Remote vaults: reading a whole 10,000-node list of changes, the mirror paths of 10,000 nodes
// (computed for every reply and every recorded change), writing the sync state of 10,000
// nodes, and BLAKE3 over a 16 MiB file.

#include <benchmark/benchmark.h>

#include "remote/remote_vault.h"
#include "remote/state_records.h"
#include "shared/blake3.h"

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

}  // namespace
