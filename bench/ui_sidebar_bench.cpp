// The sidebar's frame: CPU time of one sidebar frame over a 10,000-note vault with 500 rows
// open (target: 2 ms or less, rows outside the view culled), the same with one folder of 10,000
// notes open (a million-note vault's folder), and the Tags section with 2,000 tags drawn from
// its cache versus rebuilt every frame. A vault with a folder of 20,000 notes and 50,000 tags
// (one in ten nested, under 500 groups): the Tags section's frames in view and while the tree
// scrolls past, its first frames and the frames right after a scan, each 16 ms or less (the
// last two as pairs of frames: a long list's chips are made on a worker). A million notes in 6
// folders, tagged as the realistic vault tags them: the groups' counts asked again after the
// index changed, and a rename's frames with the renamed note's folder of 166,667 notes open
// (5 ms or less each).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/vault/vault_index.h"
#include "core/vault/vault_tree.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/shell/sidebar/sidebar_panel.h"
#include "ui/shell/sidebar/tag_chips.h"
#include "ui/shell/sidebar/tag_list.h"
#include "ui/kit/theme/theme.h"

namespace {
namespace ui_sidebar_bench {

using namespace tavrik;

constexpr int kFolders = 100;
constexpr int kNotesPerFolder = 100;
constexpr int kOpenFolders = 5;  // 5 folders and their 500 notes have rows

struct Bench {
    Harness h{{.screen_size = {1280, 800}}};
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    std::vector<VaultTreeNode> tree;
    SidebarState state;
    SidebarContext ctx;
    std::vector<SidebarAction> actions;
    std::vector<TagCount> tags;

    explicit Bench(int notes_per_folder = kNotesPerFolder, int open_folders = kOpenFolders) {
        const std::filesystem::path root = "/vault";
        for (int f = 0; f < kFolders; ++f) {
            VaultTreeNode folder{"folder " + std::to_string(f), root / ("folder " + std::to_string(f)),
                                 std::vector<VaultTreeNode>{}};
            for (int n = 0; n < notes_per_folder; ++n) {
                const std::string name = "note " + std::to_string(f * notes_per_folder + n);
                folder.children->push_back({name, folder.path / (name + ".md"), std::nullopt});
            }
            // As a tree read from disk keeps it.
            index_folder_note(folder);
            tree.push_back(std::move(folder));
        }
        for (int f = 0; f < open_folders; ++f) state.open_folders.insert(tree[static_cast<std::size_t>(f)].path.string());
        ctx.vault_root = root;
        ctx.tree = &tree;
        ctx.theme = &theme;
        ctx.face = &face;
        for (int i = 0; i < 2000; ++i) {
            const std::string name = i % 4 == 0 ? "area " + std::to_string(i % 200) + "/topic " + std::to_string(i)
                                                : "tag " + std::to_string(i);
            tags.push_back({name, static_cast<std::size_t>(1 + i % 17)});
        }
        ctx.tags = tags;
        ctx.tag_count = ctx.tags.size();
    }

