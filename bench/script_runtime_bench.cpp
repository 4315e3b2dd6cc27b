// Script values crossing to and from plain data: a tree 64 levels deep with a few entries on
// each level, both ways, and the same data written as JSON.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "core/value/plain_json.h"
#include "script/module.h"
#include "script/plain_data.h"
#include "script/vm.h"

namespace {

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

}  // namespace
