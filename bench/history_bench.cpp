// Saving a version of a 1 MB note after a one-line edit (time, and bytes written through the
// vault), and reading versions back from a note with 100 versions.

#include <benchmark/benchmark.h>

#include <atomic>

#include "core/history/history_store.h"
#include "fs/mem_fs.h"

namespace tavrik {
namespace {
namespace history_bench {

// Counts the bytes written and appended through it.
class CountingFs : public Fs {
public:
    std::shared_ptr<MemFs> inner = std::shared_ptr<MemFs>(MemFs::empty());
    std::atomic<std::uint64_t> written{0};

    const std::filesystem::path& root() const override { return inner->root(); }
    bool is_on_disk() const override { return false; }
    std::optional<WatchSpec> watch_spec() const override { return std::nullopt; }
    FsResult<std::unique_ptr<std::istream>> open_read(std::string_view p) override { return inner->open_read(p); }
    FsResult<std::string> read(std::string_view p) override { return inner->read(p); }
    FsResult<void> write(std::string_view p, std::string_view b) override {
        written += b.size();
        return inner->write(p, b);
    }
    FsResult<void> create_new(std::string_view p, std::string_view b) override {
        written += b.size();
        return inner->create_new(p, b);
    }
    FsResult<void> append(std::string_view p, std::string_view b) override {
        written += b.size();
        return inner->append(p, b);
    }
    FsResult<std::vector<ListEntry>> list(std::optional<std::string_view> f) override { return inner->list(f); }
    FsResult<FsMeta> metadata(std::string_view p) override { return inner->metadata(p); }
    bool exists(std::string_view p) override { return inner->exists(p); }
    FsResult<void> create_dir(std::string_view p) override { return inner->create_dir(p); }
    FsResult<void> create_dir_all(std::string_view p) override { return inner->create_dir_all(p); }
    FsResult<void> rename(std::string_view a, std::string_view b) override { return inner->rename(a, b); }
    FsResult<void> remove(std::string_view p) override { return inner->remove(p); }
    std::optional<std::filesystem::path> disk_path(std::string_view) override { return std::nullopt; }
    std::shared_ptr<SealedVault> as_sealed() override { return nullptr; }
    FsResult<void> flush() override { return {}; }
    RemoteVaultOps* as_remote() override { return nullptr; }
};

std::string note_of_size(std::size_t bytes) {
    std::string text;
    for (int i = 0; text.size() < bytes; ++i) {
        text += "Line " + std::to_string(i) + " of a long note, with some ordinary words in it.\n";
    }
    return text;
}

void BM_SaveOneLineEditOfOneMegabyteNote(benchmark::State& state) {
    const std::string base = note_of_size(1 << 20);
    std::string edited = base;
    edited.replace(edited.size() / 2, 4, "EDIT");
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto fs = std::make_shared<CountingFs>();
        const auto store = HistoryStore::open(fs, "bench");
        (void)store.save_version("long.md", base, 1000, false);
        fs->written = 0;
        state.ResumeTiming();
        auto saved = store.save_version("long.md", edited, 1300, false);
        benchmark::DoNotOptimize(saved);
        bytes = fs->written;
    }
    state.counters["bytes_written"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveOneLineEditOfOneMegabyteNote)->Unit(benchmark::kMillisecond);

// A 100 KB note saved 100 times, one line changed each time.
std::shared_ptr<CountingFs> hundred_versions() {
    auto fs = std::make_shared<CountingFs>();
    const auto store = HistoryStore::open(fs, "bench");
    std::string text = note_of_size(100 << 10);
    for (int i = 0; i < 100; ++i) {
        const std::size_t at = (static_cast<std::size_t>(i) * 7919) % (text.size() - 8);
        text[at] = static_cast<char>('a' + i % 26);
        (void)store.save_version("n.md", text, 1000 + static_cast<std::uint64_t>(i) * 300, false);
    }
    return fs;
}

void BM_ReadVersionOfHundred(benchmark::State& state) {
    const auto fs = hundred_versions();
    const auto store = HistoryStore::open(fs, "bench");
    const bool oldest = state.range(0) == 0;
    for (auto _ : state) {
        const auto versions = store.list_versions("n.md");
        TextCache cache;
        auto text = store.read_version_text(oldest ? versions.front() : versions.back(), cache);
        benchmark::DoNotOptimize(text);
    }
    state.SetLabel(oldest ? "oldest" : "newest");
}
BENCHMARK(BM_ReadVersionOfHundred)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace history_bench
}  // namespace
}  // namespace tavrik
