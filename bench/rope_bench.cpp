// Rope edits and lookups on a 10 MB text, and the cost of a copy.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "core/text/rope.h"

namespace {
namespace rope_bench {

using tavrik::ByteIdx;
using tavrik::CharIdx;
using tavrik::LineIdx;
using tavrik::Rope;

std::string sample_text(std::size_t bytes) {
    std::string s;
    s.reserve(bytes + 128);
    std::mt19937 rng(1);
    const char* words[] = {"note ", "rope ",         "caf\xc3\xa9 ", "line\n",
                           "text ", "\xe2\x82\xac ", "crlf\r\n"};
    while (s.size() < bytes) s += words[rng() % std::size(words)];
    return s;
}

const Rope& ten_mb() {
    static const Rope rope(sample_text(10 * 1024 * 1024));
    return rope;
}

void BM_RopeBuild10MB(benchmark::State& state) {
    std::string text = sample_text(10 * 1024 * 1024);
    for (auto _ : state) {
        Rope rope(text);
        benchmark::DoNotOptimize(rope);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RopeBuild10MB)->Unit(benchmark::kMillisecond);

void BM_RopeInsertRandom10MB(benchmark::State& state) {
    Rope rope = ten_mb();
    std::mt19937_64 rng(2);
    for (auto _ : state) {
        std::size_t at = rng() % (rope.len_chars().value + 1);
        rope.insert(CharIdx(at), "x");
    }
}
BENCHMARK(BM_RopeInsertRandom10MB);

void BM_RopeRemoveRandom10MB(benchmark::State& state) {
    Rope rope = ten_mb();
    std::mt19937_64 rng(3);
    for (auto _ : state) {
        std::size_t at = rng() % (rope.len_chars().value - 4);
        rope.remove(CharIdx(at), CharIdx(at + 3));
    }
}
BENCHMARK(BM_RopeRemoveRandom10MB);

// A paste of several leaves' worth in the middle, and the same taken out again.
void BM_RopeInsertRemove64KB10MB(benchmark::State& state) {
    Rope rope = ten_mb();
    std::string paste = sample_text(64 * 1024);
    std::size_t paste_chars = Rope(paste).len_chars().value;
    std::mt19937_64 rng(4);
    for (auto _ : state) {
        std::size_t at = rng() % rope.len_chars().value;
        rope.insert(CharIdx(at), paste);
        rope.remove(CharIdx(at), CharIdx(at + paste_chars));
    }
}
BENCHMARK(BM_RopeInsertRemove64KB10MB);

void BM_RopeCharToLine10MB(benchmark::State& state) {
    const Rope& rope = ten_mb();
    std::mt19937_64 rng(5);
    for (auto _ : state) {
        benchmark::DoNotOptimize(rope.char_to_line(CharIdx(rng() % rope.len_chars().value)));
    }
}
BENCHMARK(BM_RopeCharToLine10MB);

void BM_RopeLineToChar10MB(benchmark::State& state) {
    const Rope& rope = ten_mb();
    std::mt19937_64 rng(6);
    for (auto _ : state) {
        benchmark::DoNotOptimize(rope.line_to_char(LineIdx(rng() % rope.len_lines())));
    }
}
BENCHMARK(BM_RopeLineToChar10MB);

void BM_RopeCharToByte10MB(benchmark::State& state) {
    const Rope& rope = ten_mb();
    std::mt19937_64 rng(7);
    for (auto _ : state) {
        benchmark::DoNotOptimize(rope.char_to_byte(CharIdx(rng() % rope.len_chars().value)));
    }
}
BENCHMARK(BM_RopeCharToByte10MB);

void BM_RopeCopy10MB(benchmark::State& state) {
    const Rope& rope = ten_mb();
    for (auto _ : state) {
        Rope copy = rope;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_RopeCopy10MB);

// For scale: copying the same text as one string.
void BM_StringCopy10MB(benchmark::State& state) {
    std::string text = sample_text(10 * 1024 * 1024);
    for (auto _ : state) {
        std::string copy = text;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_StringCopy10MB)->Unit(benchmark::kMicrosecond);

}  // namespace rope_bench
}  // namespace
