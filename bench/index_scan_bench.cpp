// Scanning a generated vault of 10,000 notes on disk: into an empty index (every note read and
// parsed), again with an up-to-date index (no note read), and reading the same files' bytes
// with no parsing on the same threads, for the ratio of parsing to reading. The cold scan and
// the plain read run on 1, 3 and all the scan's threads (threads:N in their names).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "core/markdown/property_lines.h"
#include "core/markdown/tags_and_links.h"
#include "core/vault/index_body.h"
#include "core/vault/vault_scan.h"
#include "fs/disk_fs.h"
#include "fs/vault_path.h"

namespace {
namespace index_scan_bench {

using namespace tavrik;

constexpr int kNotes = 10'000;

struct Rng {
    std::uint64_t s = 0x9E3779B97F4A7C15ull;
    std::uint64_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
};

// Notes of about 0.3 to 6 KB in 40 folders: front matter, headings, paragraphs, lists, a code
// block now and then, wiki and Markdown links, embeds and tags.
std::string note_text(Rng& rng, int i) {
    static const char* words[] = {"vault", "index", "note", "link", "project", "meeting", "draft", "plan",
                                  "garden", "review", "idea", "tomorrow", "budget", "reading", "summary"};
    std::string t;
    if (rng.below(3) > 0) {
        t += "---\ntitle: Note " + std::to_string(i) + "\ntags: [area/" + std::to_string(rng.below(12)) +
             ", status]\ncreated: 2024-0" + std::to_string(1 + rng.below(9)) + "-1" + std::to_string(rng.below(9)) +
             "\n";
        if (rng.below(4) == 0) t += "color: red\nicon: star\n";
        t += "---\n";
    }
    t += "# Heading " + std::to_string(i) + "\n\n";
    int paragraphs = 1 + rng.below(12);
    for (int p = 0; p < paragraphs; ++p) {
        int length = 20 + rng.below(80);
        for (int w = 0; w < length; ++w) {
            t += words[rng.below(15)];
            int r = rng.below(40);
            if (r == 0) t += " [[Note " + std::to_string(rng.below(kNotes)) + "]]";
            else if (r == 1) t += " #topic" + std::to_string(rng.below(30));
            else if (r == 2) t += " [ref](Folder%20" + std::to_string(rng.below(40)) + "/Note%20" +
                                  std::to_string(rng.below(kNotes)) + ".md)";
            else if (r == 3) t += " ![[pic" + std::to_string(rng.below(100)) + ".png]]";
            t += w + 1 == length ? ".\n\n" : " ";
        }
        if (rng.below(6) == 0) t += "- [ ] task one\n- [x] task two [[Note 1|alias]]\n\n";
        if (rng.below(10) == 0) t += "```cpp\nint x = 1; // [[not a link]]\n```\n\n";
    }
    return t;
}

struct DiskVault {
    std::filesystem::path root;
    std::shared_ptr<DiskFs> fs;
    std::uint64_t bytes = 0;
    bool keep = false;

