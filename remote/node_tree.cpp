#include "remote/remote_state.h"

#include <algorithm>
#include <limits>
#include <set>

#include <stb/stb_image.h>

#include "fs/vault_path.h"
#include "shared/blake3.h"

namespace tavrik::remote {

// A picture's width and height from its header; none when it isn't one or either is 0.
std::optional<std::array<std::uint32_t, 2>> picture_header_size(std::string_view bytes) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &w, &h, &channels))
        return std::nullopt;
    if (w < 1 || h < 1) return std::nullopt;
    return std::array<std::uint32_t, 2>{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
}

bool settled_node(const std::string& id, const Local& local, const std::set<std::string>& listed) {
    return local.on_server && (local.stuck || !(local.gone || local.moved || local.edited)) && !listed.count(id);
}

bool kind_fits_path(std::string_view path, NodeKind kind) {
    return kind == NodeKind::Folder || kept_kind(path) == kind;
}

std::map<std::string, std::string> node_paths(const std::map<std::string, Local>& nodes) {
    std::map<std::string, std::string> out;
    std::set<std::string> failed;
    // Resolves one node, parents first; `on_way` catches cycles.
    std::function<std::optional<std::string>(const std::string&, std::set<std::string>&)> resolve =
        [&](const std::string& id, std::set<std::string>& on_way) -> std::optional<std::string> {
        if (auto done = out.find(id); done != out.end()) return done->second;
        if (failed.count(id) || !on_way.insert(id).second) return std::nullopt;
        auto it = nodes.find(id);
        if (it == nodes.end() || it->second.gone || !usable_name(it->second.name)) {
            failed.insert(id);
            return std::nullopt;
        }
        std::string path = it->second.name;
        if (const auto& parent = it->second.parent) {
            auto p = nodes.find(*parent);
            std::optional<std::string> above =
                (p == nodes.end() || p->second.kind != NodeKind::Folder) ? std::nullopt : resolve(*parent, on_way);
            if (!above) {
                failed.insert(id);
                return std::nullopt;
            }
            path = *above + "/" + path;
        }
        if (!normalize_vault_path(path)) {
            failed.insert(id);
            return std::nullopt;
        }
        out.emplace(id, path);
        return path;
    };
    for (const auto& [id, local] : nodes) {
        std::set<std::string> on_way;
        resolve(id, on_way);
    }
    return out;
}

// A node just made at the path goes into the index as it stands, rather than the index
// being worked out again for every recorded file.
void RemoteState::node_made(const std::string& id, const std::string& path) {
    const std::optional<std::string> normal = normalize_vault_path(path);
    if (!paths_valid || !normal || *normal != path || !usable_name(file_name_of(path))) {
        nodes_changed();
        return;
    }
    path_cache[id] = path;
    if (!id_by_path.emplace(path, id).second) shared_paths.insert(path);
}

// The mirror paths of all the nodes worked out anew (the caller holds the lock).
void RemoteState::rebuild_path_index() {
    path_cache = node_paths(saved.nodes);
    id_by_path.clear();
    shared_paths.clear();
    for (const auto& [id, path] : path_cache)
        if (!id_by_path.emplace(path, id).second) shared_paths.insert(path);
    paths_valid = true;
}

const std::map<std::string, std::string>& RemoteState::paths() {
    if (!paths_valid) rebuild_path_index();
    return path_cache;
}


// Whether the path is the node's alone (the caller holds the lock).
bool RemoteState::owns_path(const std::string& id, const std::string& path) {
    paths();
    auto owner = id_by_path.find(path);
    return owner != id_by_path.end() && owner->second == id && !shared_paths.count(path);
}


// Whether the node's mirror path is a vault path with nothing at it (under the lock).
bool RemoteState::file_missing(const std::string& id) {
    auto p = paths().find(id);
    if (p == paths().end()) return false;
    const std::optional<std::string> path = vault_path_from_text(p->second);
    return path && !disk.exists(*path);
}


// ---- recording what is changed here (the caller holds the lock) ----

std::optional<std::string> RemoteState::node_at(std::string_view path) {
    paths();
    auto it = id_by_path.find(std::string(path));
    if (it == id_by_path.end()) return std::nullopt;
    return it->second;
}

