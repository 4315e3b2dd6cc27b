#pragma once
// Writing an open note tab to its file. A forced save (and the save of a note still named
// from its title) writes at once on the UI thread; the autosave queues the write on the
// app's path writers and takes its outcome back in a later frame (app/notes/documents/note_writes.h).
// Around the write: the automatic properties set at save (taken back when nothing is written),
// the kept undo history, the versions kept in the vault's history (for a note outside the
// vault, another program's text kept in a file beside it), the index and search entries, and
// the rename of a new note to its title.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "fs/fs_error.h"
#include "shared/result.h"

namespace tavrik {

struct App;
struct OpenNote;

// The heading a new note's name follows: the first of the body's first 5 lines (after the
// front matter) that starts with "# ", its line counted from the top of the whole text.
struct FirstHeading {
    std::size_t line = 0;  // 0-based
    std::string text;
    friend bool operator==(const FirstHeading&, const FirstHeading&) = default;
};
std::optional<FirstHeading> first_heading(std::string_view text);

enum class SaveErrorKind : std::uint8_t {
    none,
    still_writing,  // an earlier background write of the file did not finish in time
    write_failed,   // the file could not be written
};

// A save's outcome. Its error() is "Couldn't save {title}: {reason}", the sentence the status
// line shows; the kind and the reason let callers act without reading the sentence.
class [[nodiscard]] SaveResult : public Result<void> {
public:
    SaveResult() = default;
    SaveResult(SaveErrorKind kind, FsErrorKind fs_kind, const std::string& title, std::string reason)
        : Result<void>(make_error("Couldn't save " + title + ": " + reason)),
          kind_(kind), fs_kind_(fs_kind), reason_(std::move(reason)) {}

    SaveErrorKind kind() const { return kind_; }
    // The write's own kind of failure; none unless the kind is write_failed.
    FsErrorKind fs_kind() const { return fs_kind_; }
    // The error's own text, without the note's name.
    const std::string& reason() const { return reason_; }

private:
    SaveErrorKind kind_ = SaveErrorKind::none;
    FsErrorKind fs_kind_ = FsErrorKind::none;
    std::string reason_;
};

// Saves the note tab. Succeeds when the note was written or queued, or had nothing to write
// (read-only, unchanged, the same version already being written, or frames being recorded).
// A failure's sentence is also on the status line. A note outside the vault that another
// program changed is not written while that program's text can't be kept beside it.
SaveResult save_note_tab(App& app, std::size_t note, bool force, double now);

// Another program's text that went into the file a save of the note replaced (it was writing
// it in place meanwhile): kept as a save keeps another program's text it writes over, in the
// History or beside a note outside the vault, and told the same way.
void keep_replaced_text(App& app, OpenNote& note, const std::string& text, double now);

// The same save, its failure as the sentence alone.
std::optional<std::string> save_document(App& app, std::size_t note, bool force, double now);

}  // namespace tavrik
