#pragma once
// The choices the window offers once the open vault's folder is gone (app/process/vault/
// vault_folder.h notices it): have the folder found (a renamed or moved folder keeps its state
// folder, known by its file number), or save the open notes into a folder of the person's
// choosing. Either way that folder opens as the vault with the notes in their tabs.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavrik {

struct App;

// Among the folders beside where the vault was, the one whose state folder (or itself) is the
// vault's (as this run saw it, else as the texts kept for it say): the folder after a rename.
std::optional<std::filesystem::path> find_moved_vault(const App& app);

// "Find the folder": the renamed folder when one is found beside the old place, else the
// folder the person picks, which must be the vault (its state folder says so).
void locate_gone_vault(App& app, double now);

// "Save them elsewhere": every open note of the vault, and every text kept for it under the
// configuration home (open in a tab or not), written into the folder the person picks, at its
// place in the vault ("{stem} 2.md" and on beside a different note of that name), and that
// folder opened as the vault.
void save_open_notes_elsewhere(App& app, double now);

// "Save them elsewhere" for the notes whose save failed (their file or folder unwritable, a
// full disk): each written into the folder the person picks, at its place in the vault (a note
// outside it under its name), beside what is there as above, and its tab follows it there.
void save_unwritten_notes_elsewhere(App& app, double now);

// The quit dialog's "Find the folder" and "Save them elsewhere" (shown while the folder is
// gone), and its "Save them elsewhere" for notes that couldn't be written: carried out here,
// the dialog taken away first. False for any other answer or dialog.
bool answer_quit_with_gone_folder(App& app, std::size_t answer, double now);

// The gone folder back at its own place (moved back, or a drive mounted again): the vault opens
// there again with the open notes in their tabs. Looked at every half second; true when it came back.
bool take_back_returned_vault(App& app, double now);

// Opens `folder` as the vault with the open notes of the gone one, and the texts kept for it,
// in their tabs, each holding the text it held (a note the folder lacks is written there
// first).
void reopen_with_open_notes(App& app, const std::filesystem::path& folder, double now);

}  // namespace tavrik
