#include "app/notes/documents/rename_entry.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "app/notes/documents/board_links.h"
#include "app/notes/documents/document_files.h"
#include "app/notes/documents/favourite_list.h"
#include "app/notes/documents/note_names.h"
#include "app/notes/documents/note_writes.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/process/vault/index_behind.h"
#include "app/process/record/app_settings.h"
#include "app/process/record/app.h"
#include "app/process/timing_seam.h"
#include "app/desktop/shell.h"
#include "core/daily/daily_note.h"
#include "core/dates/dates.h"
#include "core/history/history_store.h"
#include "core/history/kept_undo.h"
#include "core/markdown/links.h"
#include "core/vault/hidden_paths.h"
#include "core/vault/chunk_pool.h"
#include "core/vault/index_queries.h"
#include "core/vault/manual_order.h"
#include "core/vault/link_lookup.h"
#include "core/vault/link_target.h"
#include "core/vault/note_path.h"
#include "core/vault/path_compare.h"
#include "core/vault/state_writer.h"
#include "core/vault/vault_tree.h"
#include "fs/vault_path.h"
#include "shared/text_case.h"

namespace tavrik {
namespace {

OpenNote* tab_of(App& app, const std::filesystem::path& path) {
    for (OpenNote& note : app.notes) {
        if (note.path == path) return &note;
    }
    return nullptr;
}

std::string quoted_name(const std::filesystem::path& path) { return "\u201c" + file_stem_text(path) + "\u201d"; }

// Inside the vault a path counts from its root, so a rewrite never writes the names of the
// folders above the vault into a link.
std::filesystem::path from_root(const App& app, const std::filesystem::path& path) {
    if (app.vault_path) {
        if (std::optional<std::filesystem::path> rest = vault::strip_root(path, *app.vault_path); rest && !rest->empty())
            return *rest;
    }
    return path;
}

// A "|" in a Markdown link's target would end the name links are resolved by: written %7C.
std::optional<std::string> bars_escaped(LinkKind kind, std::optional<std::string> target) {
    if (!target || kind == LinkKind::Wiki) return target;
    std::string out;
    for (char c : *target) out += c == '|' ? std::string("%7C") : std::string(1, c);
    return out;
}

// A link target written afresh for the item at `place`: from the vault's top for a wiki link,
// from the linking note's folder otherwise, with the extension only when the link wrote the
// item's old name with it. None when the link doesn't name `item` or its kind can't hold the
// text.
std::optional<std::string> fresh_target(const App& app, const NoteLink& link, const std::filesystem::path& item,
                                        const std::filesystem::path& place, const std::filesystem::path& note) {
    const std::string decoded = percent_decode(link.target);
    const std::size_t cut = decoded.find_last_of("/\\");
    const std::string last = lower_text(cut == std::string::npos ? decoded : decoded.substr(cut + 1));
    const std::filesystem::path old_name = item.filename();
    const bool with_extension = last == lower_text(old_name.string());
    if (!with_extension && !(is_note_path(old_name.native()) && last == lower_text(old_name.stem().string())))
        return std::nullopt;
    std::filesystem::path written =
        link.kind == LinkKind::Wiki ? from_root(app, place) : place.lexically_relative(note.parent_path());
    if (written.empty()) return std::nullopt;
    if (!with_extension) written.replace_extension();
    return bars_escaped(link.kind, encode_link_target(link.kind, written.generic_string()));
}

// The link's new target: its trailing segments replaced; when the link names the item with
// more folders than its new place has, the new place written afresh. None when it can't be
// written in the link's kind.
std::optional<std::string> rewrite_target(const App& app, const NoteLink& link, const std::filesystem::path& resolved,
                                          const std::filesystem::path& moved, const std::filesystem::path& note) {
    if (std::optional<std::string> target =
            rewrite_link_target(link.target, from_root(app, resolved), from_root(app, moved), link.kind))
        return bars_escaped(link.kind, std::move(target));
    return fresh_target(app, link, resolved, moved, note);
}

// The text a link's target is resolved from: wiki targets as written, others decoded.
std::string resolvable(const NoteLink& link, std::string_view target) {
    return link.kind == LinkKind::Wiki ? std::string(target) : percent_decode(target);
}

// A Markdown link names its file by a path from the note's folder; a wiki link only when it
// names folders too (a bare name is looked up by that name).
bool names_by_path(const NoteLink& link) {
    if (link.kind != LinkKind::Wiki) return true;
    const std::string_view target = link.target;
    return target.substr(0, target.find_first_of("|#")).find_first_of("/\\") != std::string_view::npos;
}

bool hits_file(const std::string* hit, const std::string& file) { return hit && *hit == file; }

// Where a link's path starts for every reader: a Markdown link's at its note's folder, a wiki
// link's there or at the vault's top.
bool from_root(const NoteLink& link) { return link.kind == LinkKind::Wiki; }

bool still_there(const App& app, const std::filesystem::path& path) {
    if (std::optional<std::string> inside = path_in_vault(app, path); inside && app.fs) return app.fs->exists(*inside);
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

std::string trimmed(std::string_view text, bool slashes) {
    const std::string_view cut = slashes ? " \t\r\n/" : " \t\r\n";
    const std::size_t first = text.find_first_not_of(cut);
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(cut) - first + 1));
}

// Folder and template settings that lay at or under the moved item take its new place; true
// when any changed.
bool repoint_settings(App& app, const Repoint& repoint) {
    if (!app.vault_path) return false;
    const std::filesystem::path& root = *app.vault_path;
    struct Named {
        std::string* value;
        bool is_template;
    };
    Settings& s = app.settings;
    const Named named[] = {{&s.daily_folder, false},    {&s.weekly_folder, false},   {&s.monthly_folder, false},
                           {&s.daily_template, true},   {&s.weekly_template, true},  {&s.monthly_template, true},
                           {&s.templates_folder, false}, {&s.attachment_folder, false}};
    bool changed = false;
    for (const Named& setting : named) {
        std::string value = trimmed(*setting.value, !setting.is_template);
        if (setting.value == &s.templates_folder && value.empty()) value = "Templates";
        if (setting.value == &s.attachment_folder && trimmed(*setting.value, false).starts_with("./")) continue;
        if (value.empty()) continue;
        const std::filesystem::path disk = setting.is_template ? note_path_in(root, value) : root / value;
        const std::optional<std::filesystem::path> moved = repoint(disk);
        if (!moved) continue;
        const std::optional<std::string> inside = vault_path_of(root, *moved);
        if (!inside || *inside == *setting.value) continue;
        *setting.value = *inside;
        changed = true;
    }
    return changed;
}

// Board files of the vault (as it was before the move) whose file cards pointed at the moved
// item are written with the new paths; open boards change theirs in one undo step and save. The
// link lookup lists them: unlike the tree, it already follows the renames made since the last
// scan.
void repoint_board_files_on_disk(App& app, const Repoint& repoint) {
    if (!app.vault_path) return;
    std::vector<std::filesystem::path> boards;
    for (const std::string* file : app.links.boards) {
        const std::filesystem::path path(*file);
        boards.push_back(repoint(path).value_or(path));
    }
    for (const std::filesystem::path& board : boards) {
        auto open = std::find_if(app.boards.begin(), app.boards.end(),
                                 [&](const OpenBoard& tab) { return tab.path == board; });
        if (open != app.boards.end()) {
            if (open->editor) open->editor->repoint_file_cards(moved_card_path(*app.vault_path, repoint));
            continue;
        }
        FsResult<std::string> text = read_text_anywhere(app, board);
        if (!text) continue;
        if (std::optional<std::string> changed = repoint_board_files(*text, *app.vault_path, repoint))
            (void)write_file(app, board, *changed);
    }
}

// The manual order, the favourites and the hidden list follow the item; each file is written
// only when its list changed.
void repoint_state_files(App& app, const std::filesystem::path& old_path, const std::filesystem::path& new_path) {
    if (!app.vault_path || !app.fs) return;
    VaultState& state = app.vault_state;
    const std::filesystem::path& root = *app.vault_path;
    if (rename_in_order(state.note_order, root, old_path, new_path)) write_order_file(state.note_order, app.fs);
    repoint_favourites(app, old_path, new_path);
    if (move_hidden_paths(state.hidden_paths, root, old_path, new_path)) {
        write_hidden_file(state.hidden_paths, app.fs);
        state.hidden_set = hidden_disk_paths(state.hidden_paths, root);
    }
}

// Collapsed folders and the sidebar's selection follow the move.
void repoint_sidebar(App& app, const std::filesystem::path& old_path, const std::filesystem::path& new_path,
                     const Repoint& repoint) {
    if (app.vault_path) {
        std::set<std::string> collapsed;
        for (const std::string& folder : app.sidebar_collapsed)
            collapsed.insert(repoint_path(old_path, new_path, app, disk_path_of(*app.vault_path, folder)).value_or(folder));
        app.sidebar_collapsed = std::move(collapsed);
    }
    if (app.sidebar_selection) {
        if (std::optional<std::filesystem::path> moved = repoint(*app.sidebar_selection)) app.sidebar_selection = *moved;
    }
}

// The keys a file has in a lookup, made as a lookup built from the tree makes them.
struct FileKeys {
    bool note = false;
    std::optional<std::string> path;  // notes below the root only
    std::string name;
};

// A file's name in the tree: notes, boards and drawings without their extension.
std::string_view tree_name(std::string_view file) {
    const std::string_view name = note_path_name(file).value_or(file);
    if (is_note_path(file) || is_board_file(file) || is_drawing_file(file)) return note_path_stem(name).value_or(name);
    return name;
}

FileKeys keys_of(const std::filesystem::path& root, const std::string& file) {
    FileKeys keys;
    keys.note = is_note_path(file);
    keys.name = lower_text(tree_name(file));
    if (!keys.note) return keys;
    const std::optional<std::string_view> rest = path_remainder(file, root.native());
    if (!rest) return keys;
    std::string relative;
    PathComponents parts(*rest);
    while (std::optional<std::string_view> part = parts.next()) {
        if (!relative.empty()) relative.push_back('/');
        relative.append(*part);
    }
    if (std::optional<std::string_view> ext = note_path_extension(relative)) relative.resize(relative.size() - ext->size() - 1);
    keys.path = lower_text(relative);
    return keys;
}

// The file's tree name lower-cased, as its name key has it, into `out`, which keeps its buffer
// from call to call: run over every file of the vault, it looks at the last component alone and
// lower-cases ASCII by hand.
void lower_name_into(std::string_view file, std::string& out) {
    const std::size_t slash = file.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
    out.clear();
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            out = lower_text(tree_name(file));
            return;
        }
        out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    const std::size_t dot = out.rfind('.');
    if (dot == std::string::npos || dot == 0) return;
    const std::string_view ext = std::string_view(out).substr(dot + 1);
    if (ext == "md" || ext == "markdown" || ext == "txt" || ext == "canvas" || ext == "excalidraw") out.resize(dot);
}