    DiskVault() {
        // TAVRIK_BENCH_KEEP names a folder that keeps the vault, for whole-process references.
        keep = std::getenv("TAVRIK_BENCH_KEEP") != nullptr;
        root = keep ? std::filesystem::path(std::getenv("TAVRIK_BENCH_KEEP")) / "index-vault"
                    : std::filesystem::temp_directory_path() / ("tavrik-index-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        fs = std::make_shared<DiskFs>(root);
        Rng rng;
        for (int i = 0; i < kNotes; ++i) {
            std::string text = note_text(rng, i);
            bytes += text.size();
            std::string path = "Folder " + std::to_string(i % 40) + "/Note " + std::to_string(i) + ".md";
            if (!fs->write(path, text).ok()) std::abort();
        }
    }
    ~DiskVault() {
        if (!keep) std::filesystem::remove_all(root);
    }
};

DiskVault& vault() {
    static DiskVault v;
    return v;
}

// The index file as it is after a full scan.
std::string saved_index_file(DiskVault& v) {
    VaultIndex first;
    scan_vault(first, *v.fs, read_vault_tree(*v.fs).nodes);
    IndexEntriesBody body = encode_index_entries(first);
    IndexInput input{v.root.string(),
                     {IndexSection{body.bytes, body.strings, kIndexEntriesRecord, kIndexEntriesVersion, false}},
                     {}};
    return encode_index(input).bytes;
}

// 1, 3 and as many threads as a scan takes here by default, each once.
void scan_thread_counts(benchmark::internal::Benchmark* b) {
    const auto all = static_cast<std::int64_t>(std::min(kMaxScanThreads, logical_processors()));
    b->ArgName("threads");
    for (std::int64_t threads : {std::int64_t{1}, std::int64_t{3}}) {
        if (threads < all) b->Arg(threads);
    }
    b->Arg(all);
}

void BM_ScanCold(benchmark::State& state) {
    DiskVault& v = vault();
    const auto threads = static_cast<unsigned>(state.range(0));
    std::size_t read = 0;
    for (auto _ : state) {
        auto index = std::make_unique<VaultIndex>();
        VaultTree tree = read_vault_tree(*v.fs);
        read = scan_vault(*index, *v.fs, tree.nodes, threads);
        benchmark::DoNotOptimize(index);
        // The scan is timed, not freeing its index again (as in BM_IndexFileLoad).
        state.PauseTiming();
        index.reset();
        state.ResumeTiming();
    }
    state.counters["notes_read"] = static_cast<double>(read);
    state.counters["threads"] = threads;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * v.bytes));
}
BENCHMARK(BM_ScanCold)->Apply(scan_thread_counts)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScanWithLoadedIndex(benchmark::State& state) {
    DiskVault& v = vault();
    std::string file = saved_index_file(v);
    std::size_t read = 0;
    for (auto _ : state) {
        VaultIndex index;
        load_index_entries(index, *decode_index(file, v.root.string()));
        VaultTree tree = read_vault_tree(*v.fs);
        read = scan_vault(index, *v.fs, tree.nodes);
        benchmark::DoNotOptimize(index);
    }
    state.counters["notes_read"] = static_cast<double>(read);
    state.counters["index_file_KiB"] = static_cast<double>(file.size()) / 1024.0;
}
BENCHMARK(BM_ScanWithLoadedIndex)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same tree listing and the same bytes read on the same threads, without parsing.
void BM_ReadBytesOnly(benchmark::State& state) {
    DiskVault& v = vault();
    const auto threads = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        VaultTree tree = read_vault_tree(*v.fs);
        std::vector<const VaultTreeNode*> notes;
        collect_note_nodes(tree.nodes, notes);
        std::vector<ScanItem> items;
        for (const VaultTreeNode* n : notes) items.push_back({n->path, std::nullopt});
        std::size_t length = (items.size() + threads - 1) / threads;
        auto sizes = parallel_chunks<ScanItem>(items, length, [&](std::span<const ScanItem> chunk) {
            std::vector<std::size_t> out;
            for (const ScanItem& item : chunk) {
                auto bytes = v.fs->read(*vault_path_of(v.root, item.path));
                out.push_back(bytes ? bytes->size() : 0);
            }
            return out;
        });
        benchmark::DoNotOptimize(sizes);
    }
    state.counters["threads"] = static_cast<double>(threads);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * v.bytes));
}
BENCHMARK(BM_ReadBytesOnly)->Apply(scan_thread_counts)->Unit(benchmark::kMillisecond)->UseRealTime();

// The entries of the same 10,000 notes built on one thread from texts already in memory: the
// parsing share of a scan, without the disk and the threads.
void BM_BuildEntriesOneThread(benchmark::State& state) {
    Rng rng;
    std::vector<std::string> texts;
    std::uint64_t bytes = 0;
    for (int i = 0; i < kNotes; ++i) {
        texts.push_back(note_text(rng, i));
        bytes += texts.back().size();
    }
    for (auto _ : state) {
        for (const std::string& text : texts) benchmark::DoNotOptimize(build_note_entry(text));
    }
    state.counters["threads"] = 1;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_BuildEntriesOneThread)->Unit(benchmark::kMillisecond);

// The tags and links of the same notes on one thread, the share of an entry's build that reads
// the body: the direct scan, and the full pass it stands in for.
void BM_TagsAndLinksOneThread(benchmark::State& state) {
    const bool scanned = state.range(0) != 0;
    Rng rng;
    std::vector<std::string> texts;
    std::vector<std::optional<std::vector<std::string_view>>> fronts;
    std::uint64_t bytes = 0;
    for (int i = 0; i < kNotes; ++i) {
        texts.push_back(note_text(rng, i));
        bytes += texts.back().size();
    }
    for (const std::string& text : texts) fronts.push_back(front_matter_lines(text));
    for (auto _ : state) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            benchmark::DoNotOptimize(scanned ? tags_and_links(texts[i], fronts[i])
                                             : parsed_tags_and_links(texts[i], fronts[i]));
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_TagsAndLinksOneThread)->ArgName("scanned")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_IndexFileLoad(benchmark::State& state) {
    DiskVault& v = vault();
    std::string file = saved_index_file(v);
    for (auto _ : state) {
        auto index = std::make_unique<VaultIndex>();
        load_index_entries(*index, *decode_index(file, v.root.string()));
        benchmark::DoNotOptimize(index);
        // Loading is timed, not freeing the index again.
        state.PauseTiming();
        index.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_IndexFileLoad)->Unit(benchmark::kMillisecond);

}  // namespace index_scan_bench
}  // namespace