std::optional<MovedSave> RemoteState::moved_save_place(std::string_view path, std::string_view bytes,
                                                       std::optional<std::uint64_t> set_out) {
    if (moved_away.empty() || node_at(path) || disk.exists(path)) return std::nullopt;
    std::string at(path);
    bool moved = false, untaken = false;
    for (std::size_t i = 0; i < moved_away.size(); ++i) {
        const auto& move = moved_away[i];
        const auto& [from, to] = move;
        if (at == from) {
            at = to;
        } else if (at.size() > from.size() && at.starts_with(from) && at[from.size()] == '/') {
            at = to + at.substr(from.size());
        } else {
            continue;
        }
        moved = true;
        untaken = untaken || (set_out && moved_at[i] >= *set_out) ||
                  std::find(mirror_moves.begin(), mirror_moves.end(), move) != mirror_moves.end();
    }
    if (!moved) return std::nullopt;
    const std::optional<std::string> id = node_at(at);
    if (!id) return std::nullopt;
    const Local& l = saved.nodes.at(*id);
    if (l.gone || kept_kind(path) != l.kind || !disk.exists(at)) return std::nullopt;
    const bool open_here = l.kind == NodeKind::Page && live->holds_text(*id);
    if (!untaken && !open_here) return std::nullopt;
    MovedSave out{std::move(at), std::nullopt};
    if (const crdt::PageDoc* doc = open_here ? doc_of(*id) : nullptr) {
        constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
        out.bytes = crdt::page_text(*doc);
        if (bytes.starts_with(kByteOrderMark) && !out.bytes->starts_with(kByteOrderMark))
            out.bytes->insert(0, kByteOrderMark);
        return out;
    }
    // No editor holds it: a write here since the save set out (its tab's last save, as it
    // closed) is newer than the save's bytes.
    const auto written = written_at.find(*id);
    out.overtaken = set_out && written != written_at.end() && written->second >= *set_out;
    return out;
}


// Folder nodes for the folder and every folder above it, made (unsent) where missing; the
// folder's id, none for the top level.
std::optional<std::string> RemoteState::record_folder(const std::optional<std::string>& path) {
    if (!path || path->empty()) return std::nullopt;
    std::optional<std::string> above;
    std::size_t at = 0;
    for (;;) {
        const std::size_t slash = path->find('/', at);
        const std::string prefix = path->substr(0, slash);
        std::optional<std::string> id = node_at(prefix);
        if (id && saved.nodes.at(*id).kind != NodeKind::Folder) {
            record_removal(*id);  // a file where the folder is now
            id.reset();
        }
        if (!id) {
            id = new_node_id();
            saved.nodes[*id] = Local{.parent = above, .name = std::string(file_name_of(prefix)), .kind = NodeKind::Folder};
            node_made(*id, prefix);
            in_mirror.insert(*id);
        }
        above = id;
        if (slash == std::string::npos) return above;
        at = slash + 1;
    }
}


// The file at the path now holds these bytes; files of a kind not kept are not recorded.
void RemoteState::record_local_change(std::string_view path, std::string_view bytes) {
    const std::optional<NodeKind> kind = kept_kind(path);
    if (!kind) return;
    std::optional<std::string> id = node_at(path);
    if (id && saved.nodes.at(*id).kind != *kind) {
        record_removal(*id);  // a folder or another kind of file was here
        id.reset();
    }
    if (!id) {
        const std::optional<std::string> parent = record_folder(parent_of(path));
        id = new_node_id();
        saved.nodes[*id] = Local{.parent = parent, .name = std::string(file_name_of(path)), .kind = *kind};
        node_made(*id, std::string(path));
    }
    Local& l = saved.nodes.at(*id);
    l.stuck = false;
    written_at[*id] = mirror_changes++;
    in_mirror.insert(*id);
    if (*kind == NodeKind::Page) {
        const crdt::PageDoc* doc = doc_of(*id);
        const bool held = doc && crdt::page_text(*doc) == bytes;
        if (!l.on_server || !held) l.edited = true;
        // An open page's file is saved from the editor, whose text the document takes live.
        if (held || live->holds_text(*id)) l.text_hash = blake3_hex(bytes);
        if (live->holds_text(*id)) file_texts[*id] = std::string(bytes);
    } else if (const std::string digest = blake3_hex(bytes); l.hash != digest || !l.on_server) {
        l.hash = digest;
        l.size = picture_header_size(bytes);
        l.edited = true;
    }
    mark_unsaved();
}


