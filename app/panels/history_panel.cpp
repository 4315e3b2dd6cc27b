#include "app/panels/history_panel.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "app/notes/documents/keep_version.h"
#include "app/process/record/app.h"
#include "app/process/timing_seam.h"
#include "fs/vault_path.h"
#include "ui/kit/widgets/placed_panels.h"

namespace tavrik {
namespace {

std::optional<std::uint64_t> shown_in_compare(const App& app, const HistoryViewState& state,
                                              const std::filesystem::path& note) {
    if (!app.version_compare || app.version_compare->note != note) return std::nullopt;
    if (!state.remote.empty()) {
        for (std::size_t i = 0; i < state.remote.size(); ++i)
            if (state.remote[i].n == app.version_compare->server_version) return i;
        return std::nullopt;
    }
    const std::vector<VersionEntry>& versions = state.view.versions;
    for (std::size_t i = 0; i < versions.size(); ++i) {
        if (versions[i].object == app.version_compare->object && versions[i].time == app.version_compare->time) return i;
    }
    return std::nullopt;
}

}  // namespace

std::vector<HistoryRow> history_rows(const HistoryViewState& state, std::string_view current_text) {
    std::vector<HistoryRow> rows;
    if (!state.remote.empty()) {
        // The server's versions, as the entries listed for them.
        const std::vector<VersionEntry>& versions = state.view.versions;
        const std::size_t n = versions.size();
        for (std::size_t position = n > state.shown ? n - state.shown : 0; position < n; ++position) {
            HistoryRow row;
            row.id = position;
            row.time = versions[position].time;
            if (!versions[position].device.empty()) row.author = versions[position].device;
            row.first = position == 0;
            rows.push_back(std::move(row));
        }
        return rows;
    }
    const std::vector<std::size_t> listed = listed_versions(state);
    for (auto it = listed.rbegin(); it != listed.rend(); ++it) {
        const std::size_t position = *it;
        HistoryRow row;
        row.id = position;
        row.time = state.view.versions[position].time;
        row.first = position == 0;
        row.outside = state.view.versions[position].outside;
        if (const auto found = state.changes.find(position); found != state.changes.end()) row.changes = found->second;
        if (const auto read = state.view.cache.find(position); read != state.view.cache.end()) {
            row.readable = read->second.has_value();
            row.same_as_now = position + 1 == state.view.versions.size() && read->second && *read->second == current_text;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void history_panel(App& app, const ImRect& region, std::size_t note_index, std::uint64_t now) {
    SpanGuard span("history_panel");
    if (note_index >= app.notes.size()) return;
    const std::filesystem::path note = app.notes[note_index].path;
    const KitContext kit{app.theme, app.face};
    if (!app.vault_path || !app.fs || !vault_path_of(*app.vault_path, note)) {
        // A file opened from outside the vault: its history is never kept, and the panel says so.
        std::vector<VersionsAction> none;
        scroll_panel(region, make_id("history-scroll"), 0.0f,
                     [&] { versions_panel(kit, 0, {}, VersionSource::OutsideVault, now, std::nullopt, none); });
        return;
    }
    const HistoryStore store = HistoryStore::open(app.fs, app.device_id);
    std::optional<HistoryViewState> state = load_note_versions(app, store, note);
    if (!state) return;
    compute_version_changes(*state, store, automatic_property_keys(app));
    const std::optional<std::uint64_t> selected = shown_in_compare(app, *state, note);

    const std::string current_text = compared_text(app, app.notes[note_index].editor.doc.rope().to_string());
    std::vector<VersionsAction> actions;
    const bool remote = !state->remote.empty();
    scroll_panel(region, make_id("history-scroll"), 0.0f, [&] {
        versions_panel(kit, state->view.versions.size(), history_rows(*state, current_text),
                       remote ? VersionSource::ServerFetched : VersionSource::LocalHistory, now, selected, actions);
    });

    for (const VersionsAction& action : actions) {
        if (std::holds_alternative<versions_action::ShowOlder>(action)) {
            show_more_versions(*state);
        } else if (const auto* pick = std::get_if<versions_action::Select>(&action)) {
            if (remote) {
                if (pick->id >= state->remote.size() || pick->id >= state->view.versions.size()) continue;
                VersionCompare request;
                request.note = note;
                request.time = state->view.versions[pick->id].time;
                request.server_version = state->remote[pick->id].n;
                request.mode = CompareMode::AgainstBefore;
                app.version_compare = std::move(request);
                continue;
            }
            if (pick->id >= state->view.versions.size()) continue;
            const VersionEntry& version = state->view.versions[pick->id];
            VersionCompare request;
            request.note = note;
            request.time = version.time;
            request.object = version.object;
            request.mode = CompareMode::AgainstBefore;
            app.version_compare = std::move(request);
        }
    }
    cache_history_state(app, note.string(), std::move(*state));
}

}  // namespace tavrik

