// The hover card's facts for a folder of 2,000 notes (the worker's whole job: the walk with its
// metadata reads and the folder note) and a frame's look at the facts kept for it, and one frame
// of a tab strip with 200 tabs.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "core/vault/vault_index.h"
#include "core/vault/vault_tree.h"
#include "fs/disk_fs.h"
#include "shared/private_temp_dir.h"
#include "ui/views/cards/card_facts.h"
#include "ui/views/cards/card_facts_cache.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/shell/tabs/tab_strip.h"
#include "ui/kit/theme/theme.h"

namespace {
namespace shell_chrome_bench {

using namespace tavrik;

struct Folder {
    std::filesystem::path root;
    std::shared_ptr<DiskFs> fs;
    VaultTree tree;
    VaultIndex index;

    Folder() {
        root = *private_temp_dir("card-bench");
        std::filesystem::create_directories(root / "Big");
        std::ofstream(root / "Big" / "Big.md") << "A folder of many notes.\n";
        for (int i = 0; i < 2000; ++i) {
            const auto path = root / "Big" / ("Note " + std::to_string(i) + ".md");
            std::ofstream(path) << "Note " << i << " #topic" << i % 20 << "\n";
            update_note_entry(index, path, "Note #topic" + std::to_string(i % 20) + "\n");
        }
        fs = std::make_shared<DiskFs>(root);
        tree = read_vault_tree(*fs);
    }
    ~Folder() { std::filesystem::remove_all(root); }
};

Folder& big_folder() {
    static Folder folder;
    return folder;
}

void BM_build_card_facts_2000(benchmark::State& state) {
    Folder& folder = big_folder();
    const VaultTreeNode* big = find_tree_node(folder.tree.nodes, folder.root / "Big");
    for (auto _ : state) {
        CardFacts facts = build_card_facts_from(card_facts_request(*big, folder.index), *folder.fs, 0.0);
        benchmark::DoNotOptimize(facts);
    }
}
BENCHMARK(BM_build_card_facts_2000)->Unit(benchmark::kMillisecond);

// What each frame costs while the folder's card is shown and its facts are kept.
void BM_card_facts_kept_2000(benchmark::State& state) {
    Folder& folder = big_folder();
    const VaultTreeNode* big = find_tree_node(folder.tree.nodes, folder.root / "Big");
    CardFactsCache cache;
    (void)cache.facts_for(*big, folder.tree.changes, folder.fs, folder.index, 0.0);
    cache.wait_idle();
    for (auto _ : state) benchmark::DoNotOptimize(cache.facts_for(*big, folder.tree.changes, folder.fs, folder.index, 1.0));
    if (cache.builds_started() != 1) state.SkipWithError("the facts were built again");
}
BENCHMARK(BM_card_facts_kept_2000)->Unit(benchmark::kMicrosecond);

void BM_tab_strip_200(benchmark::State& state) {
    Harness h(HarnessOptions{.screen_size = {1600, 900}});
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    KitContext kit{theme, face};
    std::vector<TabView> tabs;
    for (std::uint64_t i = 0; i < 200; ++i) tabs.push_back({i + 1, "A note with a title " + std::to_string(i)});
    const ImRect strip(0, 0, 1600, 40);
    for (auto _ : state) {
        h.frame([&] {
            auto actions = tab_strip(kit, strip, tabs, 150, {1, true, false});
            benchmark::DoNotOptimize(actions);
        });
    }
}
BENCHMARK(BM_tab_strip_200)->Unit(benchmark::kMicrosecond);

}  // namespace shell_chrome_bench
}  // namespace

