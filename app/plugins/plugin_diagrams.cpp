#include "app/plugins/plugin_diagrams.h"

#include "app/plugins/plugin_table.h"
#include "app/process/record/app.h"
#include "core/markdown/unicode_text.h"
#include "script/runtime/script_thread.h"

namespace tavrik {

PlainData script_draw_request(const DiagramRequest& request) {
    const EditorColors& c = request.colors;
    ValueMap colours{{"accent", svg_colour(c.accent)}, {"border", svg_colour(c.border)},
                     {"group", svg_colour(c.group)},   {"heading", svg_colour(c.heading)},
                     {"line", svg_colour(c.line)},     {"node", svg_colour(c.node)},
                     {"note", svg_colour(c.note)},     {"page", svg_colour(c.page)},
                     {"text", svg_colour(c.text)}};
    return PlainData(ValueMap{{"colors", PlainData(std::move(colours))},
                              {"dark", PlainData(c.dark)},
                              {"scale", PlainData(static_cast<double>(request.scale))}});
}

PluginDiagramRenderer::PluginDiagramRenderer(Sender<script::ScriptMessage> inbox, std::string_view plugin,
                                             std::string language,
                                             std::shared_ptr<const std::atomic<std::uint64_t>> generation)
    : inbox_(std::move(inbox)),
      name_(std::string(plugin) + "/" + language),
      language_(std::move(language)),
      generation_(std::move(generation)) {}

bool PluginDiagramRenderer::accepts(std::string_view language) const {
    return mdtext::equals_ignore_ascii_case(language, language_);
}

Result<std::string> PluginDiagramRenderer::render(std::string_view source, const DiagramRequest& request) const {
    auto [reply, answer] = make_oneshot<script::DrawReply>();
    if (!inbox_.send(script::msg::DrawBlock{std::move(reply), language_, std::string(source), script_draw_request(request)}))
        return make_error(script::kNotRunningText);
    Received<script::DrawReply> got = answer.recv_for(kPluginDrawWait);
    if (got.has_value()) return std::move(*got.value);
    if (got.disconnected()) return make_error(script::kNotRunningText);
    return make_error(script::kDrawTimeoutText);
}

std::uint64_t PluginDiagramRenderer::generation() const {
    return generation_ ? generation_->load(std::memory_order_relaxed) : 0;
}

void add_plugin_block_language(App& app, std::string_view plugin, const std::string& language) {
    PluginTable& table = plugin_table(app);
    auto running = table.running_scripts.find(plugin);
    if (running == table.running_scripts.end() || !app.diagrams) return;
    const std::string name = std::string(plugin) + "/" + language;
    auto& counter = table.block_generations[name];
    if (!counter) counter = std::make_shared<std::atomic<std::uint64_t>>(0);
    register_diagram_renderer(*app.diagrams, std::make_shared<PluginDiagramRenderer>(running->second.handle.inbox, plugin,
                                                                                      language, counter));
    retry_failed_diagrams(*app.diagrams);
}

void refresh_plugin_blocks(App& app, std::string_view plugin, std::string_view language) {
    PluginTable& table = plugin_table(app);
    const auto found = table.block_generations.find(std::string(plugin) + "/" + std::string(language));
    if (found == table.block_generations.end() || !app.diagrams) return;
    found->second->fetch_add(1, std::memory_order_relaxed);
    retry_failed_diagrams(*app.diagrams);
}

void forget_plugin_block_languages(App& app, std::string_view plugin) {
    PluginTable& table = plugin_table(app);
    const std::string prefix = std::string(plugin) + "/";
    for (auto it = table.block_generations.begin(); it != table.block_generations.end();) {
        if (!it->first.starts_with(prefix)) {
            ++it;
            continue;
        }
        if (app.diagrams) unregister_diagram_renderer(*app.diagrams, it->first);
        it = table.block_generations.erase(it);
    }
}

}  // namespace tavrik
