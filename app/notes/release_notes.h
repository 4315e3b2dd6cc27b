#pragma once
// The notes of the running version, opened as a read-only page. The page is written into a
// folder of this user's own (made by mkdtemp, mode 0700, kept for the process), never under a
// predictable name in the shared temporary folder, so nobody can plant the folder or a link.

#include <string>
#include <string_view>

namespace tavrik {

struct App;

// The notes built into this version: a title line naming the program and version, then
// what changed.
extern const std::string_view kReleaseNotes;

// "# What's new in tavrik {version}", a blank line, the notes less their title line (or
// "Nothing was said about this release." when nothing is left) and a line feed.
std::string release_notes_page(std::string_view notes, std::string_view version);

// Writes the page to "Release notes.md" (a temporary file moved over it) and opens it read-only,
// replacing an earlier release-notes tab; "Couldn't show the release notes: {}" on failure.
void show_release_notes(App& app, double now);

}  // namespace tavrik
