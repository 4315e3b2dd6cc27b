// The zip writer and reader over a package-sized archive: 2,000 files, 20 MiB in all.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "core/zip/zip_reader.h"
#include "core/zip/zip_writer.h"

namespace {
namespace zip_bench {

struct Files {
    std::vector<std::string> names;
    std::vector<std::string> contents;
    std::vector<tavrik::ZipWriteEntry> entries;
};

// Text-like contents (words from a small vocabulary) that compress as source files do.
const Files& package_files() {
    static const Files files = [] {
        Files f;
        std::mt19937 random(2000);
        const char* words[] = {"fn ", "let ", "value", " = ", "note", "(", ")", ";\n", "tavrik", "board ", "{", "}\n"};
        const std::size_t each = (20u << 20) / 2000 - 64;
        for (int i = 0; i < 2000; ++i) {
            f.names.push_back("scripts/part" + std::to_string(i / 100) + "/file" + std::to_string(i) + ".rn");
            std::string text;
            while (text.size() < each) text += words[random() % std::size(words)];
            text.resize(each);
            f.contents.push_back(std::move(text));
        }
        for (std::size_t i = 0; i < f.names.size(); ++i) f.entries.push_back({f.names[i], f.contents[i]});
        return f;
    }();
    return files;
}

void BM_WriteZip(benchmark::State& state) {
    const Files& files = package_files();
    for (auto _ : state) benchmark::DoNotOptimize(tavrik::write_zip(files.entries));
    state.SetBytesProcessed(state.iterations() * (20 << 20));
}
BENCHMARK(BM_WriteZip)->Unit(benchmark::kMillisecond);

void BM_ReadZip(benchmark::State& state) {
    const auto zip = tavrik::write_zip(package_files().entries);
    for (auto _ : state) benchmark::DoNotOptimize(tavrik::read_zip(*zip));
    state.SetBytesProcessed(state.iterations() * (20 << 20));
}
BENCHMARK(BM_ReadZip)->Unit(benchmark::kMillisecond);

}  // namespace zip_bench
}  // namespace
