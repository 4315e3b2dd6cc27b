// Code parts of plugin views: the highlighter's finished jobs are taken out and stored.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/plugins/views/view_requests.h"
#include "editor/code/code_highlighter.h"
#include "ui/views/view_parts/plugin_views.h"

namespace tavrik {
namespace {

std::vector<std::uint64_t> job_keys(const PluginViews& store) {
    std::vector<std::uint64_t> out;
    for (const ViewHighlightJob& job : store.highlight_jobs) out.push_back(job.key);
    return out;
}

TEST(ViewHighlights, FinishedJobsAreStoredAndTheRestKeepTheirOrder) {
    std::unique_ptr<CodeHighlighter> highlighter = spawn_highlighter([] {});
    PluginViews store;
    const auto code = [](std::string text) { return std::make_shared<const std::string>(std::move(text)); };
    store.highlight_jobs.push_back({1, "rust", code("fn main() {}\n")});
    store.highlight_jobs.push_back({2, "no-such-language", code("x")});
    store.highlight_jobs.push_back({3, "rust", code("let x = 1;\n")});

    // Asked once, nothing is finished yet; a language nobody knows is dropped, drawn plain.
    take_finished_highlights(store, *highlighter);
    EXPECT_EQ(job_keys(store), (std::vector<std::uint64_t>{1, 3}));
    EXPECT_TRUE(store.highlights.empty());

    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!store.highlight_jobs.empty() && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        highlighter->take_highlight_results();
        take_finished_highlights(store, *highlighter);
    }
    EXPECT_TRUE(store.highlight_jobs.empty());
    EXPECT_TRUE(store.highlights.contains(1));
    EXPECT_TRUE(store.highlights.contains(3));
    EXPECT_FALSE(store.highlights.contains(2));
    ASSERT_TRUE(store.highlights.contains(1) && store.highlights[1].spans);
    EXPECT_FALSE(store.highlights[1].spans->empty());
}

}  // namespace
}  // namespace tavrik
