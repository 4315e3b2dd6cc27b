// The script API's vault calls from a script as a plugin makes them: every Note method on a
// 1 MB note (target 30 ms for all eleven), and drawings::write of 20,000 elements turned into
// JSON text. Each run compiles the script, answers its asks from the test app's table and
// runs its main; "read alone" is the cost of getting the note, to subtract.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/script_test_app.h"
#include "script/api/test_app_run.h"
#include "shared/private_temp_dir.h"

namespace {
namespace script_api_vault_bench {

using namespace tavrik;
using namespace tavrik::script;
namespace fs = std::filesystem;

// About 1 MB of Markdown: front matter, then sections each with a heading, prose with tags and
// links of both kinds, and tasks.
std::string megabyte_note() {
    std::string text = "---\ntitle: Big note\nstatus: draft\ntags: [bench, notes/large]\n---\n";
    int section = 0;
    while (text.size() < 1'000'000) {
        text += "## Section " + std::to_string(section) + "\n\n";
        text += "Some words about #topic/" + std::to_string(section % 50) + " and [[Note " +
                std::to_string(section) + "]], with [a site](https://example.com/" + std::to_string(section) +
                ") too. More words follow here to make the paragraph longer than a line.\n\n";
        text += "- [ ] task " + std::to_string(section) + "\n- [x] done " + std::to_string(section) + "\n\n";
        ++section;
    }
    return text;
}

struct Fixture {
    fs::path home;
    Fixture() { home = *private_temp_dir("api-vault-bench"); }
    ~Fixture() { fs::remove_all(home); }

    void run(benchmark::State& state, const std::string& text, const nlohmann::json& answers) {
        api::TestAppOptions options;
        options.data_folder = home / "data";
        options.grant.insert(Permission::NotesRead);
        options.grant.insert(Permission::NotesWrite);
        options.answers = answers;
        options.run.budget = 50'000'000;
        run_script_each_iteration(state, home, text, options);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

const nlohmann::json& note_answer() {
    static const nlohmann::json answers = {{"ReadNote", {{"data", megabyte_note()}}}};
    return answers;
}

void BM_ReadAlone(benchmark::State& state) {
    fixture().run(state,
                  "use tavrik::notes;\npub fn main() {\n    match notes::read(\"Big\") { Some(n) => n.path().len(), "
                  "None => 0 }\n}\n",
                  note_answer());
}
BENCHMARK(BM_ReadAlone)->Unit(benchmark::kMillisecond);

void BM_ElevenNoteMethodsOn1MB(benchmark::State& state) {
    fixture().run(state,
                  "use tavrik::notes;\npub fn main() {\n    match notes::read(\"Big\") {\n"
                  "        Some(n) => n.path().len() + n.text().len() + n.body().len() + n.properties().len() +\n"
                  "            match n.property(\"status\") { Some(_) => 1, None => 0 } + n.title().len() +\n"
                  "            n.tags().len() + n.headings().len() + n.links().len() + n.tasks().len() + n.words(),\n"
                  "        None => 0,\n    }\n}\n",
                  note_answer());
}
BENCHMARK(BM_ElevenNoteMethodsOn1MB)->Unit(benchmark::kMillisecond);

// One method at a time, to see where the time of the eleven goes.
void BM_OneNoteMethodOn1MB(benchmark::State& state) {
    static constexpr const char* kCalls[] = {
        "n.path().len()", "n.text().len()", "n.body().len()", "n.properties().len()",
        "match n.property(\"status\") { Some(_) => 1, None => 0 }", "n.title().len()", "n.tags().len()",
        "n.headings().len()", "n.links().len()", "n.tasks().len()", "n.words()",
    };
    const char* call = kCalls[state.range(0)];
    state.SetLabel(call);
    fixture().run(state,
                  std::string("use tavrik::notes;\npub fn main() {\n    match notes::read(\"Big\") { Some(n) => ") + call +
                      ", None => 0 }\n}\n",
                  note_answer());
}
BENCHMARK(BM_OneNoteMethodOn1MB)->DenseRange(0, 10)->Unit(benchmark::kMillisecond);

void BM_MakeDrawing20000Elements(benchmark::State& state) {
    fixture().run(state,
                  "pub fn main() {\n    let elements = [];\n    let i = 0;\n"
                  "    while i < 20000 { elements.push(#{ id: `e${i}`, \"type\": \"rectangle\", x: i, y: 0, width: 10, "
                  "height: 10 }); i += 1; }\n    elements.len()\n}\n",
                  nlohmann::json::object());
}
BENCHMARK(BM_MakeDrawing20000Elements)->Unit(benchmark::kMillisecond);

void BM_WriteDrawing20000Elements(benchmark::State& state) {
    fixture().run(state,
                  "use tavrik::drawings;\npub fn main() {\n    let elements = [];\n    let i = 0;\n"
                  "    while i < 20000 { elements.push(#{ id: `e${i}`, \"type\": \"rectangle\", x: i, y: 0, width: 10, "
                  "height: 10 }); i += 1; }\n    drawings::write(\"Sketch\", #{ elements: elements });\n"
                  "    elements.len()\n}\n",
                  {{"WriteDrawing", "done"}});
}
BENCHMARK(BM_WriteDrawing20000Elements)->Unit(benchmark::kMillisecond);

}  // namespace script_api_vault_bench
}  // namespace