    void frame() {
        h.frame([&] {
            sidebar_panel(ImRect(0, 0, state.width, 800), state, ctx, actions);
            sidebar_resize_edge(ImRect(0, 0, state.width, 800), state, theme);
        });
        actions.clear();
    }
};

// The worker making the tag cache aside, waited for outside the timing.
void wait_for_aside(SidebarState& state, benchmark::State& st) {
    st.PauseTiming();
    if (state.tag_cache_aside.valid()) state.tag_cache_aside.wait();
    st.ResumeTiming();
}

void BM_SidebarFrame(benchmark::State& st) {
    Bench b;
    b.state.collapsed_sections.insert("tags");
    b.frame();
    for (auto _ : st) b.frame();
    st.counters["rows"] = static_cast<double>(kOpenFolders * (kNotesPerFolder + 1) + kFolders - kOpenFolders);
}
BENCHMARK(BM_SidebarFrame)->Unit(benchmark::kMicrosecond);

void BM_SidebarFrameTenThousandNoteFolder(benchmark::State& st) {
    Bench b(10'000, 1);
    b.state.collapsed_sections.insert("tags");
    b.frame();
    for (auto _ : st) b.frame();
}
BENCHMARK(BM_SidebarFrameTenThousandNoteFolder)->Unit(benchmark::kMicrosecond);

// The Tags section open and in view; the notes closed so the chips stand at the top.
void tags_frame(benchmark::State& st, bool rebuild) {
    Bench b;
    b.state.collapsed_sections.insert("notes");
    std::uint64_t generation = 0;
    VaultIndex index;
    b.ctx.index = &index;
    b.frame();
    for (auto _ : st) {
        if (rebuild) index.generation = ++generation;
        b.frame();
    }
}
void BM_TagsCached(benchmark::State& st) { tags_frame(st, false); }
void BM_TagsRebuilt(benchmark::State& st) { tags_frame(st, true); }
BENCHMARK(BM_TagsCached)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TagsRebuilt)->Unit(benchmark::kMicrosecond);

// The cache check and rebuild alone, without drawing.
void BM_TagCacheRebuild(benchmark::State& st) {
    Bench b;
    TagCache cache;
    std::uint64_t generation = 0;
    for (auto _ : st) {
        rebuild_tag_cache(cache, b.ctx.tags, ++generation, nullptr);
        benchmark::DoNotOptimize(cache.groups.size());
    }
}
void BM_TagCacheCheck(benchmark::State& st) {
    Bench b;
    TagCache cache;
    rebuild_tag_cache(cache, b.ctx.tags, 1, nullptr);
    for (auto _ : st) benchmark::DoNotOptimize(tag_cache_fresh(cache, b.ctx.tags, 1));
}
BENCHMARK(BM_TagCacheRebuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TagCacheCheck)->Unit(benchmark::kMicrosecond);

// The 20,000-note folder and 50,000 tags, the list handed to the sidebar each frame as the
// window hands it: the same list, at the same version.
struct TagScale {
    Bench b{0, 0};
    std::vector<TagCount> tags;
    VaultIndex index;