// a comes before b in the tree: at the first component they differ in, a folder before a file,
// then the lower-cased tree names; siblings whose names only differ in case as their bytes do.
bool tree_before(const std::filesystem::path& root, std::string_view a, std::string_view b) {
    const std::string_view below_a = path_remainder(a, root.native()).value_or(a);
    const std::string_view below_b = path_remainder(b, root.native()).value_or(b);
    PathComponents x(below_a), y(below_b);
    for (;;) {
        const std::optional<std::string_view> p = x.next();
        const std::optional<std::string_view> q = y.next();
        if (!p || !q) return !p && q;
        if (*p == *q) continue;
        const bool p_file = x.rest().empty();
        const bool q_file = y.rest().empty();
        if (p_file != q_file) return q_file;
        const std::string p_key = lower_code_points_utf8(p_file ? tree_name(*p) : *p);
        const std::string q_key = lower_code_points_utf8(q_file ? tree_name(*q) : *q);
        return p_key != q_key ? p_key < q_key : *p < *q;
    }
}

using KeyMap = std::unordered_map<std::string, const std::string*>;

// The key goes to `file` when no file has it or `file` comes first in the tree; a key another
// file has is noted as shared under its table's letter.
void claim(KeyMap& map, LinkLookup& links, char letter, const std::string& key, const std::string* file) {
    auto [it, added] = map.try_emplace(key, file);
    if (added || it->second == file) return;
    links.shared_keys.insert(letter + key);
    if (tree_before(links.root, *file, *it->second)) it->second = file;
}

