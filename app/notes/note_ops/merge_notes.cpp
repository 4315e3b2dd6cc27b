#include "app/notes/note_ops/merge_notes.h"

#include "app/notes/note_ops/picker_rows.h"

#include <algorithm>

#include "app/process/vault/index_behind.h"
#include "app/process/record/note_targets.h"
#include "app/notes/documents/document_files.h"
#include "app/notes/documents/note_names.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/rename_entry.h"
#include "app/notes/documents/save_document.h"
#include "app/notes/documents/trash_ops.h"
#include "app/notes/note_ops/new_files.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/process/record/app.h"
#include "app/process/count_text.h"
#include "core/markdown/properties.h"
#include "core/markdown/unicode_text.h"
#include "core/vault/note_path.h"
#include "core/vault/text_file.h"
#include "core/vault/vault_tree.h"
#include "fs/vault_path.h"
#include "shared/ascii_trim.h"

namespace tavrik {
namespace {

// Drops "<" followed by "/" or an ASCII letter, through the next ">".
std::string without_tags(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<' && i + 1 < text.size() &&
            (text[i + 1] == '/' || (text[i + 1] >= 'a' && text[i + 1] <= 'z') || (text[i + 1] >= 'A' && text[i + 1] <= 'Z'))) {
            const auto close = text.find('>', i);
            if (close != std::string_view::npos) {
                i = close;
                continue;
            }
        }
        out += c;
    }
    return out;
}

}  // namespace

std::string merge_body(std::string_view text) {
    const FrontMatter front = parse_properties(text);
    std::string_view body = front.unclosed ? text : text.substr(std::min(front.span.end, text.size()));
    while (!body.empty() && (body.front() == '\n' || body.front() == '\r')) body.remove_prefix(1);
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.remove_suffix(1);
    return std::string(body);
}

void pick_merge_target(App& app, double now) {
    const std::optional<std::filesystem::path> source = focused_path(app);
    if (!source || !is_note_path(source->native())) {
        set_status_str(app, kOpenNoteFirst, now);
        return;
    }
    if (refuse_read_only(app, *source, now)) return;
    std::vector<const VaultTreeNode*> notes;
    collect_note_nodes(app.tree.nodes, notes);
    std::vector<std::filesystem::path> candidates;
    for (const VaultTreeNode* node : notes)
        if (node->path.lexically_normal() != source->lexically_normal()) candidates.push_back(node->path);
    if (candidates.empty()) {
        set_status_str(app, "There's no other note to merge it into", now);
        return;
    }
    std::vector<PickerItem> items = merge_rows(candidates, app.vault_path);
    app.merge_source = *source;
    app.merge_candidates = std::move(candidates);
    open_picker(app, "merge", "Merge “" + file_stem_text(*source) + "” into", "Find a note…", IconKind::File,
                std::move(items));
}

void merge_notes(App& app, const std::filesystem::path& source, const std::filesystem::path& target, double now) {
    // The notes that link to it are found from every note's links.
    wait_for_index_behind(app, now);
    const std::optional<std::string> text = read_note_text(app, source);
    if (!text) {
        set_status(app, "Couldn't read " + quoted_name(app, source), now);
        return;
    }
    if (refuse_read_only(app, target, now)) return;
    const std::string body = merge_body(*text);
    if (const auto open = note_index_of_path(app, target)) {
        Document& doc = app.notes[*open].editor.doc;
        const std::string old = doc.rope().to_string();
        const std::string separator = old.ends_with('\n') ? "\n" : "\n\n";
        doc.set_selection(Selection::caret(doc.rope().len_chars()));
        doc.insert_text(separator + body + "\n");
        // The target is written before the source can go, so nothing lives only in memory.
        if (std::optional<std::string> failed = save_document(app, *open, true, now)) return;
    } else {
        FsResult<std::string> old = read_text_anywhere(app, target);
        if (!old) {
            set_status(app, "Couldn't merge it: " + old.error(), now);
            return;
        }
        const std::string separator = !old->empty() && old->ends_with('\n') ? "\n" : "\n\n";
        if (FsResult<void> written = write_file(app, target, *old + separator + body + "\n"); !written) {
            set_status(app, "Couldn't merge it: " + written.error(), now);
            return;
        }
    }
    const std::filesystem::path from = source.lexically_normal();
    const RewriteCounts counts = rewrite_links_to(app, source, [from, target](const std::filesystem::path& p)
                                                      -> std::optional<std::filesystem::path> {
        if (p.lexically_normal() == from) return target;
        return std::nullopt;
    });
    const TrashOutcome trashed = delete_to_trash(app, source, false, now);
    if (trashed.kind != TrashOutcome::Kind::Trashed || trashed.trash_name.empty()) return;
    std::string title = "Merged “" + file_stem_text(source) + "” into “" + file_stem_text(target) + "”";
    if (counts.links > 0)
        title += " · updated " + counted(counts.links, "link", "links") + " in " + counted(counts.notes, "note", "notes");
    Notice notice = Notice::info(std::move(title)).with_put_back("Bring it back", {trashed.trash_name});
    post_notice(app.notices.sender, std::move(notice));
    if (!counts.failed.empty()) set_status(app, links_not_updated(counts.failed), now);
}

