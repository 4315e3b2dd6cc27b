#include "app/panels/history_view.h"

#include <algorithm>

#include "app/process/record/app.h"
#include "core/history/line_diff.h"
#include "core/history/version_list.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

bool blank(std::string_view line) { return line.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos; }

std::vector<DiffLine> line_changes(std::string_view before, std::string_view after) {
    const std::vector<std::string_view> a = split_lines(before);
    const std::vector<std::string_view> b = split_lines(after);
    std::vector<DiffLine> out;
    std::size_t i = 0, j = 0;
    const auto strip = [](std::string_view line) {
        if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return std::string(line);
    };
    for (const DiffRun& run : diff_lines(a, b)) {
        for (std::size_t k = 0; k < run.count; ++k) {
            if (run.kind == DiffKind::Equal) {
                ++i;
                ++j;
            } else if (run.kind == DiffKind::Delete) {
                if (!blank(a[i])) out.push_back({DiffLineKind::Removed, strip(a[i])});
                ++i;
            } else {
                if (!blank(b[j])) out.push_back({DiffLineKind::Added, strip(b[j])});
                ++j;
            }
        }
    }
    return out;
}

}  // namespace

std::optional<HistoryViewState> load_note_versions(App& app, const HistoryStore& store,
                                                   const std::filesystem::path& note) {
    if (!app.vault_path) return std::nullopt;
    std::optional<std::string> inside = vault_path_of(*app.vault_path, note);
    if (!inside) return std::nullopt;
    auto& kept = history_views(app).version_views;
    if (app.vault_path->extension() == ".tremote") {
        if (!app.remote_host) app.remote_host = remote_host_not_in_build();
        Result<std::vector<RemoteVersion>> listed = app.remote_host->page_versions(*inside);
        if (listed && !listed->empty()) {
            HistoryViewState state;
            if (auto found = kept.find(note.string()); found != kept.end()) {
                state = std::move(found->second);
                kept.erase(found);
            }
            if (state.remote != *listed) {
                state = HistoryViewState{.remote = std::move(*listed)};
                state.view.versions = server_version_entries(state.remote);
            }
            return state;
        }
    }
    std::optional<HistoryViewState> state;
    if (auto found = kept.find(note.string()); found != kept.end()) {
        state = std::move(found->second);
        kept.erase(found);
    }
    // The files' lengths tell whether a listing could differ; the same lengths keep the list.
    const std::uint64_t bytes = history_list_bytes(store, *inside);
    if (state && state->remote.empty() && state->list_bytes == bytes) return state;
    std::vector<VersionEntry> versions = store.list_versions(*inside);
    if (state && state->remote.empty() && state->view.versions == versions) {
        state->list_bytes = bytes;
        return state;
    }
    state.emplace();
    state->view.versions = std::move(versions);
    state->list_bytes = bytes;
    return state;
}

void cache_history_state(App& app, std::string_view path, HistoryViewState state) {
    auto& kept = history_views(app).version_views;
    if (kept.size() >= kHistoryStatesKept) kept.clear();
    if (state.view.cache.size() > kVersionTextsKept) state.view.cache.clear();
    if (state.changes.size() > kVersionTextsKept) state.changes.clear();
    kept.insert_or_assign(std::string(path), std::move(state));
}

HistoryViews& history_views(App& app) {
    if (!app.history_views) app.history_views = std::make_shared<HistoryViews>();
    return *app.history_views;
}

std::vector<std::size_t> listed_versions(const HistoryViewState& state) {
    std::vector<std::size_t> out;
    const std::size_t n = state.view.versions.size();
    for (std::size_t k = 0; k < n && k < state.shown; ++k) out.push_back(n - 1 - k);
    return out;
}

void show_more_versions(HistoryViewState& state) { state.shown += kVersionsMoreStep; }

void compute_version_changes(HistoryViewState& state, const HistoryStore& store,
                             const std::vector<std::string>& automatic_keys) {
    // The server's versions have no objects in the history store.
    if (!state.remote.empty()) return;
    for (std::size_t i : listed_versions(state)) {
        if (state.changes.contains(i)) continue;
        std::vector<DiffLine>& changes = state.changes[i];
        if (i == 0) continue;
        std::optional<std::string> before = read_version_body(state.view, store, i - 1, automatic_keys);
        std::optional<std::string> after = read_version_body(state.view, store, i, automatic_keys);
        if (before && after) changes = line_changes(*before, *after);
    }
}

}  // namespace tavrik