// The index's paths at or under `path`. A folder's are looked up by the files the tree lists
// under it, as the tree stands until the rescan after the move; a folder the tree lacks takes a
// look at every path, and what the tree missed the rescan puts right.
std::vector<SharedPath> indexed_at_or_under(const App& app, const std::filesystem::path& path) {
    // A note the index knows is its own key alone: no look through its folder's nodes, which a
    // folder of a hundred thousand notes makes long.
    if (auto known = app.index.paths.find(std::string_view(path.native())); known != app.index.paths.end())
        return {known->first};
    const VaultTreeNode* folder = find_tree_node(app.tree.nodes, path);
    if (!folder || !folder->is_folder()) return index_paths_at_or_under(app.index, path.native());
    std::vector<SharedPath> out;
    std::vector<const VaultTreeNode*> left{folder};
    while (!left.empty()) {
        const VaultTreeNode* node = left.back();
        left.pop_back();
        if (node->children) {
            for (const VaultTreeNode& child : *node->children) left.push_back(&child);
        } else if (auto known = app.index.paths.find(std::string_view(node->path.native())); known != app.index.paths.end()) {
            out.push_back(known->first);
        }
    }
    return out;
}

}  // namespace

void move_in_link_lookup(LinkLookup& links, const std::filesystem::path& from, const std::filesystem::path& to) {
    // Moved in place, the tables no longer stand for the tree they were filled from.
    links.tree_digest = 0;
    std::string_view from_text = from.native();
    std::string_view to_text = to.native();
    while (from_text.size() > 1 && from_text.ends_with('/')) from_text.remove_suffix(1);
    while (to_text.size() > 1 && to_text.ends_with('/')) to_text.remove_suffix(1);
    // The lookup's texts are the tree's, joined from the root as `from` was: a file moved alone
    // is found by its text, and a text prefix finds the files under a folder without splitting
    // every path into components. That look at every file keeps the others, for the names the
    // moved give up: the lookup's files are gone over once at the most.
    std::vector<std::pair<std::string, std::string>> moved;
    std::optional<std::vector<const std::string*>> stayed;
    if (const auto alone = links.files.find(from_text); alone != links.files.end() && *alone == from_text) {
        moved.emplace_back(*alone, std::string(to_text));
    } else {
        stayed.emplace();
        stayed->reserve(links.files.size());
        for (const std::string& file : links.files) {
            if (!file.starts_with(from_text) || (file.size() > from_text.size() && file[from_text.size()] != '/')) {
                stayed->push_back(&file);
                continue;
            }
            moved.emplace_back(file, std::string(to_text) + file.substr(from_text.size()));
        }
    }
    if (moved.empty()) return;
    // Moved out of the vault, the files leave the lookup.
    const bool stays = path_remainder(to_text, links.root.native()).has_value();

    // The keys moved files held are given up; a file that stayed may be next in line for them.
    struct Table {
        KeyMap& map;
        char letter;
        std::set<std::string> lost;
    };
    Table paths{links.note_paths, 'p', {}}, notes{links.note_names, 'n', {}}, others{links.file_names, 'f', {}};
    std::unordered_set<std::string> lost_names;
    auto give_up = [&](Table& table, const std::string& key, const std::string* file) {
        auto it = table.map.find(key);
        if (it == table.map.end() || it->second != file) return;
        table.map.erase(it);
        table.lost.insert(key);
    };
    for (const auto& [old_file, new_file] : moved) {
        const auto it = links.files.find(old_file);
        const FileKeys keys = keys_of(links.root, old_file);
        if (keys.path) give_up(paths, *keys.path, &*it);
        Table& names = keys.note ? notes : others;
        give_up(names, keys.name, &*it);
        // An unreadable entry is named in full, extension and all.
        give_up(names, lower_text(note_path_name(old_file).value_or(old_file)), &*it);
        std::string name;
        lower_name_into(old_file, name);
        lost_names.insert(std::move(name));
        links.boards.erase(&*it);
        links.files.erase(it);
    }
    auto take = [&](const std::string* file, bool lost_only) {
        const FileKeys keys = keys_of(links.root, *file);
        if (keys.path && (!lost_only || paths.lost.contains(*keys.path))) claim(paths.map, links, 'p', *keys.path, file);
        Table& names = keys.note ? notes : others;
        if (!lost_only || names.lost.contains(keys.name)) claim(names.map, links, names.letter, keys.name, file);
    };
    if (stays) {
        for (const auto& [old_file, new_file] : moved) {
            const std::string* file = &*links.files.insert(new_file).first;
            if (is_board_file(*file)) links.boards.insert(file);
            take(file, false);
        }
    }
    // A key no other file had goes to nobody: only the shared ones send the look below over
    // every file.
    for (Table* table : {&paths, &notes, &others}) {
        std::erase_if(table->lost, [&](const std::string& key) { return !links.shared_keys.contains(table->letter + key); });
    }
    if (paths.lost.empty() && notes.lost.empty() && others.lost.empty()) return;
    // Only a file of the same name can share a key: the rest are passed over on a cheap look at
    // their names.
    std::string name;
    auto take_if_named = [&](const std::string* file) {
        lower_name_into(*file, name);
        if (lost_names.contains(name)) take(file, true);
    };
    if (stayed) {
        for (const std::string* file : *stayed) take_if_named(file);
    } else {
        for (const std::string& file : links.files) take_if_named(&file);
    }
}

