// Editor language services: highlighting 256 KiB of Rust and of TypeScript through the
// highlighter's worker, the find stage over a 1 MB note with 10,000 matches, and an idle
// spelling pass over 60 cached lines (target: 0.1 ms or less).
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "core/markdown/parse.h"
#include "core/text/rope.h"
#include "editor/code/code_highlighter.h"
#include "editor/code/highlight_key.h"
#include "editor/find/find_state.h"
#include "editor/spelling/spell_pass.h"

namespace {
namespace language_services_bench {

using namespace tavrik;

std::string repeat_to(std::string_view unit, std::size_t size) {
    std::string out;
    while (out.size() + unit.size() <= size) out.append(unit);
    return out;
}

const char* rust_unit = R"(/// A point in the plane.
#[derive(Debug, Clone, Copy)]
pub struct Point { pub x: f64, pub y: f64 }

impl Point {
    pub fn distance(&self, other: &Point) -> f64 {
        let dx = self.x - other.x; // difference
        let dy = self.y - other.y;
        (dx * dx + dy * dy).sqrt()
    }
}

fn main() {
    let points: Vec<Point> = (0..10).map(|i| Point { x: i as f64, y: 2.0 }).collect();
    println!("{:?} {}", points[0], "done");
}
)";

const char* ts_unit = R"(// A small service.
export interface Item { id: number; name: string; tags?: string[] }
export class Store<T extends Item> {
  private items: Map<number, T> = new Map();
  add(item: T): void { this.items.set(item.id, item); }
  async load(url: string): Promise<T[]> {
    const res = await fetch(`${url}/items`);
    return (await res.json()) as T[];
  }
}
const store = new Store<Item>();
store.add({ id: 1, name: "one" });
)";

// Sends one text to the worker and waits for its spans.
void highlight_on_worker(benchmark::State& state, LanguageTag tag, const char* unit) {
    const auto text = std::make_shared<const std::string>(repeat_to(unit, 256 * 1024));
    std::mutex lock;
    std::condition_variable done;
    int results = 0;
    CodeHighlighter highlighter(&make_tree_sitter_engine, [&] {
        std::lock_guard g(lock);
        ++results;
        done.notify_all();
    });
    const Language language = Language::builtin(tag);
    std::uint64_t salt = 0;
    for (auto _ : state) {
        const std::uint64_t key = highlight_key(language, *text) + ++salt;  // a new key each time
        highlighter.request_highlight(key, language, text);
        {
            std::unique_lock g(lock);
            done.wait(g, [&] { return results >= static_cast<int>(salt); });
        }
        highlighter.take_highlight_results();
        if (!highlighter.cached_highlight(key)) state.SkipWithError("no spans");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text->size()));
}

void BM_HighlightRust256K(benchmark::State& state) { highlight_on_worker(state, LanguageTag::Rust, rust_unit); }
void BM_HighlightTypeScript256K(benchmark::State& state) {
    highlight_on_worker(state, LanguageTag::TypeScript, ts_unit);
}
BENCHMARK(BM_HighlightRust256K)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HighlightTypeScript256K)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 1 MB note in which "needle" occurs 10,000 times; each iteration recomputes the matches.
void find_stage(benchmark::State& state, bool regex) {
    std::string text;
    const std::string filler(90, 'x');
    for (int i = 0; i < 10'000; ++i) text += "needle " + filler + " é\n";
    std::optional<FindState> find;
    open_find(find, "", CharIdx(0), {false, regex});
    find->query = regex ? "ne+dle" : "needle";
    std::uint64_t version = 0;
    for (auto _ : state) {
        run_find_stage(*find, text, ++version);
        if (find->matches.size() != 10'000) state.SkipWithError("wrong count");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
void BM_FindStage1MB(benchmark::State& state) { find_stage(state, false); }
void BM_FindStage1MBRegex(benchmark::State& state) { find_stage(state, true); }
BENCHMARK(BM_FindStage1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindStage1MBRegex)->Unit(benchmark::kMillisecond);

class AllCorrect : public WordChecker {
public:
    SpellAnswer check_word(std::string_view) override { return SpellAnswer::Correct; }
    std::uint64_t generation() const override { return 1; }
};

// Every visible line already cached: one hash and one look-up per line.
void BM_SpellingIdle60Lines(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "The quick brown fox jumps over the lazy dog, line " + std::to_string(i) + " of prose.\n";
    const Rope rope(text);
    const auto lines = parse_markdown(text, {});
    std::vector<SpellSpan> visible;
    for (std::size_t i = 70; i < 130; ++i) visible.push_back(SpellSpan{LineIdx(i)});
    AllCorrect checker;
    SpellCache cache;
    spell_check_spans(cache, checker, rope, lines, visible);
    for (auto _ : state) spell_check_spans(cache, checker, rope, lines, visible);
}
BENCHMARK(BM_SpellingIdle60Lines)->Unit(benchmark::kMicrosecond);

}  // namespace language_services_bench
}  // namespace

