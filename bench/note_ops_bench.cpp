// Note operations: renaming a note linked from 1,000 of 10,000 notes (links rewritten in
// every linking note), the UI thread's share of one autosave of a 1 MB note, and the web-page
// export of a note showing 20 MiB of pictures.

#include <benchmark/benchmark.h>

#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/save_document.h"
#include "app/notes/documents/note_writes.h"
#include "app/notes/documents/rename_entry.h"
#include "app/process/file_dialogs.h"
#include "app/notes/note_ops/web_export.h"
#include "app/process/record/app.h"
#include "core/vault/link_lookup.h"
#include "core/vault/state_writer.h"
#include "core/vault/vault_scan.h"
#include "core/vault/vault_tree.h"
#include "fs/mem_fs.h"
#include "fs/state_writes.h"
#include "shared/private_temp_dir.h"

#include <random>

namespace tavrik {
namespace {
namespace note_ops_bench {

const std::filesystem::path kRoot = "/in-memory";

void relink(App& app) {
    app.tree = read_vault_tree(*app.fs);
    app.links = build_link_lookup(kRoot, app.tree.nodes);
}

void rename_linked_note(benchmark::State& state) {
    App app;
    app.vault_path = kRoot;
    app.fs = std::shared_ptr<MemFs>(MemFs::empty());
    for (int n = 0; n < 10000; ++n) {
        std::string text = "# Note " + std::to_string(n) + "\n\nSome words about the garden and the plan.\n";
        if (n % 10 == 0) text += "See [[Target]] and [the target](Target.md#top).\n";
        else text += "See [[Note " + std::to_string(n + 1) + "]].\n";
        (void)app.fs->write("notes/Note " + std::to_string(n) + ".md", text);
    }
    (void)app.fs->write("Target.md", "# Target\n");
    relink(app);
    scan_vault(app.index, *app.fs, app.tree.nodes);
    bool forth = true;
    std::uint64_t links = 0;
    for (auto _ : state) {
        const auto from = kRoot / (forth ? "Target.md" : "Goal.md");
        const auto to = kRoot / (forth ? "Goal.md" : "Target.md");
        auto renamed = rename_entry(app, from, to, 0);
        if (!renamed) state.SkipWithError(renamed.error().c_str());
        else links = renamed->links;
        state.PauseTiming();
        relink(app);
        forth = !forth;
        state.ResumeTiming();
    }
    state.counters["links"] = static_cast<double>(links);
}
BENCHMARK(rename_linked_note)->Unit(benchmark::kMillisecond);

void autosave_1mb_note(benchmark::State& state) {
    App app;
    app.vault_path = kRoot;
    app.fs = std::shared_ptr<MemFs>(MemFs::empty());
    app.writers = PathWriters::make();
    std::string text = "# Big\n\n";
    while (text.size() < (1u << 20)) text += "A line of words in a long note, with a [[link]] and a #tag.\n";
    (void)app.fs->write("Big.md", text);
    open_document(app, kRoot / "Big.md", true, {}, 0);
    // The state files (the kept undo) go to their writer thread, as in the program.
    install_state_writer();
    for (auto _ : state) {
        app.notes[0].editor.doc.insert_text("x");
        (void)save_document(app, 0, false, 0);
        state.PauseTiming();
        app.writers->wait_idle();
        wait_for_state_file_writes();
        take_write_results(app, 0);
        state.ResumeTiming();
    }
    install_state_writer_hooks({});
}
BENCHMARK(autosave_1mb_note)->Unit(benchmark::kMillisecond);

void export_page_with_20mib_of_pictures(benchmark::State& state) {
    App app;
    app.vault_path = kRoot;
    app.fs = std::shared_ptr<MemFs>(MemFs::empty());
    std::mt19937 random(7);
    std::string note = "# Pictures\n\n";
    for (int n = 0; n < 10; ++n) {
        std::string bytes(2u << 20, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        const std::string name = "pictures/p" + std::to_string(n) + ".png";
        (void)app.fs->write(name, bytes);
        note += "![[" + name + "]]\n\nA line between pictures.\n\n";
    }
    (void)app.fs->write("Pictures.md", note);
    relink(app);
    auto folder = private_temp_dir("tavrik-bench");
    if (!folder) {
        state.SkipWithError(folder.error().c_str());
        return;
    }
    auto dialogs = std::make_shared<ScriptedDialogs>();
    app.dialogs = dialogs;
    std::size_t written = 0;
    for (auto _ : state) {
        dialogs->answer({*folder / "Pictures.html"});
        export_web_page(app, kRoot / "Pictures.md", false, 0);
        state.PauseTiming();
        written = std::filesystem::file_size(*folder / "Pictures.html");
        state.ResumeTiming();
    }
    state.counters["page_MiB"] = static_cast<double>(written) / (1 << 20);
    std::filesystem::remove_all(*folder);
}
BENCHMARK(export_page_with_20mib_of_pictures)->Unit(benchmark::kMillisecond);

}  // namespace note_ops_bench
}  // namespace
}  // namespace tavrik