std::string links_not_updated(const std::vector<std::string>& failed) {
    std::string names;
    for (const std::string& name : failed) names += (names.empty() ? "\u201c" : ", \u201c") + name + "\u201d";
    return "Links in " + names + " couldn't be updated";
}

Repoint repoint_through(std::filesystem::path from, std::filesystem::path to) {
    return [from = std::move(from), to = std::move(to)](const std::filesystem::path& path)
               -> std::optional<std::filesystem::path> {
        std::optional<std::filesystem::path> rest = vault::strip_root(path, from);
        if (!rest) return std::nullopt;
        return rest->empty() ? to : to / *rest;
    };
}

std::optional<std::string> repoint_path(const std::filesystem::path& from, const std::filesystem::path& to,
                                        const App& app, const std::filesystem::path& path) {
    const std::optional<std::filesystem::path> moved = repoint_through(from, to)(path);
    if (!moved || !app.vault_path || !vault::strip_root(*moved, *app.vault_path)) return std::nullopt;
    if (std::optional<std::string> inside = vault_path_of(*app.vault_path, *moved)) return inside;
    return moved->string();
}

// How many times a note another program keeps writing is taken again before it is told as not
// updated.
constexpr int kRewriteTries = 3;

RewriteCounts rewrite_links_to(App& app, const std::filesystem::path& old_path, const Repoint& repoint,
                               const MovedNotes* moved) {
    const Repoint back = moved ? repoint_through(moved->to, old_path) : Repoint{};
    RewriteCounts counts;
    const std::string key = link_key_of(old_path.string());
    if (key.empty()) return counts;
    // Candidates by the path they had before the move (the index may know them by the new one
    // already); notes that moved are candidates too, as their own links may need new texts.
    std::vector<std::filesystem::path> candidates;
    auto before_of = [&](const std::filesystem::path& path) {
        if (back) {
            if (std::optional<std::filesystem::path> was = back(path)) return *was;
        }
        return path;
    };
    {
        SpanGuard span("rename: notes that may link to it");
        for (const std::filesystem::path& path : link_candidates(app.index, key)) candidates.push_back(before_of(path));
    }
    for (const OpenNote& note : app.notes) candidates.push_back(note.path);
    if (moved) candidates.insert(candidates.end(), moved->was.begin(), moved->was.end());
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

    // The notes not open in a tab are written together once every note's edits are known: each
    // write waits for its file to reach the disk, and one after another they held the frame for
    // as many such waits as notes. What each one's write made of the counts follows in the notes'
    // order, as they were taken.
    struct Written {
        std::filesystem::path candidate;
        std::filesystem::path location;
        std::string read;  // the text its edits were made in
        std::string text;
        std::string name;
        bool unwritable = false;
        std::size_t links = 0;
        std::set<std::size_t> places;
        bool done = false, ok = false;
        // Another program wrote it since it was read: not written, and taken again (`retried`).
        bool changed_meanwhile = false, retried = false;
    };
    std::vector<Written> writes;
    std::set<std::filesystem::path> unwritten;  // the locations of the writes not yet made
    std::vector<std::variant<std::size_t, std::string>> failed_in_order;  // a write's place, or a name
    const auto write_all = [&] {
        unwritten.clear();
        std::vector<Written*> pending;
        for (Written& w : writes)
            if (!w.done) pending.push_back(&w);
        const auto one = [&](std::size_t i) {
            Written& w = *pending[i];
            w.done = true;
            // What another program wrote since the read would be lost under this write.
            const FsResult<std::string> now = read_text_anywhere(app, w.location);
            if (!now || *now != w.read) {
                w.changed_meanwhile = true;
                return;
            }
            w.ok = static_cast<bool>(write_file(app, w.location, w.text));
        };
        if (pending.size() > 1 && run_on_chunk_pool(pending.size(), one)) return;
        for (std::size_t i = 0; i < pending.size(); ++i) one(i);
    };

    const auto take = [&](const std::filesystem::path& candidate) {
        const std::filesystem::path location = repoint(candidate).value_or(candidate);
        // A note another one's rewrite is to write is read as that write leaves it.
        if (unwritten.contains(location)) write_all();
        const bool note_moved = location != candidate;
        // A note that re-points yet is still in its place is merged away: it goes to the trash.
        if (note_moved && still_there(app, candidate)) return;
        OpenNote* tab = tab_of(app, candidate);
        std::string text;
        if (tab) {
            text = tab->editor.doc.rope().to_string();
        } else {
            FsResult<std::string> read = read_text_anywhere(app, location);
            if (!read) return;
            text = std::move(*read);
        }
        const std::filesystem::path folder = link_folder_of(app.links, candidate);
        std::vector<TextEdit> edits;
        std::set<std::size_t> places;  // of the edited links among the note's links
        bool unwritable = false;
        const std::vector<NoteLink> links = note_links(text);
        for (std::size_t place = 0; place < links.size(); ++place) {
            const NoteLink& link = links[place];
            // An outside address is never a vault file, whatever name it ends in.
            if (link.kind != LinkKind::Wiki && has_url_scheme(link.target)) continue;
            const std::string written = resolvable(link, link.target);
            const std::string* resolved = resolve_link(app.links, folder, written);
            if (!resolved) continue;
            std::optional<std::filesystem::path> moved = repoint(*resolved);
            if (!moved) {
                if (!note_moved) continue;
                // The note moved, what it links to did not: a target written from the old folder
                // may name something else, or nothing, from the new one. One that found its file
                // by path must still find it by path: the name lookup landing on the same file
                // is no path that any other reader of the file follows.
                const std::filesystem::path here = link_folder_of(app.links, location);
                const bool by_path =
                    names_by_path(link) && hits_file(resolve_link_by_path(app.links, folder, written, from_root(link)), *resolved);
                auto finds = [&](const std::string& target) {
                    return hits_file(by_path ? resolve_link_by_path(app.links, here, target, from_root(link))
                                             : resolve_link(app.links, here, target),
                                     *resolved);
                };
                if (finds(written)) continue;
                std::optional<std::string> fresh = fresh_target(app, link, *resolved, *resolved, location);
                if (!fresh || !finds(resolvable(link, *fresh))) {
                    unwritable = true;
                    continue;
                }
                edits.push_back(TextEdit{link.start, link.end, std::move(*fresh)});
                places.insert(place);
                continue;
            }
            std::optional<std::string> target = rewrite_target(app, link, *resolved, *moved, location);
            if (!target) {
                unwritable = true;
                continue;
            }
            // What it links to moved: a link that found its file by path must find it by path
            // at its new place, which the trailing segments alone miss when folders above them
            // changed too. The lookup knows the files as they were; `after_move` is where they are.
            if (names_by_path(link) && hits_file(resolve_link_by_path(app.links, folder, written, from_root(link)), *resolved)) {
                const std::filesystem::path here = link_folder_of(app.links, location);
                auto after_move = [&](const std::string& path) {
                    if (same_path(path, moved->native())) return true;
                    if (app.links.files.contains(std::string_view(path)) && !repoint(path)) return true;
                    if (!back) return false;
                    const std::optional<std::filesystem::path> was = back(path);
                    return was && app.links.files.contains(std::string_view(was->native()));
                };
                auto finds = [&](const std::string& candidate) {
                    const std::optional<std::string> hit = resolve_link_by_path_among(
                        app.links.root, here, resolvable(link, candidate), after_move, from_root(link));
                    return hit && same_path(*hit, moved->native());
                };
                if (!finds(*target)) {
                    std::optional<std::string> fresh = fresh_target(app, link, *resolved, *moved, location);
                    if (fresh && finds(*fresh)) target = std::move(fresh);
                }
            }
            if (*target == link.target) continue;
            edits.push_back(TextEdit{link.start, link.end, std::move(*target)});
            places.insert(place);
        }
        const std::string name = tab ? tab->title : file_stem_text(location);
        if (unwritable) failed_in_order.emplace_back(name);
        if (edits.empty()) return;
        std::sort(edits.begin(), edits.end(), [](const TextEdit& a, const TextEdit& b) { return a.start < b.start; });
        if (tab) {
            if (tab->read_only) {
                if (!unwritable) failed_in_order.emplace_back(name);
                return;
            }
            const std::size_t from = edits.front().start;
            const std::size_t to = edits.back().end;
            edits = shift_edits(std::move(edits), from);
            const std::string span = apply_text_edits(std::string_view(text).substr(from, to - from), edits);
            const Rope& rope = tab->editor.doc.rope();
            const CharIdx start = rope.byte_to_char(ByteIdx{from});
            const CharIdx end = rope.byte_to_char(ByteIdx{to});
            if (!tab->editor.doc.replace_range(start, end, span)) {
                if (!unwritable) failed_in_order.emplace_back(name);
                return;
            }
        } else {
            failed_in_order.emplace_back(writes.size());
            unwritten.insert(location);
            std::string edited = apply_text_edits(text, edits);
            writes.push_back({candidate, location, std::move(text), std::move(edited), name, unwritable, edits.size(),
                              std::move(places)});
            return;
        }
        counts.links += edits.size();
        counts.notes += 1;
        counts.rewritten.emplace(location, std::move(places));
    };
    for (const std::filesystem::path& candidate : candidates) take(candidate);
    write_all();
    // A note another program wrote between its read and its write is taken again from what that
    // program wrote, a few times at most; one still changing is told as not updated.
    for (int round = 0; round < kRewriteTries; ++round) {
        std::vector<std::filesystem::path> again;
        for (Written& w : writes) {
            if (w.changed_meanwhile && !w.retried) {
                w.retried = true;
                again.push_back(w.candidate);
            }
        }
        if (again.empty()) break;
        for (const std::filesystem::path& candidate : again) take(candidate);
        write_all();
    }
    for (Written& w : writes) {
        if (!w.ok) continue;
        if (path_in_vault(app, w.location)) update_note_entry(app.index, w.location, w.text);
        counts.links += w.links;
        counts.notes += 1;
        counts.rewritten.emplace(w.location, std::move(w.places));
    }
    for (const auto& entry : failed_in_order) {
        if (const std::string* name = std::get_if<std::string>(&entry)) {
            counts.failed.push_back(*name);
        } else if (const Written& w = writes[std::get<std::size_t>(entry)]; !w.ok && !w.unwritable && !w.retried) {
            counts.failed.push_back(w.name);
        }
    }
    // A note taken again may be told twice.
    std::set<std::string> told;
    std::erase_if(counts.failed, [&](const std::string& name) { return !told.insert(name).second; });
    return counts;
}

