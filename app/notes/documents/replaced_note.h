#pragma once
// A note whose file another program replaced, under typing not yet saved, with something no
// save may read or write over (a file larger than a note can be, bytes that aren't text, a
// folder, a link, a pipe or a device): that thing stays where it is, untouched and unread, and
// the tab's text is saved beside it under a free name, the tab following it there. A text
// file is left to the save, which keeps it as a version or in Recently deleted. Where nothing can be written
// the save fails, and the person is offered "Save as…" once.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "app/notes/documents/save_document.h"

namespace tavrik {

struct App;
struct OpenNote;

// What stands at a path, from its metadata, never its bytes. In an on-disk vault a link is
// itself (a vault write never goes through one); outside, the place it leads to.
enum class PathHolds : std::uint8_t { nothing, file, folder, link, special };
struct AtPath {
    PathHolds holds = PathHolds::nothing;
    std::uint64_t size = 0;
};
AtPath what_is_at(const App& app, const std::filesystem::path& path);

// "{stem} (this computer's copy).md", then "… copy 2)" and on: where the tab's text goes.
std::filesystem::path own_copy_path(const std::filesystem::path& note, int n);
// Writes the bytes whole under the first free name beside the note that name_of(1), name_of(2),
// … gives; a file already there is never written over. The name written.
FsResult<std::filesystem::path> write_under_free_name(const std::filesystem::path& note, std::string_view bytes,
                                                      const std::function<std::filesystem::path(int)>& name_of);

// Run by a save before it writes: none when the note's place holds its own file, or a text
// the save keeps as a version; else the save's outcome, the tab's text saved beside or not.
std::optional<SaveResult> save_beside_replacement(App& app, OpenNote& note, double now);

// The tab now stands for the file `bytes` were just written to, saved.
void follow_tab_to(App& app, OpenNote& note, const std::filesystem::path& to, std::string_view bytes, double now);

// "Save as…": the tab's text written where the person picks, the tab following it there.
void save_note_as(App& app, const std::filesystem::path& note, double now);

}  // namespace tavrik
