#include "app/launch/preview/sample_sync_view.h"

#include "app/plugins/views/view_requests.h"
#include "app/process/record/app.h"
#include "ui/views/view_parts/plugin_views.h"

namespace tavrik {
namespace {

Value part(std::string_view kind, ValueMap fields) {
    fields.emplace("kind", std::string(kind));
    return Value(std::move(fields));
}

}  // namespace

PlainData sample_sync_view() {
    ValueList rows;
    for (const auto& [name, when] : {std::pair{"Inbox.md", "just now"}, std::pair{"Projects/Roadmap.md", "2 min ago"},
                                     std::pair{"Journal/2026-12-27.md", "1 h ago"}})
        rows.push_back(part("row", {{"icon", "file"},
                                    {"text", name},
                                    {"hint", when},
                                    {"target", std::string("open:") + name},
                                    {"actions", ValueList{ValueMap{{"icon", "reveal"}, {"target", std::string("reveal:") + name},
                                                                   {"tip", "Show in the file tree"}}}}}));
    ValueList view{
        part("header", {{"icon", "clock"}, {"title", "Wenmo Sync"}, {"subtitle", "3 devices, all up to date"}}),
        part("stats", {{"items", ValueList{ValueList{"412", "notes"}, ValueList{"3", "devices"}, ValueList{"0", "conflicts"}}}}),
        part("switch", {{"label", "Sync on save"}, {"hint", "Send each note as soon as it is saved"}, {"on", true},
                        {"target", "sync_on_save"}}),
        part("segmented", {{"options", ValueList{"Hourly", "Daily", "Weekly"}}, {"selected", "Daily"}, {"target", "backup"}}),
        part("fold", {{"title", "Recently sent"}, {"key", "recent"}, {"hint", "3"}, {"items", std::move(rows)}}),
        part("caption", {{"text", "This week"}}),
        part("bars", {{"values", ValueList{12, 30, 7, 18, 25, 4, 9}},
                      {"labels", ValueList{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}},
                      {"unit", "notes"}}),
        part("range", {{"label", "Latency"}, {"low", 40}, {"high", 120}, {"min", 0}, {"max", 300}, {"mark", 75}, {"unit", "ms"}}),
        part("progress", {{"value", 0.72}}),
        part("code", {{"language", "toml"}, {"text", "[sync]\nserver = \"wenmo.example\"\ninterval = 300\n"}}),
        part("button", {{"label", "Sync now"}, {"icon", "clock"}, {"tone", "primary"}, {"target", "sync_now"}}),
    };
    return part("column", {{"items", std::move(view)}, {"enter", "rise"}, {"stagger", 0.04}});
}

PlainData sample_sync_card() {
    return ValueList{
        part("fact", {{"icon", "clock"}, {"name", "Last sync"}, {"value", "2 minutes ago"}}),
        part("fact", {{"icon", "file"}, {"name", "Waiting"}, {"value", "nothing"}}),
        part("progress", {{"value", 1.0}, {"color", "success"}}),
    };
}

void show_sample_sync_view(App& app) {
    handle_view_request(app, kSampleSyncPlugin,
                        script::req::BuiltView{view_ticket(std::nullopt), std::string(kSampleSyncView), std::nullopt,
                                              sample_sync_view()});
}

void draw_sample_sync_panel(App& app) {
    plugin_surface_ui(plugin_views(app), KitContext{app.theme, app.face}, kSampleSyncPlugin, kSampleSyncView, SurfacePlace{});
}

}  // namespace tavrik