RewriteCounts joined_counts(RewriteCounts earlier, RewriteCounts later, const Repoint& later_move) {
    RewriteCounts out = std::move(later);
    // The later rewrite read each note as the earlier one left it, so a link keeps its place.
    for (auto& [note, places] : earlier.rewritten)
        out.rewritten[later_move(note).value_or(note)].merge(places);
    out.links = 0;
    for (const auto& [note, places] : out.rewritten) out.links += places.size();
    out.notes = out.rewritten.size();
    for (std::string& name : out.failed) {
        if (std::find(earlier.failed.begin(), earlier.failed.end(), name) == earlier.failed.end())
            earlier.failed.push_back(std::move(name));
    }
    out.failed = std::move(earlier.failed);
    return out;
}

void move_kept_undo(App& app, std::string_view old_note, std::string_view new_note) {
    if (!app.fs) return;
    std::optional<std::string> from = undo_file_path(old_note);
    std::optional<std::string> to = undo_file_path(new_note);
    if (!from || !to || *from == *to) return;
    // A kept-undo write of the old name still queued would land after the move.
    if (!wait_for_state_writes(std::chrono::steady_clock::now() + kNoteWriteWait)) return;
    if (app.fs->exists(*from)) (void)app.fs->rename(*from, *to);
}

FsResult<RewriteCounts> rename_entry(App& app, const std::filesystem::path& old_path,
                                     const std::filesystem::path& new_path, double now) {
    // The notes that link to it are found from every note's links.
    wait_for_index_behind(app, now);
    const Repoint repoint = repoint_through(old_path, new_path);
    std::vector<std::filesystem::path> writing;
    for (const auto& [path, flight] : app.writes_in_flight) {
        if (repoint(path)) writing.push_back(path);
    }
    if (!wait_for_note_writes(app, writing, now))
        return fs_other("a save of " + quoted_name(writing.front()) + " is still being written; try again in a moment");

    {
        SpanGuard span("rename: moved on disk");
        if (FsResult<void> moved = move_path(app, old_path, new_path); !moved) return std::move(moved).take_fs_error();
    }
    std::optional<SpanGuard> index_span;
    index_span.emplace("rename: index and history");

    const std::optional<std::string> old_inside = path_in_vault(app, old_path);
    const std::optional<std::string> new_inside = path_in_vault(app, new_path);
    // Notes the index knew at or under the old path, for their versions and kept undo.
    const std::vector<SharedPath> moved_keys = indexed_at_or_under(app, old_path);
    MovedNotes moved{.to = new_path, .was = {}};
    for (const SharedPath& path : moved_keys) {
        std::filesystem::path p(*path);
        if (repoint(p)) moved.was.push_back(std::move(p));
    }
    if (old_inside && new_inside) {
        std::optional<HistoryStore> store;
        if (!app.device_id.empty()) store.emplace(HistoryStore::open(app.fs, app.device_id));
        for (const std::filesystem::path& note : moved.was) {
            std::optional<std::string> from = path_in_vault(app, note);
            std::optional<std::string> to = path_in_vault(app, *repoint(note));
            if (!from || !to) continue;
            if (store) (void)store->record_move(*from, *to, unix_now());
            move_kept_undo(app, *from, *to);
        }
        rename_in_index(app.index, old_path, new_path, &moved_keys);
        (void)app.search.rename_notes(old_path.string(), new_path.string());
    } else {
        moved.was.clear();  // the index still knows them by their old paths
    }

    if (is_note_path(new_path.native())) {
        emit_event(app, app_events::NoteRenamed{old_path.string(), new_path.string()});
    }

    index_span.reset();
    RewriteCounts counts;
    {
        SpanGuard span("rename: links rewritten");
        counts = rewrite_links_to(app, old_path, repoint, &moved);
    }
    // A scan already running read the vault before this: its result gives way to a new scan.
    app.index_generation += 1;

    for (OpenNote& note : app.notes) {
        std::optional<std::filesystem::path> moved = repoint(note.path);
        if (!moved) continue;
        note.path = *moved;
        note.title = file_stem_text(*moved);
        note.name_from_title = false;
    }
    for (OpenBoard& board : app.boards) {
        if (std::optional<std::filesystem::path> moved = repoint(board.path)) board.path = *moved;
    }
    for (OpenDrawing& drawing : app.drawings) {
        if (std::optional<std::filesystem::path> moved = repoint(drawing.path)) drawing.path = *moved;
    }
    if (repoint_settings(app, repoint)) save_settings(app);
    repoint_state_files(app, old_path, new_path);
    repoint_board_files_on_disk(app, repoint);
    repoint_sidebar(app, old_path, new_path, repoint);
    // Everything above read the lookup as it was before the move; a rename that follows before
    // the rescan lands must find the files where they are now.
    move_in_link_lookup(app.links, old_path, new_path);
    {
        SpanGuard span("rename: rescan");
        rescan_vault_and_workspace(app);
    }
    if (!counts.failed.empty()) set_status(app, links_not_updated(counts.failed), now);
    return counts;
}

}  // namespace tavrik
