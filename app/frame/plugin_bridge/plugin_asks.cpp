#include "app/frame/plugin_bridge/plugin_asks.h"

#include <algorithm>
#include <string>

#include "app/commands/item_lists/host_asks.h"
#include "app/frame/plugin_bridge/board_asks.h"
#include "app/frame/plugin_bridge/document_paths.h"
#include "app/frame/plugin_bridge/drawing_asks.h"
#include "app/frame/plugin_bridge/file_pickers.h"
#include "app/frame/plugin_bridge/vault_asks.h"
#include "app/commands/item_lists/note_lists.h"
#include "app/process/file_dialogs.h"
#include "app/process/tabs/tab_groups.h"
#include "app/notes/documents/document_files.h"
#include "app/notes/note_ops/new_files.h"
#include "app/notes/documents/note_names.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/reload_changed.h"
#include "app/notes/documents/rename_entry.h"
#include "app/notes/documents/trash_ops.h"
#include "app/panels/properties_panel.h"
#include "app/panels/rename_and_toggle.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/plugins/plugin_table.h"
#include "app/plugins/script_start.h"
#include "app/vaults/tree/tree_rename.h"
#include "app/process/record/app.h"
#include "editor/input/editor_commands.h"
#include "editor/model/note_editor.h"
#include "core/board/canvas_read.h"
#include "core/vault/note_path.h"
#include "core/vault/vault_tree.h"
#include "editor/drawing/drawing_view.h"
#include "fs/fs_error.h"
#include "shared/utf8.h"

