#pragma once
// The vault-wide rewrite: renaming a tag in every note that carries it, or replacing a text
// or a pattern in every note. While the user types, the notes that would change are listed
// with their changed lines; the action edits open notes in their tabs (one undo step each)
// and rewrites the others on disk, keeping each one's old text as a version first.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/process/area_state/replace_all_state.h"


namespace tavrik {

struct App;
struct VaultIndex;
struct TextEdit;  // core/vault/index_queries.h

// Openers.
void ask_rename_tag(App& app, std::string_view tag);
void start_replace_in_notes(App& app);

NoteMatches note_matches(const VaultIndex& index, const std::optional<std::filesystem::path>& vault_folder,
                         const std::filesystem::path& path, std::string_view text,
                         const std::vector<TextEdit>& edits);

// The candidate notes of a replace as (path, text), in path order: the corpus notes that may
// hold the find text (every note for a pattern), with open tabs' texts in place of the files'.
std::vector<std::pair<std::filesystem::path, std::string>> replace_candidates(const App& app,
                                                                              std::string_view find,
                                                                              bool pattern);

// Recomputes the list and the error when the input changed since the last time.
void recompute_matches(const App& app, ReplaceAllDialog& dialog);

std::size_t note_count(const ReplaceAllDialog& dialog);
std::size_t match_count(const ReplaceAllDialog& dialog);
bool action_enabled(const ReplaceAllDialog& dialog);
std::string summary_line(const App& app, const ReplaceAllDialog& dialog);
std::string dialog_title(const ReplaceAllDialog& dialog);
std::string dialog_message(const ReplaceAllDialog& dialog);
std::string action_label(const ReplaceAllDialog& dialog);

// Carries the rewrite out and sets the status line.
void run_rewrite(App& app, const ReplaceAllDialog& dialog, double now);

}  // namespace tavrik
