#include "app/notes/documents/live_notes.h"

#include "app/process/record/app.h"
#include "fs/vault_path.h"
#include "remote/remote_vault.h"
#include "shared/color.h"

namespace tavrik {
namespace {

std::uint32_t caret_colour(const std::string& text) {
    const Color c = parse_hex_color(text).value_or(Color{0x80, 0x80, 0x80, 0xff});
    return (std::uint32_t{c.r} << 24) | (std::uint32_t{c.g} << 16) | (std::uint32_t{c.b} << 8) | 0xffu;
}

}  // namespace

void sync_live_notes(App& app, RemoteVaultOps& remote, double now) {
    const auto steady_now = std::chrono::steady_clock::now();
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
        std::optional<remote::LiveSync> got = remote.sync_page(*inside, std::move(text));
        if (!got) continue;
        if (!got->changes.empty()) (void)note.editor.doc.apply_remote_edits(got->changes);
        note.live_synced = note.edit_version();
        const Selection& primary = note.editor.doc.primary_selection();
        const std::pair<CharIdx, CharIdx> caret{primary.anchor, primary.head};
        if (note.live_caret != caret) {
            note.live_caret = caret;
            remote.set_caret(*inside, caret.first, caret.second);
        }
        std::vector<RemoteCaret> carets;
        for (const remote::PlacedCaret& c : got->carets) {
            const double age = std::chrono::duration<double>(steady_now - c.received).count();
            carets.push_back(RemoteCaret{c.name, c.anchor, c.head, now - age, caret_colour(c.color)});
        }
        set_remote_carets(note.editor, std::move(carets));
    }
}

}  // namespace tavrik