namespace tavrik {

namespace {

using script::AskAnswer;
namespace ask = script::ask;
namespace answer = script::answer;

// Why a script can't take the path as a note: none when it is one; the file system's own reason,
// naming the path as the script wrote it, when what is there can't be looked at (a link out of
// the vault); else an empty reason for nothing, or a folder, there.
std::optional<std::string> not_a_note(App& app, const std::filesystem::path& path, std::string_view as_written) {
    std::optional<std::string> inside = path_in_vault(app, path);
    if (!inside || !app.fs) return std::string();
    FsResult<FsMeta> meta = app.fs->metadata(*inside);
    if (meta && !meta->is_dir) return std::nullopt;
    if (meta || meta.kind() == FsErrorKind::not_found) return std::string();
    std::string why = meta.error();
    for (const std::string& named : {curly_quoted(lossy_utf8(path.string())), curly_quoted(*inside)}) {
        if (why.starts_with(named)) return curly_quoted(as_written) + why.substr(named.size());
    }
    return why;
}

// The failure for a path that is no note, `missing` when nothing is there.
std::optional<std::string> not_a_note(App& app, const std::filesystem::path& path, std::string_view as_written,
                                      const std::string& missing) {
    std::optional<std::string> why = not_a_note(app, path, as_written);
    if (why && why->empty()) return missing;
    return why;
}

std::string no_note(std::string_view as_written) { return "there's no note " + curly_quoted(as_written); }

// Nothing when the note can't be read: a note that isn't there is no failure.
AskAnswer read_note(App& app, const ask::ReadNote& q) {
    Result<std::filesystem::path> path = plugin_note_path(app, q.path);
    if (!path) return answer::Failed{path.error()};
    std::optional<std::string> text = read_note_text(app, *path);
    if (!text) return answer::Done{};
    return answer::Data{PlainData(std::move(*text))};
}

// The types of a note's properties; nothing for a note that isn't there.
AskAnswer property_types(App& app, const ask::PropertyTypes& q) {
    Result<std::filesystem::path> path = plugin_note_path(app, q.text);
    if (!path) return answer::Failed{path.error()};
    std::optional<std::string> text = read_note_text(app, *path);
    if (!text) return answer::Done{};
    const std::vector<PropertySpec> specs = offered_property_types({}, app.settings.suggested_properties);
    return answer::Data{property_types_answer(parse_properties(*text).properties, specs)};
}

OpenNote* editable_tab_of(App& app, const std::filesystem::path& path) {
    for (OpenNote& note : app.notes) {
        if (note.path == path && !note.read_only) return &note;
    }
    return nullptr;
}

// An open note takes the text as one undoable edit of its tab, saved as any edit is; a closed
// one is written now.
AskAnswer write_note(App& app, std::string_view plugin, std::string_view as_written, const std::string& text,
                     double now) {
    Result<std::filesystem::path> path = plugin_note_path(app, as_written);
    if (!path) return answer::Failed{path.error()};
    if (OpenNote* tab = editable_tab_of(app, *path)) {
        Document& doc = tab->editor.doc;
        if (doc.rope().to_string() != text) (void)doc.replace_range(CharIdx(0), doc.len_chars(), text);
        plugin_log(app, plugin, 2, "Changed " + std::string(as_written));
        return answer::Done{};
    }
    if (std::optional<std::string> why = not_a_note(app, *path, as_written, no_note(as_written) + "; notes::create makes one"))
        return answer::Failed{*why};
    if (FsResult<void> written = write_file(app, *path, text); !written)
        return answer::Failed{"couldn't write it: " + written.error()};
    // A read-only tab showing the note takes the new text from the file.
    reload_changed_documents(app, false, now);
    if (std::optional<std::string> inside = path_in_vault(app, *path)) emit_event(app, app_events::NoteSaved{*inside});
    plugin_log(app, plugin, 2, "Changed " + std::string(as_written));
    return answer::Done{};
}

// A note just written, put into the tree at once (with the folders made on the way) so that the
// asks after it see it; the background scan that follows finds the tree as it now is.
void place_new_note(VaultTree& tree, const std::filesystem::path& root, const std::filesystem::path& note) {
    const std::optional<std::filesystem::path> relative = vault::strip_root(note, root);
    if (!relative || relative->empty()) return;
    std::vector<VaultTreeNode>* level = &tree.nodes;
    VaultTreeNode* folder = nullptr;
    std::filesystem::path at = root;
    for (auto part = relative->begin(); part != relative->end(); ++part) {
        at /= *part;
        const bool last = std::next(part) == relative->end();
        auto found = std::find_if(level->begin(), level->end(), [&](const VaultTreeNode& n) { return n.path == at; });
        if (found == level->end()) {
            VaultTreeNode node{.name = last ? at.stem().string() : part->string(), .path = at};
            if (!last) node.children.emplace();
            level->push_back(std::move(node));
            sort_tree_level(*level);
            if (folder) index_folder_note(*folder);
            found = std::find_if(level->begin(), level->end(), [&](const VaultTreeNode& n) { return n.path == at; });
        }
        if (last) break;
        if (!found->children) return;
        folder = &*found;
        level = &*found->children;
    }
    note_tree_changed(tree);
}

AskAnswer create_note(App& app, std::string_view plugin, std::string_view as_written, const std::string& text) {
    Result<std::filesystem::path> path = plugin_note_path(app, as_written);
    if (!path) return answer::Failed{path.error()};
    std::optional<std::string> inside = path_in_vault(app, *path);
    // What is there but can't be looked at (a link out of the vault) gives its own reason.
    if (std::optional<std::string> why = not_a_note(app, *path, as_written); inside && why && !why->empty())
        return answer::Failed{*why};
    if (!inside || app.fs->exists(*inside)) return answer::Failed{"there's a note " + curly_quoted(as_written) + " already"};
    // The note's folders are made on the way.
    if (FsResult<void> written = write_file_for_script(app, *path, text); !written)
        return answer::Failed{"couldn't make it: " + written.error()};
    if (app.vault_path) place_new_note(app.tree, *app.vault_path, *path);
    rescan_vault(app);
    emit_event(app, app_events::NoteCreated{*inside});
    plugin_log(app, plugin, 2, "Created " + std::string(as_written));
    return answer::Done{};
}

AskAnswer show_note(App& app, std::string_view plugin, std::string_view as_written, double now) {
    Result<std::filesystem::path> path = plugin_note_path(app, as_written);
    if (!path) return answer::Failed{path.error()};
    if (std::optional<std::string> why = not_a_note(app, *path, as_written, no_note(as_written))) return answer::Failed{*why};
    open_vault_file(app, *path, now);
    plugin_log(app, plugin, 2, "Opened " + std::string(as_written));
    return answer::Done{};
}

// The name is the note's new name in its folder, as a rename in the file tree takes it; that
// rename's refusals go to the status line, not to the script, and the plugin's log says the
// rename didn't happen. A name holding a folder separator is refused as those are: made safe
// for a file name, "a/b" would quietly become "ab".
AskAnswer rename_note(App& app, std::string_view plugin, const ask::RenameNote& q, double now) {
    Result<std::filesystem::path> from = plugin_note_path(app, q.path);
    if (!from) return answer::Failed{from.error()};
    if (std::optional<std::string> why = not_a_note(app, *from, q.path, no_note(q.path))) return answer::Failed{*why};
    if (std::size_t slash = q.new_path.find_first_of("/\\"); slash != std::string::npos) {
        set_status(app, "Names can't contain \u201c" + q.new_path.substr(slash, 1) + "\u201d: a rename keeps the note in its folder",
                   now);
    } else if (sidebar_item_action(app, *from, q.new_path, now)) {
        plugin_log(app, plugin, 2, "Renamed " + q.path + " to " + q.new_path);
        return answer::Done{};
    }
    plugin_log(app, plugin, 1, "Didn't rename " + q.path + " to " + q.new_path + ": " + app.status.text.value_or("it couldn't be renamed"));
    return answer::Done{};
}

AskAnswer delete_note(App& app, std::string_view plugin, const ask::DeleteNote& q, double now) {
    Result<std::filesystem::path> path = plugin_note_path(app, q.path);
    if (!path) return answer::Failed{path.error()};
    if (std::optional<std::string> why = not_a_note(app, *path, q.path, no_note(q.path))) return answer::Failed{*why};
    if (delete_to_trash(app, *path, false, now).kind == TrashOutcome::Kind::Failed)
        return answer::Failed{"couldn't move " + curly_quoted(q.path) + " to the Trash"};
    plugin_log(app, plugin, 2, "Moved " + q.path + " to the Trash");
    return answer::Done{};
}

template <typename Q, typename... Kinds>
constexpr bool kOneOf = (std::is_same_v<Q, Kinds> || ...);

// The kinds answer_plugin_ask and board_ask answer themselves.
template <typename Q>
constexpr bool kAnsweredBefore =
    kOneOf<Q, ask::ReadNote, ask::PropertyTypes, ask::WriteNote, ask::CreateNote, ask::RenameNote, ask::DeleteNote,
           ask::ShowNote, ask::ShowNoteAs, ask::IsSealed, ask::EditorPath, ask::EditorText, ask::EditorSelection,
           ask::SetSelection, ask::EditorInsert, ask::EditorReplace, ask::EditorSnippet, ask::Paste, ask::ReadBoard,
           ask::WriteBoard, ask::ChangeBoard, ask::ReadDrawing, ask::WriteDrawing, ask::ChangeDrawing,
           ask::PickDrawing, ask::CurrentBoard, ask::CurrentDrawing, ask::ShowBoard, ask::ShowDrawing>;

// The questions about the vault as a whole and the app's item lists; every kind left over from
// answer_plugin_ask and board_ask is answered here.
AskAnswer vault_ask(App& app, std::string_view plugin, const script::AppAsk& question) {
    return std::visit(
        [&](const auto& q) -> AskAnswer {
            using Q = std::decay_t<decltype(q)>;
            if constexpr (std::is_same_v<Q, ask::SearchNotes>) {
                return search_for_plugin(app, q);
            } else if constexpr (std::is_same_v<Q, ask::TaggedNotes>) {
                return tagged_for_plugin(app, q);
            } else if constexpr (std::is_same_v<Q, ask::NoteProperties>) {
                return properties_for_plugin(app, q);
            } else if constexpr (std::is_same_v<Q, ask::FolderNote>) {
                return folder_note_for_plugin(app, q);
            } else if constexpr (std::is_same_v<Q, ask::SetHidden>) {
                return set_hidden_for_plugin(app, q);
            } else if constexpr (std::is_same_v<Q, ask::ListHidden>) {
                return hidden_for_plugin(app);
            } else if constexpr (std::is_same_v<Q, ask::PickFiles> || std::is_same_v<Q, ask::SaveFile>) {
                // Reached only when the picker's own worker isn't used: asked here, waiting.
                if (!app.dialogs) app.dialogs = system_dialogs();
                plugin_log(app, plugin, 2, *picker_activity(question));
                if constexpr (std::is_same_v<Q, ask::PickFiles>) return pick_files_answer(*app.dialogs, q);
                else return save_file_answer(*app.dialogs, q);
            } else if constexpr (std::is_same_v<Q, ask::PlaceEntries> || std::is_same_v<Q, ask::ListNotes> ||
                                 std::is_same_v<Q, ask::NotesWithProperty> || std::is_same_v<Q, ask::IsHidden>) {
                return handle_ask(app, plugin, question);
            } else {
                // Every other kind is answered before it gets here; a kind new to the list
                // without an answer stops the build.
                static_assert(kAnsweredBefore<Q>, "a question kind without an answer");
                return answer::Failed{"that question is answered elsewhere"};
            }
        },
        question);
}

// The board or drawing of the focused group's current tab: { path, selected }; nothing when
// another kind of tab is in front.
template <typename Open>
AskAnswer front_document(const App& app, const std::vector<Open>& open) {
    if (app.groups.groups.empty() || !app.vault_path) return answer::Done{};
    const std::optional<TabId> current = focused_group(app.groups).current;
    for (const Open& document : open) {
        if (!current || document.tab_id != *current || !document.editor) continue;
        ValueList selected;
        for (std::string& id : document.editor->selection()) selected.emplace_back(std::move(id));
        ValueMap out;
        out["path"] = Value(vault_relative_or_whole(document.path, *app.vault_path));
        out["selected"] = Value(std::move(selected));
        return answer::Data{PlainData(std::move(out))};
    }
    return answer::Done{};
}

AskAnswer show_document(App& app, const Result<std::filesystem::path>& path, std::string_view as_written,
                         const std::string& missing, double now) {
    if (!path) return answer::Failed{path.error()};
    if (std::optional<std::string> why = not_a_note(app, *path, as_written, missing)) return answer::Failed{*why};
    open_vault_file(app, *path, now);
    return answer::Done{};
}

AskAnswer board_ask(App& app, std::string_view plugin, const script::AppAsk& question, double now) {
    return std::visit(
        [&](const auto& q) -> AskAnswer {
            using Q = std::decay_t<decltype(q)>;
            if constexpr (std::is_same_v<Q, ask::ReadBoard> || std::is_same_v<Q, ask::WriteBoard> ||
                          std::is_same_v<Q, ask::ChangeBoard>) {
                Result<std::filesystem::path> path = plugin_board_path(app, q.path);
                if (!path) return answer::Failed{path.error()};
                if constexpr (std::is_same_v<Q, ask::ReadBoard>) {
                    Result<Board> board = read_board_for_plugin(app, *path);
                    if (!board) return answer::Failed{board.error()};
                    return answer::Data{board_for_script(*board)};
                } else if constexpr (std::is_same_v<Q, ask::WriteBoard>) {
                    Result<Board> board = read_canvas(q.board);
                    if (!board) return answer::Failed{board.error()};
                    return write_board_for_plugin(app, plugin, *path, std::move(*board));
                } else {
                    return handle_board_ask(app, plugin, *path, q.change);
                }
            } else if constexpr (std::is_same_v<Q, ask::ReadDrawing> || std::is_same_v<Q, ask::WriteDrawing> ||
                                 std::is_same_v<Q, ask::ChangeDrawing>) {
                Result<std::filesystem::path> path = plugin_drawing_path(app, q.path);
                if (!path) return answer::Failed{path.error()};
                if constexpr (std::is_same_v<Q, ask::ReadDrawing>) {
                    if (!drawing_exists(app, *path)) return answer::Done{};
                    Result<Drawing> drawing = script_drawing_from_file(app, *path);
                    if (!drawing) return answer::Failed{drawing.error()};
                    return answer::Data{drawing_for_script(*drawing)};
                } else if constexpr (std::is_same_v<Q, ask::WriteDrawing>) {
                    Result<ScriptDrawing> content = drawing_from_script(q.drawing);
                    if (!content) return answer::Failed{content.error()};
                    return write_drawing_for_plugin(app, plugin, *path, std::move(*content));
                } else {
                    return handle_drawing_ask(app, plugin, *path, q.change, system_clock_ms());
                }
            } else if constexpr (std::is_same_v<Q, ask::PickDrawing>) {
                return pick_in_drawing(app, q.path, q.ids);
            } else if constexpr (std::is_same_v<Q, ask::CurrentBoard>) {
                return front_document(app, app.boards);
            } else if constexpr (std::is_same_v<Q, ask::CurrentDrawing>) {
                return front_document(app, app.drawings);
            } else if constexpr (std::is_same_v<Q, ask::ShowBoard>) {
                return show_document(app, plugin_board_path(app, q.path), q.path, "there's no board " + curly_quoted(q.path), now);
            } else if constexpr (std::is_same_v<Q, ask::ShowDrawing>) {
                return show_document(app, plugin_drawing_path(app, q.path), q.path, "there's no drawing " + curly_quoted(q.path),
                                     now);
            } else {
                return vault_ask(app, plugin, question);
            }
        },
        question);
}

AskAnswer show_file_as(App& app, std::string_view plugin, const ask::ShowNoteAs& q, double now) {
    Result<std::filesystem::path> path = plugin_text_file_path(app, q.path);
    if (!path) return answer::Failed{path.error()};
    if (q.as_code && is_note_path(path->generic_string()))
        return answer::Failed{curly_quoted(q.path) + " is a note, and opens as one, not as code"};
    open_document(app, *path, true, OpenOptions{q.language, q.read_only}, now);
    plugin_log(app, plugin, 2, "Opened " + q.path);
    return answer::Done{};
}

// With a plugin's view in front no note is, whichever note was current before it.
OpenNote* front_note(App& app) {
    if (front_plugin_view(app)) return nullptr;
    return app.current_note && *app.current_note < app.notes.size() ? &app.notes[*app.current_note] : nullptr;
}

CharIdx capped(const Document& doc, std::uint64_t at) {
    return CharIdx(std::min<std::uint64_t>(at, doc.len_chars().value));
}

// The editor asks that type into the note in front: a note open only to read is refused first.
template <typename Change>
AskAnswer change_front_note(App& app, std::string_view plugin, Change change) {
    OpenNote* note = front_note(app);
    if (note && note->read_only) return answer::Failed{"the note in front is only to read"};
    if (!note) return answer::Failed{"there's no note in front"};
    change(*note);
    plugin_log(app, plugin, 3, "Typed into the note in front");
    return answer::Done{};
}

// The primary selection's range, and the text of every selection that holds some, in the
// order of the text, joined by the note's line ending.
AskAnswer front_selection(App& app) {
    OpenNote* note = front_note(app);
    if (!note) return answer::Done{};
    const Document& doc = note->editor.doc;
    const Selection& selection = doc.primary_selection();
    ValueMap out;
    out["start"] = Value(static_cast<std::int64_t>(selection.start().value));
    out["end"] = Value(static_cast<std::int64_t>(selection.end().value));
    out["text"] = Value(doc.selected_text());
    return answer::Data{PlainData(std::move(out))};
}

}  // namespace

std::optional<AskAnswer> refuse_request(App& app, std::string_view plugin, const script::AppAsk& question) {
    const PluginManifest* manifest = find_loaded_plugin(plugin_table(app), plugin);
    if (!manifest) return answer::Failed{"it isn't installed"};
    std::optional<EffectiveGrant> grant = effective_grant(app, *manifest);
    if (!grant) return answer::Failed{"it isn't allowed to run"};
    if (Result<void> allowed = check_permission(*grant, script::ask_permission(question)); !allowed) {
        plugin_log(app, plugin, 1, "Refused: " + allowed.error());
        return answer::Failed{allowed.error()};
    }
    return std::nullopt;
}

AskAnswer answer_plugin_ask(App& app, std::string_view plugin, const script::AppAsk& question, double now) {
    return std::visit(
        [&](const auto& q) -> AskAnswer {
            using Q = std::decay_t<decltype(q)>;
            if constexpr (std::is_same_v<Q, ask::ReadNote>) {
                return read_note(app, q);
            } else if constexpr (std::is_same_v<Q, ask::PropertyTypes>) {
                return property_types(app, q);
            } else if constexpr (std::is_same_v<Q, ask::WriteNote>) {
                return write_note(app, plugin, q.path, q.text, now);
            } else if constexpr (std::is_same_v<Q, ask::CreateNote>) {
                return create_note(app, plugin, q.path, q.text);
            } else if constexpr (std::is_same_v<Q, ask::RenameNote>) {
                return rename_note(app, plugin, q, now);
            } else if constexpr (std::is_same_v<Q, ask::DeleteNote>) {
                return delete_note(app, plugin, q, now);
            } else if constexpr (std::is_same_v<Q, ask::ShowNote>) {
                return show_note(app, plugin, q.path, now);
            } else if constexpr (std::is_same_v<Q, ask::ShowNoteAs>) {
                return show_file_as(app, plugin, q, now);
            } else if constexpr (std::is_same_v<Q, ask::IsSealed>) {
                return answer::Data{PlainData(app.fs != nullptr && app.fs->as_sealed() != nullptr)};
            } else if constexpr (std::is_same_v<Q, ask::EditorPath>) {
                // The path, text and selection answer nothing without a note in front.
                const OpenNote* note = front_note(app);
                if (!note) return answer::Done{};
                std::optional<std::string> inside = path_in_vault(app, note->path);
                return answer::Data{PlainData(inside ? *inside : note->path.string())};
            } else if constexpr (std::is_same_v<Q, ask::EditorText>) {
                const OpenNote* note = front_note(app);
                if (!note) return answer::Done{};
                std::optional<std::string> text = read_note_text(app, note->path);
                if (!text) return answer::Failed{"the note in front can't be read"};
                return answer::Data{PlainData(std::move(*text))};
            } else if constexpr (std::is_same_v<Q, ask::EditorSelection>) {
                return front_selection(app);
            } else if constexpr (std::is_same_v<Q, ask::SetSelection>) {
                // A note open only to read may have its selection set.
                OpenNote* note = front_note(app);
                if (!note) return answer::Failed{"there's no note in front"};
                set_editor_selection(note->editor, capped(note->editor.doc, q.start), capped(note->editor.doc, q.end));
                return answer::Done{};
            } else if constexpr (std::is_same_v<Q, ask::EditorInsert>) {
                return change_front_note(app, plugin, [&](OpenNote& note) { note.editor.doc.insert_text(q.text); });
            } else if constexpr (std::is_same_v<Q, ask::EditorReplace>) {
                return change_front_note(app, plugin, [&](OpenNote& note) {
                    Document& doc = note.editor.doc;
                    const CharIdx from = capped(doc, std::min(q.start, q.end));
                    const CharIdx to = capped(doc, std::max(q.start, q.end));
                    if (doc.rope().slice(from, to) != q.text) (void)doc.replace_range(from, to, q.text);
                });
            } else if constexpr (std::is_same_v<Q, ask::EditorSnippet>) {
                return change_front_note(app, plugin, [&](OpenNote& note) { insert_snippet_ask(note.editor, q.snippet); });
            } else if constexpr (std::is_same_v<Q, ask::Paste>) {
                // Read on a worker of its own (start_paste_ask), never here.
                return answer::Failed{"that question is answered elsewhere"};
            } else {
                return board_ask(app, plugin, question, now);
            }
        },
        question);
}

}  // namespace tavrik
