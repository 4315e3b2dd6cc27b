// What a frame pays for 100 visible drawn blocks already in the diagram cache: one key (the
// source hashed) and one look-up each.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ui/views/diagrams/diagram_registry.h"

namespace {
namespace diagrams_bench {

class Still final : public tavrik::DiagramRenderer {
public:
    std::string name() const override { return "still"; }
    bool accepts(std::string_view language) const override { return language == "still"; }
    tavrik::Result<std::string> render(std::string_view, const tavrik::DiagramRequest&) const override {
        return std::string("<svg/>");
    }
};

void CachedRequestsFor100Blocks(benchmark::State& state) {
    auto registry = tavrik::new_diagram_registry(nullptr);
    registry->jobs_out.emplace();  // no thread: the entries are filled in below
    tavrik::register_diagram_renderer(*registry, std::make_shared<Still>());
    const tavrik::BlockColors colours;
    std::vector<std::string> sources;
    for (int i = 0; i < 100; ++i) {
        sources.push_back("graph TD\n  A" + std::to_string(i) + " --> B\n  B --> C\n  C --> D\n  D --> A\n");
        (void)tavrik::request_diagram(*registry, "still", sources.back(), colours, 0, 1.0f, 700.0f);
    }
    for (auto& [key, entry] : registry->cache) {
        entry.kind = tavrik::DiagramEntry::Kind::Ready;
        entry.width = entry.height = 100.0f;
    }
    for (auto _ : state) {
        for (const std::string& s : sources) {
            auto answer = tavrik::request_diagram(*registry, "still", s, colours, 0, 1.0f, 700.0f);
            benchmark::DoNotOptimize(answer);
        }
    }
}
BENCHMARK(CachedRequestsFor100Blocks)->Unit(benchmark::kMicrosecond);

}  // namespace diagrams_bench
}  // namespace
