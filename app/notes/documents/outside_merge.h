#pragma once
// A note with typing not yet saved whose file another program changed: when the two changed
// different lines, the other program's lines are put into the tab beside the person's (outside
// the undo history, as a peer's edits are) and the tab then knows the file as that program left
// it, so the next save writes both. Changes that meet stay for the save, which keeps the other
// text as a version and tells of it.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/vault/note_entry.h"
#include "fs/replaced_file.h"

namespace tavrik {

struct App;
struct OpenNote;

enum class OutsideMerge : std::uint8_t {
    same,     // the file holds what the tab last read or wrote; the stamp is taken
    merged,   // the other program's lines are in the tab
    refused,  // they meet the typing, or can't be merged: left for the save
    unread,   // the file couldn't be read; the next look tries again
};

// How long an autosave holds off after a file was found emptied or begun anew (none of the
// tab's lines kept): another program is likely midway through writing it in place, and a save
// then would put a new file in its place and leave that program's write in the old one.
inline constexpr double kOutsideWriteAwaited = 2.0;  // seconds

// `stamp` is the file's stamp now, differing from the tab's; `now` is the frame's time.
OutsideMerge merge_outside_change(App& app, OpenNote& note, const FileStamp& stamp, double now);

// An autosave now would replace the file, as `stamp` finds it, while another program is
// likely still writing it.
bool outside_write_awaited(const OpenNote& note, const FileStamp& stamp, double now);

// The file at `path` that a save on disk (not a remote vault's) is about to replace, held open
// for watch_replaced_file; none when there is none.
std::shared_ptr<const ReplacedFile> open_replaced_file(const App& app, const std::filesystem::path& path);

// A save of the note just replaced `file`, whose text the tab knew as its last read or write
// (called before the tab takes the written text as that): the file is looked at until
// kOutsideWriteAwaited from now.
void watch_replaced_file(OpenNote& note, std::shared_ptr<const ReplacedFile> file, double now);

// Each file a note's save replaced that another program wrote into since (it had the file open to
// write in place when the save's new file took its name): that text is merged into the tab as
// merge_outside_change merges, and the next save writes both; one that can't be is kept as the
// save keeps another program's text, and told. True while any file is still looked at.
bool look_at_replaced_files(App& app, double now);

// Keeps another program's text, read into the tab, as its version at the pace of the person's
// own (a note without versions first keeps `shown`, the text the tab showed). One not kept is
// marked on the tab, and a save keeps it before writing over it.
void keep_outside_text(const App& app, OpenNote& note, const std::string& shown, const std::string& text);

}  // namespace tavrik
