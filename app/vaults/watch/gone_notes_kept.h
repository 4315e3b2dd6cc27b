#pragma once
// Texts that live only in their tabs are kept under the configuration home, so that no end of
// the program loses them: the open notes of a vault whose folder is gone, and every note whose
// last save failed (its file or folder unwritable, a full disk, an earlier write still under
// way). Each one's text is written, within half a second of a change, into
// "unsaved/{vault name} {key}/{its vault path}" (a note outside the vault under its own
// folder's name); the folders owner-only, each file owner-only and written whole. Beside the
// texts, ".vault" names the folder they belong to and the numbers that identify it and its
// state folder, so a folder renamed before a start is still known. A kept text goes once its
// words are in its note (the tab saved there, the folder back or found, the notes saved
// elsewhere). Every start offers what is still kept, until then.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavrik {

struct App;

inline constexpr double kKeepTextsEvery = 0.5;  // seconds

// Where the texts are kept: "{config home}/unsaved".
std::filesystem::path kept_texts_root(const std::filesystem::path& config_home);
// The folder for the vault that was at `vault_folder`: its name and a key of its whole path.
std::filesystem::path kept_texts_folder(const std::filesystem::path& config_home,
                                        const std::filesystem::path& vault_folder);

enum class KeepWhich {
    unwritten,      // the notes of a gone vault and those whose last save failed
    every_unsaved,  // also every other unsaved note: a signal's quit, before it saves
};

// Writes each tab that needs keeping whose text changed since it was last kept (at most every
// kKeepTextsEvery unless `at_once`; a wake is asked for while some text waits), and takes
// away the kept texts of tabs saved since. With the vault back and none of its notes unsaved,
// the gone vault's kept folder is removed. Failures are logged once per note and tried again at
// the next change.
void keep_unsaved_texts(App& app, double now, bool at_once = false, KeepWhich which = KeepWhich::unwritten);

// A tab that needed keeping couldn't be kept (or wasn't yet): its words are only in the window.
bool texts_left_unkept(const App& app, KeepWhich which = KeepWhich::unwritten);

// What identifies the folder a kept folder belongs to (".vault" in it).
struct KeptFolderOf {
    std::filesystem::path folder;
    std::optional<std::pair<unsigned long long, unsigned long long>> folder_number;
    std::optional<std::pair<unsigned long long, unsigned long long>> state_folder_number;
};
std::optional<KeptFolderOf> kept_folder_of(const std::filesystem::path& kept);

struct KeptTexts {
    std::filesystem::path folder;
    std::string vault_name;
    std::vector<std::filesystem::path> notes;  // disk paths, in name order
    std::optional<KeptFolderOf> of;
};

// The kept folders with their notes. A kept text whose note now holds the same words is
// removed first, and folders left empty go.
std::vector<KeptTexts> kept_texts_to_offer(const std::filesystem::path& config_home);

// One notice per kept folder ("Open them", "Show in folder"), at every start while it keeps a
// text.
void offer_kept_texts(App& app);

// Opens the kept notes: into their notes' tabs when their folder is the open vault and the note
// is there (the tab takes the kept text and the autosave writes it; the kept text goes once it
// lands), else as files in tabs of their own. A path outside the kept root is refused.
void open_kept_texts(App& app, const std::vector<std::string>& notes, double now);

// The texts kept for the vault that was at `vault_folder` (its tabs first, then its files), as
// vault paths with their texts.
std::vector<std::pair<std::string, std::string>> kept_texts_of(const App& app, const std::filesystem::path& vault_folder);

}  // namespace tavrik