std::string extracted_note_name(std::string_view selection) {
    std::string_view line;
    std::size_t start = 0;
    while (start <= selection.size()) {
        auto end = selection.find('\n', start);
        if (end == std::string_view::npos) end = selection.size();
        line = trim_ascii_space(selection.substr(start, end - start));
        if (!line.empty()) break;
        start = end + 1;
    }
    while (!line.empty() && std::string_view(" #*+->").find(line.front()) != std::string_view::npos) line.remove_prefix(1);
    while (line.starts_with("[ ] ")) line.remove_prefix(4);
    while (line.starts_with("[x] ")) line.remove_prefix(4);
    const std::string untagged(trim_ascii_space(without_tags(line)));
    std::string name = file_name_from_title(untagged);
    if (mdtext::count_chars(name) > 60) {
        std::size_t bytes = 0;
        for (std::size_t chars = 0; bytes < name.size() && chars < 60; ++chars) {
            ++bytes;
            while (bytes < name.size() && (static_cast<unsigned char>(name[bytes]) & 0xC0) == 0x80) ++bytes;
        }
        name.resize(bytes);
        if (mdtext::count_chars(untagged) > 60)
            if (const auto space = name.rfind(' '); space != std::string::npos) name.resize(space);
    }
    std::string_view kept = trim_ascii_space(name);
    while (!kept.empty() && std::string_view(":;,.").find(kept.back()) != std::string_view::npos) kept.remove_suffix(1);
    kept = trim_ascii_space(kept);
    return kept.empty() ? std::string("Untitled") : std::string(kept);
}

void move_selection_to_new_note(App& app, double now) {
    if (!app.current_note || *app.current_note >= app.notes.size()) {
        set_status_str(app, kOpenNoteFirst, now);
        return;
    }
    OpenNote& note = app.notes[*app.current_note];
    if (note.read_only) {
        set_status_str(app, kOnlyToRead, now);
        return;
    }
    const std::string selected = note.editor.doc.selected_text_fixed();
    if (trim_ascii_space(selected).empty()) {
        set_status_str(app, "Select what to move to a new note", now);
        return;
    }
    std::optional<std::filesystem::path> folder =
        note.path.has_parent_path() ? std::optional(note.path.parent_path()) : app.vault_path;
    if (!folder || !app.fs) return;
    const std::filesystem::path wanted = free_path_in(*app.fs, *folder, extracted_note_name(selected));
    FsResult<std::filesystem::path> made = create_with_free_name(app, wanted, selected);
    if (!made) {
        set_status(app, "Couldn't make the note: " + made.error(), now);
        return;
    }
    const std::string stem = file_stem_text(*made);
    app.notes[*app.current_note].editor.doc.insert_text("[[" + stem + "]]");
    rescan_vault(app);
    emit_event(app, app_events::NoteCreated{made->string()});
    Notice notice = Notice::info("Moved it to “" + stem + "”").with_open("Open", made->string());
    post_notice(app.notices.sender, std::move(notice));
}

}  // namespace tavrik
