#include "app/frame/plugin_bridge/vault_asks.h"

#include <algorithm>

#include "app/commands/item_lists/host_asks.h"
#include "app/commands/item_lists/note_lists.h"
#include "app/commands/vault_choice/vault_folders.h"
#include "app/frame/plugin_bridge/document_paths.h"
#include "app/notes/documents/document_files.h"
#include "app/process/record/app.h"
#include "core/value/plain_json.h"
#include "core/markdown/unicode_text.h"
#include "core/search/search_index.h"
#include "core/search/search_run.h"
#include "core/vault/index_queries.h"
#include "core/vault/note_path.h"
#include "core/vault/text_file.h"
#include "core/vault/vault_index.h"
#include "fs/fs_error.h"
#include "fs/vault_path.h"
#include "script/services/data_formats.h"

namespace tavrik {

namespace {

namespace answer = script::answer;
using script::AskAnswer;

constexpr std::size_t kMostSearchHits = 200;

// Blanks, then "/", trimmed from both ends.
std::string_view trimmed_folder(std::string_view text) {
    text = mdtext::trim_white(text);
    while (!text.empty() && text.front() == '/') text.remove_prefix(1);
    while (!text.empty() && text.back() == '/') text.remove_suffix(1);
    return text;
}

// The search entries of every note, read now when the window hasn't read them.
void read_search_entries(App& app) {
    if (app.corpus_ready || !app.fs) return;
    std::vector<std::filesystem::path> notes;
    for (const VaultTreeNode* node : note_nodes(app.tree.nodes)) {
        if (is_note_path(node->path.native())) notes.push_back(node->path);
    }
    // Nothing read yet, so every note is read.
    app.search.apply_scan(scan_search_entries(*app.fs, notes, ScanBasis{.store = app.search.text_store()}));
    (void)app.search.set_link_counts(app.index.inbound.links());
    for (const OpenNote& note : app.notes) {
        if (note.unsaved() && vault::starts_with_components(note.path, *app.vault_path))
            app.search.update_note(note.path.string(), note.editor.doc.rope().to_string(), false);
    }
    app.corpus_ready = true;
}

}  // namespace

AskAnswer search_for_plugin(App& app, const script::ask::SearchNotes& q) {
    if (!app.vault_path) return answer::Data{PlainData(ValueList{})};
    read_search_entries(app);
    const std::size_t limit = std::min<std::size_t>(q.limit, kMostSearchHits);
    ValueList hits;
    for (const auto& hit : search_vault(app.search, app.vault_path->string(), q.query, limit, &app.index)) {
        const std::filesystem::path path(hit.path);
        std::string title = note_title(app.index, path).value_or(path_component_text(path.stem()));
        ValueMap row;
        row["path"] = Value(vault_relative_or_whole(path, *app.vault_path));
        row["title"] = Value(std::move(title));
        row["snippet"] = Value(hit.snippets.empty() ? std::string() : hit.snippets.front().text);
        hits.emplace_back(std::move(row));
    }
    return answer::Data{PlainData(std::move(hits))};
}

AskAnswer tagged_for_plugin(const App& app, const script::ask::TaggedNotes& q) {
    if (!app.vault_path) return answer::Data{PlainData(ValueList{})};
    std::string_view tag = q.tag;
    while (tag.starts_with('#')) tag.remove_prefix(1);
    std::vector<std::string> paths;
    for (const std::filesystem::path& note : notes_with_tag(app.index, tag))
        paths.push_back(vault_relative_or_whole(note, *app.vault_path));
    return answer::Data{texts_answer(std::move(paths))};
}

AskAnswer properties_for_plugin(App& app, const script::ask::NoteProperties& q) {
    Result<std::filesystem::path> path = plugin_note_path(app, q.path);
    if (!path) return answer::Failed{path.error()};
    std::optional<std::string> text = read_note_text(app, *path);
    if (!text) return answer::Done{};
    Result<nlohmann::json> properties = script::front_matter_properties(*text);
    if (!properties) return answer::Failed{"its front matter can't be read: " + properties.error()};
    std::optional<PlainData> data = json_to_data(*properties);
    if (!data) return answer::Failed{"its front matter holds values a script can't take"};
    return answer::Data{std::move(*data)};
}

AskAnswer folder_note_for_plugin(App& app, const script::ask::FolderNote& q) {
    if (!app.vault_path || !app.fs) return answer::Failed{"there's no vault open"};
    const std::string_view folder = trimmed_folder(q.folder);
    std::filesystem::path disk = *app.vault_path;
    if (!folder.empty()) {
        std::optional<std::string> inside = normalize_vault_path(folder);
        if (!inside) return answer::Failed{curly_quoted(folder) + " isn't a path in the vault"};
        disk = *app.vault_path / std::filesystem::path(*inside);
    }
    std::optional<std::filesystem::path> note = find_folder_note(*app.fs, disk);
    if (!note) return answer::Done{};
    return answer::Data{PlainData(vault_relative_or_whole(*note, *app.vault_path))};
}

AskAnswer set_hidden_for_plugin(App& app, const script::ask::SetHidden& q) {
    if (!app.vault_path || !app.fs) return answer::Failed{"there's no vault open"};
    const std::string_view path = trimmed_folder(q.path);
    std::optional<std::string> inside = path.empty() ? std::nullopt : normalize_vault_path(path);
    if (!inside || !app.fs->exists(*inside)) return answer::Failed{"there's nothing at " + curly_quoted(path) + " in the vault"};
    (void)set_hidden(app, *app.vault_path / std::filesystem::path(*inside), q.hide);
    return answer::Done{};
}

AskAnswer hidden_for_plugin(const App& app) {
    const HiddenPaths& hidden = app.vault_state.hidden_paths;
    return answer::Data{texts_answer(std::vector<std::string>(hidden.begin(), hidden.end()))};
}

}  // namespace tavrik
