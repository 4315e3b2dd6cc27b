#pragma once
// A note's kept versions as the history panel lists them: the newest `shown` of them, what each
// one added and removed against the version before it (blank lines left out, automatic
// properties taken out first), cached per note.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs/dialog_bodies.h"
#include "core/history/history_store.h"

namespace tavrik {

struct App;

inline constexpr std::size_t kVersionsFirstShown = 20;
inline constexpr std::size_t kVersionsMoreStep = 30;
inline constexpr std::size_t kHistoryStatesKept = 8;
inline constexpr std::size_t kVersionChangesKept = 400;

struct ChangedLine {
    std::string text;
    bool added = false;
    friend bool operator==(const ChangedLine&, const ChangedLine&) = default;
};

struct HistoryViewState {
    VersionsView view;  // the versions, oldest first, with their read texts
    std::size_t shown = kVersionsFirstShown;
    std::map<std::size_t, std::vector<ChangedLine>> changes;
};

using HistoryCache = std::map<std::filesystem::path, HistoryViewState>;

// The history panel's states, kept by the application record.
struct HistoryViews {
    HistoryCache notes;
};
// The application's, made on first use.
HistoryViews& history_views(App& app);

// The state of the note's versions: the cached one while its list is unchanged, else a fresh
// one. None when no vault is open or the note lies outside it.
HistoryViewState* load_note_versions(App& app, HistoryCache& cache, const HistoryStore& store,
                                     const std::filesystem::path& note);
// Fills in the changes of the `shown` newest versions that have none yet.
void compute_version_changes(HistoryViewState& state, const HistoryStore& store,
                             const std::vector<std::string>& automatic_keys);
// The positions of the listed versions, newest first.
std::vector<std::size_t> listed_versions(const HistoryViewState& state);
void show_more_versions(HistoryViewState& state);

}  // namespace tavrik
