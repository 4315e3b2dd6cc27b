#pragma once
// What the links panel shows for the note in front: the notes that link to it, the notes that
// name it without a link, and its own links; kept in a cache that follows the note in front
// and is rebuilt only in the part that can have changed. "Link it" turns a mention into a link.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/vault_state/links_cache.h"

namespace tavrik {

struct App;

// The names a note goes by: its file stem and its index title (when it differs other than in
// ASCII case), names under two characters dropped, the longest first.
std::vector<std::string> note_names(const App& app, const std::filesystem::path& note);

// Brings the application's links cache up to date for the open note at that index.
void refresh_links_panel(App& app, std::size_t note_index);

// "Link it": replaces the mention of the note in front at that byte range of the mentioning
// note by a link to it, keeping the words shown. A mention that moved is never replaced.
void link_mention(App& app, std::size_t front, const std::filesystem::path& mentioning, ByteRange range,
                  double now);

// Draws the links panel of the open note at that index in the current region (backlinks,
// unlinked mentions with "Link it", outgoing links with "Create" for a missing note) and carries
// out what was clicked once the panel is drawn.
void show_links_panel(App& app, std::size_t note_index, double now);

}  // namespace tavrik
