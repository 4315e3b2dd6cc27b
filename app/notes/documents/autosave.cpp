#include "app/notes/documents/autosave.h"

#include <algorithm>

#include "app/notes/documents/save_document.h"
#include "app/process/record/app.h"

namespace tavrik {

std::optional<double> autosave_notes(App& app, double now) {
    const double delay = std::clamp(static_cast<double>(app.settings.autosave_delay), 1.0, 30.0);
    std::optional<double> wait;
    for (std::size_t i = 0; i < app.notes.size(); ++i) {
        OpenNote& note = app.notes[i];
        if (note.edit_version() != note.seen_version) {
            note.seen_version = note.edit_version();
            note.last_edit = now;
        }
        if (note.read_only || !note.unsaved()) continue;
        const double remaining = delay - (now - note.last_edit);
        if (remaining > 0.0) {
            wait = std::min(wait.value_or(remaining), remaining);
            continue;
        }
        if (auto flying = app.writes_in_flight.find(note.path);
            flying != app.writes_in_flight.end() && flying->second.second == note.edit_version())
            continue;
        // A failure waits a whole delay before the next try.
        if (save_document(app, i, false, now)) {
            app.notes[i].last_edit = now;
            wait = std::min(wait.value_or(delay), delay);
        }
    }
    return wait;
}

}  // namespace tavrik