    explicit TagScale(bool folder_open) {
        b.tree.clear();
        const std::filesystem::path root = "/vault";
        VaultTreeNode folder{"inbox", root / "inbox", std::vector<VaultTreeNode>{}};
        for (int n = 0; n < 20'000; ++n) {
            const std::string name = "note " + std::to_string(n);
            folder.children->push_back({name, folder.path / (name + ".md"), std::nullopt});
        }
        index_folder_note(folder);
        b.tree.push_back(std::move(folder));
        if (folder_open) b.state.open_folders.insert((root / "inbox").string());
        for (int i = 0; i < 50'000; ++i) {
            const std::string name = i % 10 == 0 ? "area" + std::to_string(i % 500) + "/topic" + std::to_string(i)
                                                 : "tag" + std::to_string(i);
            tags.push_back({name, static_cast<std::size_t>(1 + i % 17)});
        }
        // The index holds them, about three a note, and hands them over in its order.
        for (int n = 0; n < 20'000; ++n) {
            std::string text = "# note\n";
            for (int k = n; k < 50'000; k += 20'000) text += " #" + tags[static_cast<std::size_t>(k)].name;
            update_note_entry(index, b.tree[0].children->at(static_cast<std::size_t>(n)).path, text);
        }
        tags = sorted_tags(index);
        b.ctx.index = &index;
        hand_over();
    }
    void hand_over() {
        b.ctx.tags = tags;
        b.ctx.tags_version = 1;
        b.ctx.tag_count = tags.size();
    }
    void frame() {
        hand_over();
        b.frame();
    }
};

// The Tags section in view with the notes' section closed; every group open.
void BM_SidebarFiftyThousandTagsInView(benchmark::State& st) {
    TagScale t(false);
    t.b.state.collapsed_sections.insert("notes");
    for (int g = 0; g < 500; ++g) t.b.state.expanded_tag_groups.insert("area" + std::to_string(g));
    t.frame();
    for (auto _ : st) t.frame();
}
BENCHMARK(BM_SidebarFiftyThousandTagsInView)->Unit(benchmark::kMicrosecond);

// The 20,000-note folder open and the sidebar scrolled by the wheel, down and back.
void BM_SidebarFiftyThousandTagsScroll(benchmark::State& st) {
    TagScale t(true);
    t.b.h.pointer_move({100, 400});
    t.frame();
    int step = 0;
    for (auto _ : st) {
        t.b.h.push(InputEvent::scroll({0.0f, (step++ / 20) % 2 == 0 ? -120.0f : 120.0f}));
        t.frame();
    }
}
BENCHMARK(BM_SidebarFiftyThousandTagsScroll)->Unit(benchmark::kMicrosecond);

// The first frames with the Tags section in view, in a window that has measured no text yet:
// the one that hands the list to the worker making the tag cache and the one that takes it in
// (the figure is the two together).
void BM_SidebarFiftyThousandTagsFirstFrame(benchmark::State& st) {
    for (auto _ : st) {
        st.PauseTiming();
        auto t = std::make_unique<TagScale>(false);
        t->b.state.collapsed_sections.insert("notes");
        st.ResumeTiming();
        t->frame();
        wait_for_aside(t->b.state, st);
        t->frame();
        st.PauseTiming();
        t.reset();
        st.ResumeTiming();
    }
}
// The frames right after a scan that brought a tag in (a note's one tag changed): the window
// drawn and measured, then the index changed and its tags listed anew at a new version, as
// the window keeps them, the list's refresh counted with the frame. The figure is the two
// frames together: the one that hands the list to the worker and the one that takes its cache
// in, each of which must stay within 16 ms.
void BM_SidebarFiftyThousandTagsAfterScan(benchmark::State& st) {
    TagScale t(false);
    t.b.state.collapsed_sections.insert("notes");
    for (int i = 0; i < 60; ++i) t.frame();  // every chip measured
    // The application's names, sorted, and the list the window keeps from them.
    std::vector<std::string> names;
    for (const TagCount& tag : t.tags) names.push_back(tag.name);
    std::sort(names.begin(), names.end());
    TagList list;
    while (refresh_tag_list(list, t.index, names)) {
    }
    int scan = 0;
    for (auto _ : st) {
        st.PauseTiming();
        const std::string gone = "scanned" + std::to_string(scan);
        const std::string come = "scanned" + std::to_string(++scan);
        update_note_entry_tagged(t.index, "/vault/inbox/scanned.md", "", {come});
        names.erase(std::remove(names.begin(), names.end(), gone), names.end());
        names.insert(std::lower_bound(names.begin(), names.end(), come), come);
        st.ResumeTiming();
        refresh_tag_list(list, t.index, names);
        t.b.ctx.tags = list.tags;
        t.b.ctx.tags_version = list.version;
        t.b.ctx.tag_count = list.tags.size();
        t.b.frame();
        wait_for_aside(t.b.state, st);
        t.b.frame();
    }
}
BENCHMARK(BM_SidebarFiftyThousandTagsAfterScan)->Unit(benchmark::kMillisecond);

// The sidebar's tag list made from the 50,000 names after a first scan: its first refresh, the
// slowest (the rest read numbers only).
void BM_TagListFirstRefreshFiftyThousand(benchmark::State& st) {
    TagScale t(false);
    std::vector<std::string> names;
    for (const TagCount& tag : t.tags) names.push_back(tag.name);
    std::sort(names.begin(), names.end());
    for (auto _ : st) {
        TagList list;
        benchmark::DoNotOptimize(refresh_tag_list(list, t.index, names));
        st.PauseTiming();
        list = TagList{};
        st.ResumeTiming();
    }
}
BENCHMARK(BM_TagListFirstRefreshFiftyThousand)->Unit(benchmark::kMillisecond);

// The 50,000 tags' cache rebuilt alone, its groups counted in the index, without drawing.
void BM_TagCacheRebuildFiftyThousand(benchmark::State& st) {
    TagScale t(false);
    TagCache cache;
    std::uint64_t generation = 0;
    for (auto _ : st) {
        rebuild_tag_cache(cache, t.tags, ++generation, &t.index);
        benchmark::DoNotOptimize(cache.groups.size());
    }
}
BENCHMARK(BM_TagCacheRebuildFiftyThousand)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_SidebarFiftyThousandTagsFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

// A million notes in 6 folders, tagged as the realistic vault tags them: "topicN" (N = i % 50)
// on every note, and one or two of 40 "area/..." tags (one group, about 1.5 million tags in it).
struct MillionNotes {
    static constexpr int kFolders = 6;
    static constexpr int kNotes = 1'000'000;
    Bench b{0, 0};
    VaultIndex index;
    std::vector<TagCount> tags;

