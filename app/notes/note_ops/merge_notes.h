#pragma once
// Merging a note into another (its body appended, its links re-pointed, the note itself to
// Recently deleted with a notice that brings it back), and moving a selection to a new note
// linked in its place.

#include <filesystem>
#include <string>
#include <string_view>

namespace tavrik {

struct App;

// The "merge" picker over every other note, for the note in front.
void pick_merge_target(App& app, double now);

// A read-only target is refused first. The target is saved before anything else changes, and
// the source goes only when that worked.
void merge_notes(App& app, const std::filesystem::path& source, const std::filesystem::path& target, double now);

// The body a merge appends: the text after its front matter, line breaks at both ends removed.
std::string merge_body(std::string_view text);

// The name a moved selection gives its note: its first line without list, task, heading and
// tag marks, cleaned as a file name, at most 60 characters at a word's end; "Untitled" when
// nothing is left.
std::string extracted_note_name(std::string_view selection);

void move_selection_to_new_note(App& app, double now);

}  // namespace tavrik
