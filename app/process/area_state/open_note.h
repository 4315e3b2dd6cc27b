#pragma once
// One open note tab: a Markdown note, or another text file shown in the note editor.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/process/tabs/tab_groups.h"
#include "core/vault/note_entry.h"
#include "editor/model/note_editor.h"
#include "fs/replaced_file.h"
#include "shared/blake3.h"
#include "ui/kit/paint/color32.h"

namespace tavrik {

// A file a save of a note replaced, looked at for a while after: another program writing it in
// place at the time writes into it (app/notes/documents/outside_merge.h).
struct ReplacedWatch {
    std::shared_ptr<const ReplacedFile> file;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> seen;  // its time and length last looked at
    std::shared_ptr<const std::string> base;  // what it held as the save saw it, when known
    double until = 0.0;
};

struct OpenNote {
    NoteEditor editor;
    std::optional<FileStamp> file_stamp;  // as last read or written
    // Of the text as last read or written: with the stamp, it tells the file at another place.
    std::optional<Blake3Digest> file_digest;
    // The text as last read or written, when `file_digest` is of it: what another program's
    // change is merged against while the tab holds typing not yet saved.
    std::shared_ptr<const std::string> disk_text;
    // The stamp of a change another program made that touched lines typed here: it waits for
    // the save, which keeps it as a version. Not merged again until the file changes again.
    std::optional<FileStamp> merge_refused;
    // Until then an autosave leaves the file alone: the refused change emptied it or began it
    // anew, as another program midway through writing it in place does.
    std::optional<double> outside_write_awaited_until;
    // The files its latest saves replaced, each for a while.
    std::vector<ReplacedWatch> replaced_files;
    // A text another program wrote was read into the tab and no version holds it: a save
    // keeps it before writing over it.
    bool outside_unkept = false;
    // The notice telling of the latest clash with another program's text; a newer one takes its place.
    std::optional<std::uint64_t> outside_notice;
    std::filesystem::path path;           // absolute disk path
    // The file began with a UTF-8 byte order mark: set aside from the text, written back first.
    bool byte_order_mark = false;
    std::string title;                    // file stem of a note; whole file name of another file
    std::optional<std::string> title_property;
    std::optional<std::string> owner_plugin;
    std::optional<Color32> color;
    TabId tab_id = 0;
    std::uint64_t seen_version = 0;   // the edit version the frame loop last saw
    std::uint64_t saved_version = 0;  // the edit version at the last load, reload or save
    double last_edit = 0.0;
    // When the frame loop first saw an edit since the saved point; none while saved.
    std::optional<double> unsaved_since;
    bool name_from_title = false;
    bool preview = false;
    bool read_only = false;
    // Read-only because the file's opener only shows it (not because a caller asked).
    bool shown_only = false;
    // Read-only only because the remote vault's role only reads; it follows the role.
    bool role_read_only = false;
    // In a remote vault: the vault path the note is open live under (told again when the
    // note moves), the edit version the live page last got, and the primary selection it was
    // last told.
    std::optional<std::string> live_path;
    std::optional<std::uint64_t> live_synced;
    // In a remote vault: the text the note last shared with its page, as read from its file or
    // as the live page last had it. A join after typing carries only the edits made since.
    std::optional<std::string> live_base;
    // The edit version just after others' live edits were last taken in: such a change is no
    // typing here, so it doesn't put the autosave off.
    std::optional<std::uint64_t> others_version;
    // Others' edits came while the write of everything typed here was under way: once it has
    // landed, the note is written again as it stands (a remote vault's mirror follows).
    bool mirror_owed = false;
    // Its file was found gone from the disk and the person was told; cleared once it is back.
    bool gone_told = false;
    // Another program put in its file's place something a save can't write over, nothing could
    // be written beside it, and the person was offered "Save as…".
    bool replaced_told = false;
    // The last save of it failed (the file or its folder unwritable, a full disk, an earlier
    // write still under way); cleared by the next save that lands. While set and unsaved, its
    // text is kept under the configuration home (app/vaults/watch/gone_notes_kept.h).
    bool save_failed = false;
    // The index generation last looked through for where its gone file went.
    std::optional<std::uint64_t> gone_looked_up;
    std::optional<std::pair<CharIdx, CharIdx>> live_caret;

    std::uint64_t edit_version() const { return editor.doc.change_counter(); }
    bool unsaved() const { return edit_version() != saved_version; }
};

// The most seconds of edits a kill can lose while the edits go on without a pause. The
// periodic save starts kSaveAllowance earlier, so that the save's own time (the write, its
// flush, the frame that wakes for it) still ends within the promise.
inline constexpr double kLongestAutosaveWait = 10.0;
inline constexpr double kSaveAllowance = 2.0;
inline constexpr double kPeriodicSaveStart = kLongestAutosaveWait - kSaveAllowance;

struct OpenOptions {
    std::optional<std::string> language;  // code language of a file that is not a note
    bool read_only = false;
};

}  // namespace tavrik
