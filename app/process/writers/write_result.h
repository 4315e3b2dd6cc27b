#pragma once
// The outcome of one background note write, sent back to the frame loop.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "core/search/search_index.h"
#include "core/vault/note_entry.h"
#include "fs/replaced_file.h"
#include "shared/blake3.h"
#include "shared/units.h"

namespace tavrik {

// The automatic properties a save set in the tab's text before writing it: `after` in place
// of `before`, from the character `from`. A failed write takes them back.
struct StampEdit {
    CharIdx from;
    std::string before;
    std::string after;
};

struct WriteResult {
    std::filesystem::path path;  // disk path
    std::uint64_t serial = 0;
    // The file's new stamp (none when it gives no time), or the failure's text.
    std::variant<std::optional<FileStamp>, std::string> outcome;
    // The note's index entry, built from the written text off the UI thread.
    std::optional<NoteEntry> entry;
    // The note's search entry, built the same way.
    std::optional<SearchEntry> search_entry;
    std::uint64_t vault = 0;  // the vault_serial the write was queued under
    std::optional<Blake3Digest> digest;  // of the text written
    std::optional<StampEdit> stamp;      // the write's own, handed back
    std::shared_ptr<const std::string> text;  // the text written
    // The file no longer held what the save saw (another program wrote it meanwhile): nothing
    // was written, and the tab stays unsaved for the next look at the disk.
    bool changed_on_disk = false;
    // The file the write replaced, still open: another program may have been writing it.
    std::shared_ptr<const ReplacedFile> replaced;
};

}  // namespace tavrik
