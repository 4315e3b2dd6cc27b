// The settings file read and written, a Keybindings page frame filtering 200 commands, and an
// Open source page frame over 150 components.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ui/kit/harness/harness.h"
#include "ui/pages/settings/settings_file.h"
#include "ui/pages/settings_pages/keybindings_page.h"
#include "ui/pages/settings_pages/open_source_page.h"

namespace tavrik {
namespace {
namespace settings_bench {

Settings full_settings() {
    Settings s = default_settings();
    s.open_with = {{"pdf", "pdf.viewer"}, {"zip", "app"}, {"csv", "table.view"}};
    set_surface_translucency(s.surfaces, "page", 0.6f);
    set_surface_translucency(s.surfaces, "sidebar", 0.8f);
    s.settings_size = SettingsSize{900.5f, 640.0f};
    for (int i = 0; i < 30; ++i) s.bindings["command." + std::to_string(i)] = commands::parse_chord("Cmd+Shift+K");
    for (int i = 0; i < 10; ++i) s.kept_lines.push_back("future_key_" + std::to_string(i) + "\tsome value");
    return s;
}

void BM_ParseSettings(benchmark::State& state) {
    const std::string text = settings_text(full_settings());
    for (auto _ : state) benchmark::DoNotOptimize(parse_settings(text));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseSettings)->Unit(benchmark::kMicrosecond);

void BM_SettingsText(benchmark::State& state) {
    const Settings s = full_settings();
    for (auto _ : state) benchmark::DoNotOptimize(settings_text(s));
}
BENCHMARK(BM_SettingsText)->Unit(benchmark::kMicrosecond);

struct PageFixture {
    Harness h{HarnessOptions{.screen_size = {1000, 800}}};
    Settings settings = default_settings();
    std::vector<SettingsAction> actions;
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    commands::CommandRegistry registry = commands::builtin_registry();

    void frame(SettingsPage& page) {
        h.frame([&] {
            PageContext context{settings, actions, theme, face};
            context.commands = &registry;
            context.version = "0.2.2";
            page.ui(context);
        });
        actions.clear();
    }
};

void BM_KeybindingsFrame200Commands(benchmark::State& state) {
    PageFixture f;
    for (int i = static_cast<int>(f.registry.commands.size()); i < 200; ++i) {
        commands::register_command(f.registry, commands::make_command("plugin.bench." + std::to_string(i), "Bench",
                                                                      "Bench command number " + std::to_string(i)));
    }
    KeybindingsPage page;
    page.state().filter = "o";
    f.frame(page);
    for (auto _ : state) f.frame(page);
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_KeybindingsFrame200Commands)->Unit(benchmark::kMillisecond);

void BM_OpenSourceFrame150Components(benchmark::State& state) {
    static const char* kLicences[] = {"MIT", "Apache-2.0", "MIT/Apache-2.0", "BSD-3-Clause", "Zlib", "MPL-2.0",
                                      "ISC", "Unicode-DFS-2016", "BSL-1.0", "LGPL-2.1+"};
    std::vector<std::string> names;
    for (int i = 0; i < 150; ++i) names.push_back("component-" + std::to_string(i));
    std::vector<OpenSourceComponent> table;
    for (int i = 0; i < 150; ++i) {
        table.push_back(OpenSourceComponent{names[static_cast<std::size_t>(i)], "1.2.3", kLicences[i % 10], "", "", "",
                                            {}, i % 15 == 0 ? ComponentKind::Font : ComponentKind::Library});
    }
    PageFixture f;
    OpenSourcePage page(table);
    f.frame(page);
    for (auto _ : state) f.frame(page);
    state.SetItemsProcessed(state.iterations() * 150);
}
BENCHMARK(BM_OpenSourceFrame150Components)->Unit(benchmark::kMillisecond);

}  // namespace settings_bench
}  // namespace
}  // namespace tavrik