// Whatever is on disk at the path now: a file, or a folder with everything in it but what
// is hidden.
void RemoteState::record_tree(std::string_view path) {
    FsResult<FsMeta> meta = disk.metadata(path);
    if (!meta) return;
    if (!meta->is_dir) {
        if (FsResult<std::string> bytes = disk.read(path)) record_local_change(path, *bytes);
        return;
    }
    (void)record_folder(std::string(path));
    auto listed = disk.list(path);
    if (!listed) return;
    for (const ListEntry& e : *listed) {
        if (e.name.starts_with(".") || e.is_link) continue;
        record_tree(std::string(path) + "/" + e.name);
    }
    mark_unsaved();
}


// The node and everything under it were deleted here; their records stay, gone, until the
// server has taken the deletion.
void RemoteState::record_removal(const std::string& id) {
    for (auto& [nid, l] : saved.nodes)
        if (!l.gone && (nid == id || is_below(saved, nid, id))) mark_gone(nid, l);
    nodes_changed();
    mark_unsaved();
}


// A rename or move done on disk: the node follows when its kind still fits the new name,
// else it is deleted and what arrived is new.
void RemoteState::record_rename(std::string_view from, std::string_view to) {
    const bool from_synced = !has_hidden_component(from);
    if (has_hidden_component(to)) {
        if (auto id = from_synced ? node_at(from) : std::nullopt) record_removal(*id);
        mark_unsaved();
        return;
    }
    const std::optional<std::string> moving = from_synced ? node_at(from) : std::nullopt;
    if (auto replaced = node_at(to); replaced && replaced != moving) record_removal(*replaced);
    auto it = moving ? saved.nodes.find(*moving) : saved.nodes.end();
    if (it != saved.nodes.end() && kind_fits_path(to, it->second.kind)) {
        const std::optional<std::string> parent = record_folder(parent_of(to));
        Local& l = saved.nodes.at(*moving);
        l.parent = parent;
        l.name = std::string(file_name_of(to));
        l.moved = true;
        l.stuck = false;
        nodes_changed();
    } else {
        if (moving) record_removal(*moving);
        record_tree(to);
    }
    mark_unsaved();
}


// Deleted here: what this computer last saw of it goes with the deletion, so the server can
// tell whether someone changed it since (the caller holds the lock).
void RemoteState::mark_gone(const std::string& id, Local& l) {
    if (l.gone) return;
    l.gone = true;
    l.stuck = false;
    l.seen.clear();
    if (l.kind == NodeKind::Page) {
        if (const crdt::PageDoc* doc = doc_of(id)) l.seen = crdt::page_version(*doc);
    }
    l.seen_hash = l.theirs ? l.theirs : l.base;
}


// The node and every gone node its deletion takes along on the server (the caller holds
// the lock): not one moved here, which is deleted on its own.
std::vector<std::string> RemoteState::gone_at_or_below(const std::string& id) {
    std::vector<std::string> out;
    for (const auto& [nid, l] : saved.nodes)
        if (l.gone && is_within_unmoved(saved, nid, id)) out.push_back(nid);
    return out;
}


// Whether a folder above the node is gone too, whose deletion takes this one along.
bool RemoteState::under_gone_folder(const Local& l) {
    std::optional<std::string> at = l.parent;
    for (int steps = 0; at && steps < 512; ++steps) {
        auto it = saved.nodes.find(*at);
        if (it == saved.nodes.end()) return false;
        if (it->second.gone) return true;
        if (it->second.moved) return false;
        at = it->second.parent;
    }
    return false;
}


Seen RemoteState::seen_of(const Local& l) {
    if (l.kind == NodeKind::Page) return SeenPage{l.seen};
    if (l.kind == NodeKind::File) return SeenFile{l.seen_hash};
    return SeenFolder{};
}


// The node and everything below it dropped here and from the records (the caller holds the lock).
void RemoteState::forget_node(const std::string& id) {
    std::vector<std::string> ids{id};
    for (const auto& [nid, l] : saved.nodes)
        if (is_below(saved, nid, id)) ids.push_back(nid);
    forget_nodes(ids);
}


void RemoteState::forget_nodes(const std::vector<std::string>& ids) {
    for (const std::string& id : ids) {
        saved.nodes.erase(id);
        drop_doc(id);
        written_at.erase(id);
        in_mirror.erase(id);
        fetched_at.erase(id);
        written_seq.erase(id);
        queued.pages.erase(id);
        queued.file_ids.erase(id);
        std::error_code ec;
        if (auto file = page_file(id)) std::filesystem::remove(*file, ec);
    }
    nodes_changed();
}

}  // namespace tavrik::remote
