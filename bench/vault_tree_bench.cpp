// Reading and ordering the vault tree, and the order file codec, at vault sizes users reach.
#include <benchmark/benchmark.h>

#include <string>

#include "core/vault/manual_order.h"
#include "core/vault/vault_tree.h"
#include "fs/mem_fs.h"

namespace {
namespace vault_tree_bench {

using namespace tavrik;

// folders x files notes, with a manual order placing every other note of every folder.
struct Vault {
    std::unique_ptr<MemFs> fs = MemFs::empty();
    ManualOrder order;

    Vault(int folders, int files) {
        for (int f = 0; f < folders; ++f) {
            std::string folder = "Folder " + std::to_string(f);
            for (int n = 0; n < files; ++n) {
                std::string name = "Note " + std::to_string(n) + ".md";
                (void)fs->write(folder + "/" + name, "x");
                if (n % 2 == 0) order[folder][name] = 1024.0 * (files - n);
            }
        }
    }
};

void BM_ReadVaultTree(benchmark::State& state) {
    Vault vault(static_cast<int>(state.range(0)), 100);
    for (auto _ : state) benchmark::DoNotOptimize(read_vault_tree(*vault.fs));
    state.SetItemsProcessed(state.iterations() * state.range(0) * 100);
}
BENCHMARK(BM_ReadVaultTree)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_SortTreeByManualOrder(benchmark::State& state) {
    Vault vault(static_cast<int>(state.range(0)), 100);
    VaultTree tree = read_vault_tree(*vault.fs);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<VaultTreeNode> nodes = tree.nodes;
        state.ResumeTiming();
        sort_tree_by_manual_order(vault.order, vault.fs->root(), vault.fs->root(), nodes);
        benchmark::DoNotOptimize(nodes);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 100);
}
BENCHMARK(BM_SortTreeByManualOrder)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_OrderFileRoundTrip(benchmark::State& state) {
    Vault vault(static_cast<int>(state.range(0)), 100);
    for (auto _ : state) {
        std::string bytes = encode_order_file(vault.order);
        benchmark::DoNotOptimize(parse_order_file(bytes));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 50);
}
BENCHMARK(BM_OrderFileRoundTrip)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace vault_tree_bench
}  // namespace
