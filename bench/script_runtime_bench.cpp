// Script values crossing to and from plain data: a tree 64 levels deep with a few entries on
// each level, both ways, and the same data written as JSON. Turns of the runtime on a real
// script thread: one render of a 2,000-part view (message in, ShowView out; target 5 ms) and
// one event to three handlers.

#include <benchmark/benchmark.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "core/value/plain_json.h"
#include "script/module.h"
#include "script/plain_data.h"
#include "script/runtime/host_loop.h"
#include "script/tests/test_api_module.h"
#include "script/vm.h"
#include "shared/private_temp_dir.h"

namespace {
namespace script_runtime_bench {

using namespace tavrik;
using tavrik::script::Context; using tavrik::script::data_to_value; using tavrik::script::value_to_data;
using tavrik::script::Limits; using tavrik::script::LimitScope; using tavrik::script::Vm; using tavrik::script::Unit;
using tavrik::script::kUnlimited; using tavrik::script::default_context;

// Objects at depths 0 to 62, each with a number, a text, a short list and the next level; the
// list items sit at depth 64, the deepest a conversion takes.
PlainData deep_tree() {
    PlainData level = ValueMap{};
    for (int depth = 62; depth >= 0; --depth) {
        ValueMap m;
        m.emplace("n", PlainData(std::int64_t{depth}));
        m.emplace("label", PlainData("level " + std::to_string(depth)));
        m.emplace("xs", PlainData(ValueList{1, 2.5, true}));
        m.emplace("next", std::move(level));
        level = PlainData(std::move(m));
    }
    return level;
}

struct Engine {
    std::shared_ptr<Context> ctx = default_context();
    LimitScope limits{Limits{kUnlimited, kUnlimited}};
    Vm vm;
    Engine() : vm(std::make_shared<Unit>(), ctx) {}
};

void BM_ValueToDataDeepTree(benchmark::State& state) {
    Engine e;
    Result<script::Value> v = data_to_value(e.vm, deep_tree());
    if (!v) {
        state.SkipWithError(v.error().c_str());
        return;
    }
    for (auto _ : state) {
        Result<PlainData> d = value_to_data(e.vm, *v);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_ValueToDataDeepTree);

void BM_DataToValueDeepTree(benchmark::State& state) {
    Engine e;
    PlainData tree = deep_tree();
    for (auto _ : state) {
        Result<script::Value> v = data_to_value(e.vm, tree);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_DataToValueDeepTree);

void BM_DataToJsonTextDeepTree(benchmark::State& state) {
    PlainData tree = deep_tree();
    for (auto _ : state) {
        std::string text = data_to_json_or_null(tree).dump();
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_DataToJsonTextDeepTree);

namespace runtime_turns {

using namespace tavrik::script;
using namespace std::chrono_literals;

constexpr const char* kScript = R"(
use tavrik::test;

pub fn load() {
    test::panel("big", |_note| {
        let parts = [];
        let i = 0;
        while i < 2000 {
            parts.push(#{ kind: "row", text: `row ${i}`, target: "open" });
            i += 1;
        }
        parts
    });
    test::on("note.saved", |_e| ());
    test::on("note.saved", |_e| ());
    test::on("note.*", |_e| test::record("heard"));
}
)";

struct Running {
    std::filesystem::path folder;
    ScriptHandle handle;

    Running() {
        folder = *private_temp_dir("script-bench");
        std::filesystem::create_directories(folder / "plugin");
        std::ofstream(folder / "plugin" / "main.rn") << kScript;
        script::ScriptStart start;
        start.manifest.id = "bench.plugin";
        start.manifest.main = "main.rn";
        start.folder = folder / "plugin";
        start.data_folder = folder / "data";
        start.services.modules.push_back(testing::test_api_module());
        handle = spawn_script_host(std::move(start), {});
        ScriptEvent load;
        load.kind = kLifecycleEventKind;
        handle.inbox.send(msg::Event{load});
    }
    ~Running() {
        handle = ScriptHandle();
        std::filesystem::remove_all(folder);
    }
    // Waits for the next request of kind T.
    template <typename T>
    bool wait_for() {
        for (;;) {
            Received<HostRequest> r = handle.requests.recv_for(10s);
            if (!r.has_value()) return false;
            if (std::holds_alternative<T>(*r.value)) return true;
        }
    }
};

void BM_RenderTurnOf2000Parts(benchmark::State& state) {
    Running script;
    for (auto _ : state) {
        send_render(script.handle, {}, "big", std::nullopt);
        if (!script.wait_for<req::ShowView>()) state.SkipWithError("no view came");
    }
}
BENCHMARK(BM_RenderTurnOf2000Parts)->Unit(benchmark::kMillisecond);

void BM_EventToThreeHandlers(benchmark::State& state) {
    Running script;
    ScriptEvent saved;
    saved.kind = 6;
    saved.path = "/vault/notes/a.md";
    for (auto _ : state) {
        script.handle.inbox.send(msg::Event{saved});
        if (!script.wait_for<req::LogLine>()) state.SkipWithError("no handler ran");
    }
}
BENCHMARK(BM_EventToThreeHandlers)->Unit(benchmark::kMicrosecond);

}  // namespace runtime_turns

}  // namespace script_runtime_bench
}  // namespace
