#pragma once
// While the open vault's folder is gone, the open notes' texts live only in their tabs: each
// one's text is also written, within half a second of a change, into a folder of the
// configuration home ("unsaved/{vault name} {key}/{its vault path}"; the folders owner-only,
// each file owner-only and written whole), so that no end of the program loses it. Once the
// notes are saved in a vault again (the folder came back, was found, or they were saved
// elsewhere) the kept folder goes. The next start offers what is still kept: once per folder,
// a notice that opens the kept notes in tabs or shows their folder.

#include <filesystem>
#include <string>
#include <vector>

namespace tavrik {

struct App;

inline constexpr double kKeepGoneTextsEvery = 0.5;  // seconds

// Where the texts of a gone vault are kept: "{config home}/unsaved".
std::filesystem::path kept_texts_root(const std::filesystem::path& config_home);
// The folder for the vault that was at `vault_folder`: its name and a key of its whole path.
std::filesystem::path kept_texts_folder(const std::filesystem::path& config_home,
                                        const std::filesystem::path& vault_folder);

// Writes each open note of the gone vault whose text changed since it was last kept (at most
// every kKeepGoneTextsEvery unless `at_once`; a wake is asked for while some text waits). With
// the vault back and none of its notes unsaved, the kept folder is removed. Failures are logged
// once per note and tried again at the next change.
void keep_gone_vault_texts(App& app, double now, bool at_once = false);

struct KeptTexts {
    std::filesystem::path folder;
    std::string vault_name;
    std::vector<std::filesystem::path> notes;  // disk paths, in name order
};

// The kept folders not offered yet, each with its notes; empty folders are left out.
std::vector<KeptTexts> unoffered_kept_texts(const std::filesystem::path& config_home);

// One notice per kept folder not offered yet ("Open them", "Show in folder"); each folder is
// marked offered.
void offer_kept_texts(App& app);

// Opens the kept notes in tabs (files outside the vault); a path outside the kept root is
// refused.
void open_kept_texts(App& app, const std::vector<std::string>& notes, double now);

}  // namespace tavrik