    MillionNotes() {
        b.tree.clear();
        const std::filesystem::path root = "/vault";
        for (int f = 0; f < kFolders; ++f) {
            const std::string folder_name = "Folder " + std::to_string(f);
            b.tree.push_back({folder_name, root / folder_name, std::vector<VaultTreeNode>{}});
        }
        for (int n = 0; n < kNotes; ++n) {
            VaultTreeNode& folder = b.tree[static_cast<std::size_t>(n % kFolders)];
            const std::string name = "Note " + std::to_string(n);
            folder.children->push_back({name, folder.path / (name + ".md"), std::nullopt});
        }
        for (VaultTreeNode& folder : b.tree) index_folder_note(folder);
        std::vector<std::vector<NoteId>> topics(50), areas(40);
        for (int n = 0; n < kNotes; ++n) {
            const auto id = static_cast<NoteId>(n);
            topics[static_cast<std::size_t>(n % 50)].push_back(id);
            areas[static_cast<std::size_t>((n * 7) % 40)].push_back(id);
            if (n % 2 == 0) areas[static_cast<std::size_t>((n * 7 + 13) % 40)].push_back(id);
        }
        for (std::size_t t = 0; t < topics.size(); ++t) {
            TagNotes& entry = index.tags["topic" + std::to_string(t)];
            entry.name = "topic" + std::to_string(t);
            entry.notes.insert_many(topics[t]);
        }
        for (std::size_t a = 0; a < areas.size(); ++a) {
            TagNotes& entry = index.tags["area/a" + std::to_string(a)];
            entry.name = "area/a" + std::to_string(a);
            entry.notes.insert_many(areas[a]);
        }
        index.next_id = kNotes;
        index.generation = 1;
        tags = sorted_tags(index);
        b.ctx.index = &index;
        b.ctx.tags = tags;
        b.ctx.tags_version = 1;
        b.ctx.tag_count = tags.size();
    }
};

// The groups' counts asked of the index again, as after any change to it (a save, a rename).
void BM_TagGroupsRecountMillionNotes(benchmark::State& st) {
    MillionNotes m;
    TagCache cache;
    rebuild_tag_cache(cache, m.tags, 1, &m.index);
    for (auto _ : st) {
        recount_tag_groups(cache, ++m.index.generation, &m.index);
        benchmark::DoNotOptimize(cache.groups.front().count);
    }
}
BENCHMARK(BM_TagGroupsRecountMillionNotes)->Unit(benchmark::kMillisecond);

// A note renamed in its row at a million notes: its folder of 166,667 notes open, its name's
// field drawn, and every frame the tree and the index changed (as the rename and the rescan
// after it change them). The Tags section lies below, out of view.
void BM_SidebarRenameMillionNotes(benchmark::State& st) {
    MillionNotes m;
    const VaultTreeNode& folder = m.b.tree[2];
    m.b.state.open_folders.insert(folder.path.string());
    m.b.state.rename_target = folder.children->at(folder.children->size() / 3).path.string();
    m.b.state.rename_text = "Renamed";
    m.b.state.expanded_tag_groups.insert("area");
    std::rotate(m.b.tree.begin(), m.b.tree.begin() + 2, m.b.tree.end());  // the folder first
    m.b.frame();
    std::uint64_t changes = 0;
    for (auto _ : st) {
        m.b.ctx.tree_changes = ++changes;
        ++m.index.generation;
        m.b.frame();
    }
}
BENCHMARK(BM_SidebarRenameMillionNotes)->Unit(benchmark::kMillisecond);

}  // namespace ui_sidebar_bench
}  // namespace
