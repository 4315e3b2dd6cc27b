#pragma once
// The short texts about a vault: its label, where it lives, and how a remote vault's
// synchronisation stands.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tavrik {

enum class RemoteSyncState : std::uint8_t {
    Connecting = 0,
    UpToDate = 1,
    Sending = 2,  // with the number of changes being sent
    Offline = 3,
    SignedOut = 4,
    Unshared = 5,
    Deleted = 6,
    Fetching = 7,  // with the number of downloads that failed and wait to be tried again
    ServerLost = 8,  // the server came back without this vault's notes: syncing waits for the person
    NotSyncing = 9,  // a sync thread couldn't start or ran out of memory (why in `waiting`)
};

struct RemoteSync {
    RemoteSyncState state = RemoteSyncState::Connecting;
    std::uint64_t sending = 0;  // for Sending and Fetching
    std::string waiting;        // for Fetching: the download failing the longest, and why (a row of its own);
                                // for NotSyncing: why
};

// "Up to date", "Sending 3 changes", "Fetching 2 changes", "Offline  ·  1 page kept" (kept =
// changes not yet sent).
std::string sync_status_line(RemoteSync sync, std::uint64_t kept);
// A remote vault's local folder: a plain name with the extension "tremote".
bool is_remote_vault_path(const std::filesystem::path& vault);
// The name the sidebar and the vault list show for a vault folder.
std::string vault_label(const std::filesystem::path& vault);
// "~/Documents", "/srv/notes", or "host:port" for a remote vault; `home` is $HOME when set.
std::string vault_location_text(const std::filesystem::path& vault, const char* home);
std::string vault_location_text(const std::filesystem::path& vault);

}  // namespace tavrik
