#pragma once
// What the links panel shows for the note in front: the notes that link to it, the notes that
// name it without a link, and its own links; kept in a cache that follows the note in front
// and is rebuilt only in the part that can have changed. "Link it" turns a mention into a link.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/process/vault_state/links_cache.h"

#include <imgui_internal.h>

namespace tavrik {

struct App;

// The names a note goes by: its file stem and its index title (when it differs other than in
// ASCII case), names under two characters dropped, the longest first.
std::vector<std::string> note_names(const App& app, const std::filesystem::path& note);

// A note that links to the note in front, as the links panel lists it.
struct LinkRow {
    std::filesystem::path path;
    std::string title;
    std::optional<Color32> color;
    std::string folder;  // from the vault root, "/" separated; empty at the top
    std::vector<MentionLine> snippets;  // the first three of its links to the note, in text order
};

// The links panel's row for the linking note: its text is the open tab's when the note is open,
// else `text`; `targets` are the link targets, as written, that point at the note in front.
// Its links with those targets, earliest first and overlaps left out, give at most three
// snippets.
LinkRow link_row(const App& app, const std::filesystem::path& linking, std::string_view text,
                 const std::vector<std::string>& targets);

// Brings the application's links cache up to date for the open note at that index.
void refresh_links_panel(App& app, std::size_t note_index);

// "Link it": replaces the mention of the note in front at that byte range of the mentioning
// note by a link to it, keeping the words shown. A mention that moved is never replaced.
void link_mention(App& app, std::size_t front, const std::filesystem::path& mentioning, ByteRange range,
                  double now);

// Draws the links panel of the open note at that index in the current region (backlinks,
// unlinked mentions with "Link it", outgoing links with "Create" for a missing note) and carries
// out what was clicked once the panel is drawn.
void show_links_panel(App& app, const ImRect& region, std::size_t note_index, double now);

}  // namespace tavrik
