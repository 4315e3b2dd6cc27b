#include "app/plugins/views/view_requests.h"

#include <memory>
#include <utility>
#include <vector>

#include "app/process/record/app.h"
#include "editor/code/code_highlighter.h"
#include "editor/code/language_registry.h"
#include "shared/overloaded.h"
#include "ui/views/view_parts/plugin_views.h"

namespace tavrik {

PluginViews& plugin_views(App& app) {
    if (!app.view_store) app.view_store = std::make_shared<PluginViews>();
    return *app.view_store;
}

script::Ticket view_ticket(std::optional<std::uint64_t> stamp) { return {stamp ? 1u : 0u, stamp.value_or(0)}; }

std::optional<std::uint64_t> view_stamp(const script::Ticket& ticket) {
    if (ticket.first == 0) return std::nullopt;
    return ticket.second;
}

bool handle_view_request(App& app, std::string_view plugin, const script::HostRequest& request) {
    return std::visit(Overloaded{
                          [&](const script::req::BuiltView& answer) {
                              PluginViewKey key{std::string(plugin), answer.key, answer.item};
                              put_plugin_view(plugin_views(app), key, view_stamp(answer.ticket), parse_view(answer.parts));
                              return true;
                          },
                          [&](const script::req::RefreshView& refresh) {
                              refresh_plugin_view(plugin_views(app), plugin, refresh.key);
                              return true;
                          },
                          [&](const script::req::Suggestions& answer) {
                              set_view_suggestions(plugin_views(app), plugin, answer.key, answer.target, answer.text,
                                                   parse_list_items(answer.items));
                              return true;
                          },
                          [&](const script::req::Stopped&) {
                              // The plugin's other records are the host's to forget.
                              forget_plugin_views(plugin_views(app), plugin);
                              return false;
                          },
                          [](const auto&) { return false; },
                      },
                      request);
}

void pump_view_highlights(App& app) {
    if (!app.view_store || !app.highlighter) return;
    PluginViews& store = *app.view_store;
    CodeHighlighter& highlighter = *app.highlighter;
    if (highlighter.generation() != store.highlight_generation) {
        store.highlight_generation = highlighter.generation();
        store.highlights.clear();
        store.highlight_pending.clear();
        store.highlight_jobs.clear();
    }
    for (ViewHighlightRequest& request : store.highlight_requests) {
        // A language the highlighter doesn't know stays pending: that code stays plain.
        if (!resolve_language(highlighter.registry(), request.language)) continue;
        if (store.highlight_jobs.size() >= kMaxHighlightJobs) store.highlight_jobs.pop_front();
        store.highlight_jobs.push_back({request.key, std::move(request.language), std::move(request.text)});
    }
    store.highlight_requests.clear();
    take_finished_highlights(store, highlighter);
}

void take_finished_highlights(PluginViews& store, CodeHighlighter& highlighter) {
    // The highlighter keeps working on a text only while it is asked for every frame.
    std::vector<std::pair<std::uint64_t, HighlightSpans>> finished;
    for (auto it = store.highlight_jobs.begin(); it != store.highlight_jobs.end();) {
        const std::optional<Language> language = resolve_language(highlighter.registry(), it->language);
        HighlightSpans spans = language ? highlighter.request_highlight(it->key, *language, it->text) : nullptr;
        if (spans) {
            finished.emplace_back(it->key, std::move(spans));
            it = store.highlight_jobs.erase(it);
            continue;
        }
        const HighlightEntry* entry = highlighter.entry(it->key);
        if (!language || (entry && entry->state == HighlightState::None)) {
            it = store.highlight_jobs.erase(it);  // stays pending: drawn plain
            continue;
        }
        ++it;
    }
    for (auto& [key, spans] : finished) store_view_highlight(store, key, std::move(spans));
}

}  // namespace tavrik
