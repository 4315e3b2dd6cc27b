#include "app/notes/documents/live_notes.h"

#include "app/notes/documents/document_files.h"
#include "app/process/record/app.h"
#include "core/vault/text_file.h"
#include "fs/vault_path.h"
#include "remote/remote_vault.h"
#include "shared/color.h"

namespace tavrik {
namespace {

// Grey, for a caret whose colour doesn't read.
constexpr std::uint32_t kCaretGrey = 0x808080ffu;

std::uint32_t caret_colour(const std::string& text, std::uint32_t otherwise) {
    const std::optional<Color> c = parse_hex_color(text);
    if (!c) return otherwise;
    return (std::uint32_t{c->r} << 24) | (std::uint32_t{c->g} << 16) | (std::uint32_t{c->b} << 8) | 0xffu;
}

// The note's text written to its mirror file, as the tab then knows the file. A file another
// program changed since the tab last read or wrote it is taken in first: its change reaches
// the tab as others' edits, and the file is written once it has.
void write_mirror(App& app, OpenNote& note, const std::string& inside) {
    if (const std::optional<FileStamp> stamp = modified_time(app, note.path); stamp && stamp != note.file_stamp) {
        RemoteVaultOps* remote = app.fs->as_remote();
        if (remote && remote->take_in_file(inside).value_or(false)) {
            note.mirror_owed = true;
            return;
        }
    }
    const std::string text = note.editor.doc.rope().to_string();
    std::string room;
    const std::string_view bytes = note_file_bytes(text, note.byte_order_mark, room);
    if (!app.fs->write(inside, bytes)) return;
    note.file_stamp = modified_time(app, note.path);
    note.file_digest = blake3(bytes);
}

// Edits others made: they don't make the note edited here, so they cause no save and no
// automatic stamp. A note with no edits of this person's own waiting is saved as it stands, so
// the mirror holds what its page document holds.
void take_others_edits(App& app, OpenNote& note, const std::string& inside, const std::vector<RemoteEdit>& edits) {
    const bool was_saved = !note.unsaved();
    const std::uint64_t before = note.edit_version();
    const auto in_flight = app.writes_in_flight.find(note.path);
    // Everything typed here is being written, or only others' edits are still unwritten.
    const bool only_others_unwritten = in_flight != app.writes_in_flight.end() &&
                                       (in_flight->second.second == before || note.others_version == before);
    if (!note.editor.doc.apply_remote_edits(edits)) return;
    note.others_version = note.edit_version();
    if (!was_saved) {
        if (only_others_unwritten) note.mirror_owed = true;
        return;
    }
    note.saved_version = note.edit_version();
    if (note.read_only) return;
    if (in_flight != app.writes_in_flight.end()) {
        note.mirror_owed = true;
        return;
    }
    write_mirror(app, note, inside);
}

// The write under way when others' edits came has landed: what is unwritten now is theirs
// alone, written as it stands. Typing here since leaves it to the autosave.
void write_owed_mirror(App& app, OpenNote& note, const std::string& inside) {
    if (!note.mirror_owed || app.writes_in_flight.contains(note.path)) return;
    note.mirror_owed = false;
    if (note.read_only || note.others_version != note.edit_version()) return;
    note.saved_version = note.edit_version();
    write_mirror(app, note, inside);
}

}  // namespace

std::vector<CaretMark> caret_marks(const std::vector<remote::PlacedCaret>& carets, std::uint32_t default_colour,
                                   double now, std::chrono::steady_clock::time_point clock_now) {
    std::vector<CaretMark> out;
    out.reserve(carets.size());
    for (const remote::PlacedCaret& c : carets) {
        std::string label = c.name;
        if (c.mine) label = c.device_name.empty() ? std::string("You, elsewhere") : "You · " + c.device_name;
        const double age = c.received > clock_now ? 0.0 : std::chrono::duration<double>(clock_now - c.received).count();
        out.push_back(CaretMark{std::move(label), c.anchor, c.head, now - age, caret_colour(c.color, default_colour)});
    }
    return out;
}

void sync_live_notes(App& app, RemoteVaultOps& remote, double now) {
    for (OpenNote& note : app.notes) {
        const std::optional<std::string> inside = vault_path_of(app.fs->root(), note.path);
        // Opened once, and again under its new path after the note moved.
        if (note.live_path != inside) {
            if (note.live_path) remote.page_closed(*note.live_path);
            note.live_path = inside;
            note.live_synced.reset();
            note.live_caret.reset();
            if (inside) remote.page_opened(*inside);
        }
        if (!inside) continue;
        std::optional<std::string> text;
        if (note.live_synced != note.edit_version()) text = note.editor.doc.rope().to_string();
        // Joining: the page's document may have moved on since the text the editor's was made
        // from, and only what was typed here since is this person's edit. With nothing typed
        // since the file was read or written, that text is the editor's own.
        std::optional<std::string> base;
        if (!note.live_synced) {
            if (note.live_base) base = note.live_base;
            else if (!note.unsaved() && !app.writes_in_flight.contains(note.path)) base = text;
        }
        const bool sent = text.has_value();
        std::optional<remote::LiveSync> got = remote.sync_page(*inside, std::move(text), std::move(base));
        if (!got) continue;
        if (!got->changes.empty()) take_others_edits(app, note, *inside, got->changes);
        write_owed_mirror(app, note, *inside);
        note.live_synced = note.edit_version();
        if (sent || !got->changes.empty()) note.live_base = note.editor.doc.rope().to_string();
        const Selection& primary = note.editor.doc.primary_selection();
        const std::pair<CharIdx, CharIdx> caret{primary.anchor, primary.head};
        if (note.live_caret != caret) {
            note.live_caret = caret;
            remote.set_caret(*inside, caret.first, caret.second);
        }
        set_remote_carets(note.editor, caret_marks(got->carets, kCaretGrey, now));
    }
}

}  // namespace tavrik
