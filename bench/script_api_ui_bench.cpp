// The script API's view and drawing modules called from a script as a plugin calls them: a view
// of 2,000 parts built with the view constructors (target 5 ms, against the 5,000,000
// instruction budget), and icons::draw of 64 shapes holding 512 points (target 0.2 ms, read
// and checked as the icon reader does). Each run compiles and runs the script's main; "main
// alone" is that overhead, to subtract. The drawing reader is also timed on its own.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "bench/script_test_app.h"
#include "core/view_data/drawing.h"
#include "script/api/test_app_run.h"
#include "shared/private_temp_dir.h"

namespace {
namespace script_api_ui_bench {

using namespace tavrik;
using namespace tavrik::script;
namespace fs = std::filesystem;

struct Fixture {
    fs::path home;
    Fixture() {
        home = *private_temp_dir("api-ui-bench");
        fs::create_directories(home / "plugin");
        std::ofstream(home / "plugin" / "plugin.toml")
            << "id = \"bench.ui\"\nname = \"Bench\"\nversion = \"1.0.0\"\nauthor = \"Bench\"\nlicense = \"MIT\"\n"
               "description = \"Draws an icon.\"\nmain = \"main.rn\"\n\n[[icons]]\nname = \"badge\"\n";
        std::ofstream(home / "plugin" / "main.rn") << "pub fn main() {}\n";
    }
    ~Fixture() { fs::remove_all(home); }

    void run(benchmark::State& state, const std::string& text) {
        api::TestAppOptions options;
        options.data_folder = home / "data";
        options.plugin_folder = home / "plugin";
        options.run.budget = 5'000'000;
        run_script_each_iteration(state, home, text, options);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_MainAlone(benchmark::State& state) { fixture().run(state, "pub fn main() { 1 }\n"); }
BENCHMARK(BM_MainAlone)->Unit(benchmark::kMillisecond);

void BM_ViewOf2000Parts(benchmark::State& state) {
    fixture().run(state, "use tavrik::view;\npub fn main() {\n    let rows = [];\n    let i = 0;\n"
                         "    while i < 1999 { rows.push(view::row(\"file\", `row ${i}`)); i += 1; }\n"
                         "    view::column(rows).items.len()\n}\n");
}
BENCHMARK(BM_ViewOf2000Parts)->Unit(benchmark::kMillisecond);

void BM_DrawIcon64Shapes512Points(benchmark::State& state) {
    fixture().run(state, "use tavrik::{canvas, icons};\npub fn main() {\n    let points = [];\n"
                         "    for i in 0..8 { points.push([i, i]); }\n    let shapes = [];\n"
                         "    for i in 0..64 { shapes.push(canvas::path(points)); }\n"
                         "    icons::draw(\"badge\", shapes);\n    1\n}\n");
}
BENCHMARK(BM_DrawIcon64Shapes512Points)->Unit(benchmark::kMillisecond);

void BM_ParseDrawing64Shapes512Points(benchmark::State& state) {
    auto point = [](int x, int y) { return PlainData(ValueList{PlainData(x), PlainData(y)}); };
    ValueList points;
    for (int i = 0; i < 8; ++i) points.push_back(point(i, i));
    ValueMap motion;
    motion["kind"] = PlainData("spin");
    motion["origin"] = point(8, 8);
    motion["period"] = PlainData(2);
    ValueList shapes;
    for (int i = 0; i < 64; ++i) {
        ValueMap shape;
        shape["kind"] = PlainData("path");
        shape["points"] = PlainData(points);
        shape["motion"] = PlainData(motion);
        shapes.push_back(PlainData(std::move(shape)));
    }
    const PlainData drawing(std::move(shapes));
    for (auto _ : state) {
        Result<std::vector<view_data::Shape>> read = view_data::parse_drawing(drawing);
        if (!read) state.SkipWithError(read.error().c_str());
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_ParseDrawing64Shapes512Points)->Unit(benchmark::kMicrosecond);

}  // namespace script_api_ui_bench
}  // namespace
