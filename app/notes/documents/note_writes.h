#pragma once
// Background note writes: the autosave queues a note's text on the app's path writers, whose
// result comes back through the App's write results; immediate saves wait for the writes of
// their own paths only, and never longer than kNoteWriteWait.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/process/writers/write_result.h"
#include "fs/fs.h"
#include "shared/blake3.h"
#include "shared/channel.h"

namespace tavrik {

struct App;
struct OpenNote;
class PathWriters;

inline constexpr std::chrono::seconds kNoteWriteWait{10};

struct NoteWriteJob {
    Sender<WriteResult> results;
    std::filesystem::path path;  // disk path
    // Shared with the saving side's other off-thread work: the text is copied once.
    std::shared_ptr<const std::string> text;
    // The file is written with a UTF-8 byte order mark before the text.
    bool byte_order_mark = false;
    // The vault's file system and the note's vault path, when the note lies in the vault.
    std::shared_ptr<Fs> fs;
    std::optional<std::string> vault_path;
    // Keep the written text as a version under this device id.
    std::optional<std::string> history_device;
    // Properties the save fills itself: a text that differs only in them is no new version.
    std::vector<std::string> automatic_keys;
    // Build the note's index entry from the text.
    bool index_entry = false;
    // Build the note's search entry from the text.
    bool search_entry = false;
    // The automatic properties the save set in the tab's text, taken back if the write fails.
    std::optional<StampEdit> stamp;
    // The digest of the file as the save saw it: a vault file on disk holding other bytes by
    // the time of the write is not written over (another program wrote it meanwhile).
    std::optional<Blake3Digest> on_disk;
    std::function<void()> repaint;
    std::uint64_t serial = 0;
    std::uint64_t vault = 0;  // the vault_serial it was queued under, handed back with the result
};

// The writers' key of a note's file: one write of a file at a time, the newest waiting one kept.
std::string note_write_key(const std::filesystem::path& path);

void queue_note_write(PathWriters& writers, NoteWriteJob job);

// The sender the App's background writes report on (the channel is made on first use).
Sender<WriteResult> write_results_sender(App& app);

// Puts `text` in place of the tab's characters [from, to) outside the undo history, as a save's
// stamp does; lines added or taken above the view's top line move that line with them, so the
// text in view stays put. False when the edit can't be made.
bool put_stamp_text(OpenNote& note, CharIdx from, CharIdx to, const std::string& text);

// Puts the tab's text back as it was before a save set its automatic properties, when the
// text still holds them there: the save wrote nothing, so its stamp stands for no save.
void take_back_stamp(OpenNote& note, const StampEdit& stamp);

// Applies every finished background write; never blocks. A result whose serial is not the
// one in flight for its path was superseded and is dropped silently. A failed write's stamp is
// taken back.
void take_write_results(App& app, double now);

// Waits until no write of any of the paths runs or waits (at most kNoteWriteWait), then takes
// the results. False when the time ran out: the caller must not write those paths.
bool wait_for_note_writes(App& app, std::span<const std::filesystem::path> paths, double now,
                          std::chrono::milliseconds limit = kNoteWriteWait);

}  // namespace tavrik
