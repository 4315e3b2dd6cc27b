#include "app/frame/stages/autosave_stage.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/notes/documents/board_saves.h"
#include "app/notes/documents/save_document.h"
#include "app/process/vault/tag_names.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/process/record/app.h"
#include "app/frame/regions/regions_state.h"
#include "core/markdown/properties.h"
#include "core/markdown/property_lines.h"
#include "core/markdown/tags.h"
#include "core/vault/note_path.h"
#include "core/vault/vault_index.h"
#include "editor/parse/parse_note.h"
#include "ui/kit/theme/color_words.h"

namespace tavrik {

namespace {

void soonest(std::optional<double>& wait, double seconds) { wait = std::min(wait.value_or(seconds), seconds); }

// Puts a read-only note back to its saved text: only the steps made since the saved point are
// undone, and they leave no redo step behind.
void put_back(OpenNote& note, const SavedMark* mark) {
    Document& doc = note.editor.doc;
    const std::size_t depth = mark ? mark->undo_depth : 0;
    while (doc.undo_stack().size() > depth && doc.undo()) doc.drop_newest_redo();
    note.saved_version = note.edit_version();
    note.seen_version = note.edit_version();
}

// The first frame that sees a note at a new saved point marks it; later typing starts a step
// of its own, so that the saved point stays a step boundary.
void mark_saved_point(std::map<TabId, SavedMark>& marks, OpenNote& note) {
    SavedMark& mark = marks[note.tab_id];
    if (mark.saved_version == note.saved_version && mark.undo_depth == note.editor.doc.undo_stack().size()) return;
    mark.saved_version = note.saved_version;
    mark.undo_depth = note.editor.doc.undo_stack().size();
    mark.last_failure.reset();
    mark.retry_at = 0.0;
    note.editor.doc.seal_newest_step();
}

void follow_text(App& app, OpenNote& note, double now, std::vector<std::filesystem::path>& changed) {
    // The looks and the front matter's tags are read from the lines through the front matter.
    const Rope& rope = note.editor.doc.rope();
    const std::string head = front_matter_head(rope);
    note.color.reset();
    note.title_property.reset();
    std::optional<std::string> color = property_value(head, "color");
    if (color) note.color = color_from_name_or_hex(*color);
    note.title_property = property_value(head, "title");
    if (!app.vault_path || !vault::starts_with_components(note.path, *app.vault_path)) return;
    set_note_looks(app.index, note.path, color, property_value(head, "icon"), note.title_property);
    // The whole text, as a scan of the vault reads it: the front matter's tags count too.
    std::optional<std::vector<std::string>> tags = editor_current_tags(note.editor, head);
    if (!tags) tags = extract_tags(rope.to_string());
    const TagNamesBefore before = tag_names_before(app.index, note_tags(app.index, note.path));
    if (set_note_tags(app.index, note.path, std::move(*tags)))
        patch_tag_names(app.tags, app.index, before, note_tags(app.index, note.path));
    auto last = app.changed_event_times.find(note.path);
    if (last != app.changed_event_times.end() && now - last->second < kChangeEventGap) return;
    changed.push_back(note.path);
}

}  // namespace

std::optional<double> run_autosave_stage(App& app, double now, bool busy) {
    const double delay = std::clamp(static_cast<double>(app.settings.autosave_delay), 1.0, 30.0);
    std::map<TabId, SavedMark>& marks = regions_state(app).saved_marks;
    if (marks.size() > app.notes.size()) {
        // Tabs closed since: their marks go.
        std::erase_if(marks, [&](const auto& entry) {
            return std::none_of(app.notes.begin(), app.notes.end(), [&](const OpenNote& n) { return n.tab_id == entry.first; });
        });
    }
    std::optional<double> wait;
    std::vector<std::filesystem::path> changed;
    for (std::size_t i = 0; i < app.notes.size(); ++i) {
        OpenNote& note = app.notes[i];
        if (!note.unsaved()) mark_saved_point(marks, note);
        auto mark = marks.find(note.tab_id);
        if (note.read_only) {
            if (note.unsaved()) put_back(note, mark == marks.end() ? nullptr : &mark->second);
            note.seen_version = note.edit_version();
            continue;
        }
        if (note.edit_version() != note.seen_version) {
            note.seen_version = note.edit_version();
            note.preview = false;
            // Others' live edits put no save off: what is typed here is saved a delay after it.
            if (note.others_version != note.edit_version()) note.last_edit = now;
            follow_text(app, note, now, changed);
        }
        if (!note.unsaved()) {
            note.unsaved_since.reset();
            continue;
        }
        if (!note.unsaved_since) note.unsaved_since = now;
        // Typing without a pause still saves: never later than the longest wait after the first
        // unsaved edit.
        double remaining = std::min(delay - (now - note.last_edit), kPeriodicSaveStart - (now - *note.unsaved_since));
        if (mark != marks.end()) remaining = std::max(remaining, mark->second.retry_at - now);
        if (remaining > 0.0) {
            soonest(wait, remaining);
            continue;
        }
        // Once, to the very next frame: no one can tell, and the busy frame ends sooner.
        bool& put_off = regions_state(app).save_put_off;
        if (busy && !put_off) {
            put_off = true;
            soonest(wait, 0.0);
            continue;
        }
        put_off = false;
        // A failed save waits a whole delay before the next try, and a failure that repeats
        // the last one is not shown again.
        SavedMark& tries = marks[note.tab_id];
        tries.retry_at = now + delay;
        const StatusLine before = app.status;
        const SaveResult saved = save_note_tab(app, i, false, now);
        // Edits after this save wait from their own first one.
        if (i < app.notes.size()) app.notes[i].unsaved_since.reset();
        if (!saved) {
            // The kind is what counts: the text may name a temporary file that differs each try.
            const std::pair failure{saved.kind(), saved.fs_kind()};
            if (failure == tries.last_failure) app.status = before;
            tries.last_failure = failure;
        }
        if (i < app.notes.size() && app.notes[i].unsaved()) soonest(wait, delay);
    }
    if (std::optional<double> boards = autosave_boards_and_drawings(app, now)) soonest(wait, *boards);
    for (const std::filesystem::path& path : changed) {
        if (!is_note_path(path.native())) continue;
        app.changed_event_times[path] = now;
        emit_event(app, app_events::NoteChanged{path.string()});
    }
    return wait;
}

}  // namespace tavrik
