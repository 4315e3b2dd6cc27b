// Live editing on the UI thread: one keystroke synced into a 100 KB live note, placing 20
// carets in it, and turning received updates into editor edits for a 1 MB note (one change,
// and everything changed against the 50 ms deadline).

#include <benchmark/benchmark.h>

#include "crdt/cursor.h"
#include "crdt/page_doc.h"
#include "remote/live_pages.h"

namespace tavrik {
namespace {
namespace live_bench {

// One page "n1" at "a.md", never on the server: a sync only marks it for the send thread.
class OnePageHost final : public remote::LiveHost {
public:
    std::mutex lock;
    crdt::PageDoc doc = crdt::new_page_doc();
    std::string name = "bench";
    std::mutex& state_lock() override { return lock; }
    void nap(std::chrono::milliseconds) override {}
    void wake_ui() override {}
    bool stopping() const override { return true; }
    bool caught_up() const override { return false; }
    remote::Client& server_client() override { std::abort(); }
    const std::string& vault_id() const override { return name; }
    const std::string& vault_name() const override { return name; }
    std::optional<std::string> read_local(std::string_view) override { return std::nullopt; }
    bool sync_stopped() override { return true; }
    std::optional<std::string> page_at(std::string_view path) override {
        return path == "a.md" ? std::optional<std::string>("n1") : std::nullopt;
    }
    bool joinable(const std::string&) override { return false; }
    crdt::PageDoc& page_doc(const std::string&) override { return doc; }
    void page_edited(const std::string&) override {}
    void page_in_room(const std::string&) override {}
    void docs_changed() override {}
    void keep_docs() override {}
    void notice(std::string) override {}
    const std::vector<std::string>& stamps() override { return no_stamps; }

private:
    std::vector<std::string> no_stamps;
};

std::string note_of(std::size_t bytes) {
    std::string out;
    for (std::size_t i = 0; out.size() < bytes; ++i) out += "Line " + std::to_string(i) + " of a long live note.\n";
    return out;
}

void BM_SyncOneKeystroke(benchmark::State& state) {
    auto host = std::make_shared<OnePageHost>();
    auto live = remote::make_live_pages(host);
    std::string text = note_of(100'000);
    live->page_opened("a.md");
    (void)live->sync_page("a.md", text);
    std::size_t at = text.size() / 2;
    for (auto _ : state) {
        text.insert(at++, 1, 'x');
        auto got = live->sync_page("a.md", text);
        benchmark::DoNotOptimize(got);
    }
}
BENCHMARK(BM_SyncOneKeystroke)->Unit(benchmark::kMicrosecond);

void BM_PlaceTwentyCarets(benchmark::State& state) {
    crdt::PageDoc doc = crdt::new_page_doc();
    const std::string text = note_of(100'000);
    crdt::replace_page_text(doc, text);
    std::vector<std::vector<std::uint8_t>> cursors;
    for (std::size_t i = 0; i < 20; ++i) cursors.push_back(crdt::make_cursor(doc, CharIdx(i * 4999)));
    for (auto _ : state) {
        for (const auto& c : cursors) benchmark::DoNotOptimize(crdt::resolve_cursor(doc, c));
    }
}
BENCHMARK(BM_PlaceTwentyCarets)->Unit(benchmark::kMicrosecond);

void BM_ChangesOfOneMegabyte(benchmark::State& state) {
    const std::string before = note_of(1'000'000);
    std::string after = before;
    if (state.range(0) == 0) {
        after.insert(after.size() / 2, "one change");
    } else {
        for (char& c : after) c = c == '\n' ? '\n' : static_cast<char>('a' + (c % 26));
    }
    for (auto _ : state) {
        auto edits = remote::live_text_changes(before, after, std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
        benchmark::DoNotOptimize(edits);
    }
}
BENCHMARK(BM_ChangesOfOneMegabyte)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace live_bench
}  // namespace
}  // namespace tavrik
