// Atomic writes of small notes: the temporary sibling, flush and rename of every save.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "fs/disk_fs.h"
#include "fs/mem_fs.h"

namespace {
namespace fs_write_bench {

struct TempVault {
    TempVault() {
        char tmpl[] = "/tmp/tavrik-bench-XXXXXX";
        root = ::mkdtemp(tmpl);
    }
    ~TempVault() { std::filesystem::remove_all(root); }
    std::filesystem::path root;
};

void BM_DiskFsAtomicWrite(benchmark::State& state) {
    TempVault vault;
    tavrik::DiskFs fs(vault.root);
    std::string note(static_cast<std::size_t>(state.range(0)), 'x');
    int i = 0;
    for (auto _ : state) {
        auto r = fs.write("notes/note" + std::to_string(i++ % 16) + ".md", note);
        if (!r) state.SkipWithError(r.error().c_str());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DiskFsAtomicWrite)->Arg(512)->Arg(4096)->Arg(65536)->UseRealTime();

void BM_DiskFsStateWrite(benchmark::State& state) {
    TempVault vault;
    tavrik::DiskFs fs(vault.root);
    std::string bytes(static_cast<std::size_t>(state.range(0)), 's');
    for (auto _ : state) {
        auto r = fs.write(".tavrik/undo/abc.json", bytes);
        if (!r) state.SkipWithError(r.error().c_str());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DiskFsStateWrite)->Arg(4096)->UseRealTime();

void BM_MemFsWrite(benchmark::State& state) {
    auto fs = tavrik::MemFs::empty();
    std::string note(static_cast<std::size_t>(state.range(0)), 'x');
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(fs->write("notes/note" + std::to_string(i++ % 1024) + ".md", note));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemFsWrite)->Arg(4096);

}  // namespace fs_write_bench
}  // namespace
