#pragma once
// The open vault's folder renamed, moved or deleted while the window runs. The frame looks at
// the folder twice a second, and a save looks before it writes; once the folder is gone the
// window says so once, keeps every open note's text in its tab, and writes nothing into the
// vault any more: its file system refuses every write, so no save, version or state file
// makes the folder again. Finding the folder or saving the notes elsewhere is
// app/vaults/watch/vault_gone.h.

#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <string>

namespace tavrik {

struct App;
class Fs;

inline constexpr double kVaultFolderCheckEvery = 0.5;  // seconds

// A folder as the file system numbers it: the same folder after a rename or a move on the
// same disk.
struct FolderNumber {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    friend bool operator==(const FolderNumber&, const FolderNumber&) = default;
};

std::optional<FolderNumber> folder_number(const std::filesystem::path& folder);
// The same as the pair the vault's state keeps.
std::optional<std::pair<unsigned long long, unsigned long long>> folder_number_pair(const std::filesystem::path& folder);

// A file system over `inner` that reads as it does and refuses every change.
std::shared_ptr<Fs> refusing_writes(std::shared_ptr<Fs> inner, std::string reason);

// A look at the open vault's folder (a folder vault on disk only): at most every
// kVaultFolderCheckEvery seconds unless `at_once`. True when the folder is gone.
bool check_vault_folder(App& app, double now, bool at_once = false);

// A look at a remote vault's copy on this computer, as often as at a folder vault's folder.
// When another program deleted it, the vault is opened again, which fetches it from the
// server (once; a copy that can't be made again stays told). True when it was opened again.
bool check_remote_copy(App& app, double now);

// The notice that the folder is gone, with its "Find the folder" and "Save them elsewhere"
// (again, in place of the one shown, after a choice that didn't settle it).
void post_gone_folder_notice(App& app);

// Whether the open vault's folder is gone.
bool vault_folder_gone(const App& app);

// The folder's name as the notices say it.
std::string vault_folder_name(const std::filesystem::path& folder);

}  // namespace tavrik
