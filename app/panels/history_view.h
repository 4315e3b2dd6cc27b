#pragma once
// A note's kept versions as the history panel lists them: the newest `shown` of them, what each
// one added and removed against the version before it (blank lines left out, automatic
// properties taken out first). The states of the notes shown last are kept between frames: a
// state is taken out for a frame and handed back after drawing.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/notes/dialogs/dialog_bodies.h"
#include "core/history/history_object.h"
#include "core/history/history_store.h"
#include "app/process/vault_state/remote_host.h"

namespace tavrik {

struct App;

inline constexpr std::size_t kVersionsFirstShown = 20;
inline constexpr std::size_t kVersionsMoreStep = 30;
inline constexpr std::size_t kHistoryStatesKept = 8;
inline constexpr std::size_t kVersionTextsKept = 400;

struct HistoryViewState {
    VersionsView view;  // the versions, oldest first, with their read texts
    // For a page of a remote vault with versions on the server: those, oldest first.
    std::vector<RemoteVersion> remote;
    std::size_t shown = kVersionsFirstShown;
    // By position: the lines added and removed against the version before, blank ones left out.
    std::map<std::size_t, std::vector<DiffLine>> changes;
    // The history files' total length when `view.versions` was listed; none before a listing.
    std::optional<std::uint64_t> list_bytes;
};

// The states of the notes shown last, by note path, kept by the application record.
struct HistoryViews {
    std::unordered_map<std::string, HistoryViewState> version_views;
};
// The application's, made on first use.
HistoryViews& history_views(App& app);

// The state of the note's versions, taken out of the kept ones: the kept state while the
// note's list of versions is unchanged, else a fresh one. A remote vault's page lists the
// server's versions when it has any. None when no vault is open or the note lies outside it.
std::optional<HistoryViewState> load_note_versions(App& app, const HistoryStore& store,
                                                   const std::filesystem::path& note);
// Hands a state back after drawing. Holding 8 states already, the kept ones are all dropped
// first; a state with more than 400 read texts (or changes) comes back without them.
void cache_history_state(App& app, std::string_view path, HistoryViewState state);
// Fills in the changes of the `shown` newest versions that have none yet.
void compute_version_changes(HistoryViewState& state, const HistoryStore& store,
                             const std::vector<std::string>& automatic_keys);
// The positions of the listed versions, newest first.
std::vector<std::size_t> listed_versions(const HistoryViewState& state);
void show_more_versions(HistoryViewState& state);

}  // namespace tavrik
