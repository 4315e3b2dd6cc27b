#pragma once
// File names made from a note's title, and moving a document's file without replacing anything.

#include <filesystem>
#include <string>
#include <string_view>

#include "fs/fs.h"

namespace tavrik {

struct App;

// The title as a file name: characters a file name or a wiki link cannot hold (" # * / : < > ?
// [ \ ] ^ | and control characters) dropped, surrounding white space and leading dots dropped,
// at most 200 bytes (never cutting a character). Empty when nothing is left.
std::string file_name_from_title(std::string_view title);

// Moves a file or folder by disk path (through the vault's Fs inside the open vault, on the
// disk outside it); fails with already_exists, changing nothing, when the target is taken.
FsResult<void> move_path(const App& app, const std::filesystem::path& from, const std::filesystem::path& to);

// Reads the vault's tree again in the background; the tree, the link lookup and the tags
// follow when it is taken in. A vault held in memory is read again at once.
void rescan_vault(App& app);
// A rescan followed by writing the workspace, for operations that moved open tabs.
void rescan_vault_and_workspace(App& app);

}  // namespace tavrik
