#pragma once
// The parts of the application record that belong to the open vault beyond its index, tree
// and file system: its hidden list, manual order, state database and favourites, the
// sidebar's expanded folders, the index-file bookkeeping and the messages posted for the user.
// Replaced together when a vault opens.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/vault/favourites.h"
#include "core/vault/hidden_paths.h"
#include "core/vault/manual_order.h"
#include "app/process/vault_state/links_cache.h"
#include "app/process/vault_state/outline_cache.h"
#include "app/process/vault_state/removed_property.h"
#include "app/process/vault_state/vault_results.h"
#include "fs/state_db.h"
#include "fs/vault_file.h"
#include "shared/channel.h"
#include "ui/shell/notices/notice.h"
#include "ui/pages/inspector.h"
#include "ui/views/property_types/property_spec.h"
#include "app/process/tabs/tab_groups.h"

namespace tavrik {

struct IndexBodyKeys;
struct PreparedIndexEntries;

// A plugin-view tab whose view was not available when the workspace was restored; every save
// writes it back at its place.
struct PendingViewTab {
    std::string view;
    std::string state;
    std::size_t group = 0;     // index in the saved group list
    std::size_t position = 0;  // its place in that group
    bool active = false;

    friend bool operator==(const PendingViewTab&, const PendingViewTab&) = default;
};

// The properties panel's parse of the note in front, and the specs handed to the inspector.
struct PropertiesPanelCache {
    std::optional<FrontMatter> front;
    TabId tab = 0;
    std::uint64_t edit_version = 0;
    std::vector<PropertySpec> suggested;  // the settings' list the specs were made from
    std::vector<PropertySpec> specs;
    bool specs_built = false;
    InspectorState inspector;
};

struct VaultState {
    // The open remote vault's revision when the frame last looked: a new one rescans.
    std::uint64_t remote_revision = 0;
    // Names the open encrypted vault in the secret store; none for other vaults.
    std::optional<std::string> keep_id;
    HiddenPaths hidden_paths;
    DiskPathSet hidden_set;
    ManualOrder note_order;
    StateDb state_db;
    Favourites favourite_paths;
    std::vector<PendingViewTab> pending_view_tabs;
    // Index bodies kept outside the index file that were written already; the writer thread
    // that encodes the file keeps them, so they are shared with it.
    std::shared_ptr<IndexBodyKeys> index_body_keys;
    // The entries of the index a scan worker built, encoded there; for the save that follows
    // taking that index in.
    std::shared_ptr<PreparedIndexEntries> prepared_index_entries;
    // The index's generation when it was last read from or handed to the index file: the file
    // holds it as it is while the generation is this one and the index is not dirty.
    std::uint64_t index_file_generation = 0;
    // The picture store's known-sizes counter when the index file last took them.
    std::uint64_t picture_sizes_saved = 0;
    // The paths last reported as having names a vault can't use.
    std::vector<std::filesystem::path> unusable_names;
    std::vector<std::filesystem::path> unreadable_files;  // the last set a notice named
    std::vector<std::filesystem::path> dot_notes;         // the last hidden dot-named notes told
    std::uint64_t rescan_count = 0;
    std::optional<std::chrono::steady_clock::time_point> last_rescan;
    LinksPanelCache links_panel;
    OutlineCache outline;
    // Properties removed from notes, for the notices that offer them back.
    std::vector<RemovedProperty> removed_properties;
    PropertiesPanelCache properties_panel;
    std::uint64_t next_removal_id = 1;
    // Set while a workspace is being restored: the tabs it opens write no workspace.
    bool restoring = false;
    // The newest unlock or create worker's result, and the passphrase worker's.
    std::optional<Receiver<VaultOpenResult>> vault_open_rx;
    std::optional<Receiver<PassphraseChangeResult>> passphrase_rx;
    // The notice that stays up while the passphrase changes.
    std::optional<std::uint64_t> passphrase_notice;
    // Key-derivation cost for new vaults; none: calibrated on the worker.
    std::optional<KdfParams> kdf_for_new_vaults;
    // The encrypted vault was not sealed at the last try; the next save tries again.
    bool seal_owed = false;
    // Something else wrote the encrypted vault's file since it opened here (told once), and
    // when that was last looked at.
    bool moved_on_noted = false;
    std::optional<double> last_seal_check;
    // State files the writer couldn't write, by path, with the failure last told; while any
    // is there the writer's kept writes are queued again at `state_retry_at`.
    std::map<std::filesystem::path, std::string> failed_state_writes;
    double state_retry_at = 0.0;
    // The vault's folder and its state folder as the file system numbered them (device, file
    // number) when last seen, and when the folder was last looked at.
    std::optional<std::pair<unsigned long long, unsigned long long>> vault_folder_number;
    std::optional<std::pair<unsigned long long, unsigned long long>> state_folder_number;
    double last_folder_check = -1.0;
    // The vault's folder, once it was found gone (told once); its notes stay in their tabs.
    std::optional<std::filesystem::path> gone_folder;
    std::optional<std::uint64_t> gone_notice;  // the notice that says so, while it offers its choices
    // The texts kept under the configuration home (app/vaults/watch/gone_notes_kept.h): the gone
    // vault's kept folder, each tab's edit version as kept and its kept file, the tabs whose
    // keeping failed (told once), when they were last kept, and whether the gone vault's texts
    // went into an open vault's tabs since.
    std::optional<std::filesystem::path> kept_folder;
    std::map<std::uint64_t, std::uint64_t> kept_versions;
    std::map<std::uint64_t, std::filesystem::path> kept_paths;
    std::set<std::uint64_t> keep_failed;
    double last_keep = -1.0;
    bool kept_taken_back = false;
    // A remote vault whose copy on this computer was found gone and opened again to fetch it;
    // kept across that opening, so a copy that can't be made again is fetched only once.
    std::optional<std::filesystem::path> refetched_copy;
};

}  // namespace tavrik
