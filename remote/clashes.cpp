#include "remote/remote_state.h"

#include <algorithm>

#include "fs/vault_path.h"
#include "shared/blake3.h"

namespace tavrik::remote {

// The node made here and not sent yet that sits where the server's new node lands, with
// that path: the landing is its parent's path, known here or landing in the same reply
// (the caller holds the lock).
std::optional<std::pair<std::string, std::string>> RemoteState::local_clash(const Node& n,
                                                              const std::map<std::string, const Node*>& in_reply) {
    std::function<std::optional<std::string>(const Node&, int)> landing = [&](const Node& at, int depth) -> std::optional<std::string> {
        if (!usable_name(at.name) || depth > 512) return std::nullopt;
        if (!at.parent) return at.name;
        std::optional<std::string> above;
        if (auto p = paths().find(*at.parent); p != paths().end()) above = p->second;
        else if (auto r = in_reply.find(*at.parent); r != in_reply.end() && !r->second->deleted)
            above = landing(*r->second, depth + 1);
        if (!above) return std::nullopt;
        return *above + "/" + at.name;
    };
    const std::optional<std::string> path = landing(n, 0);
    if (!path) return std::nullopt;
    auto unsent = [&](const std::string& id) {
        const Local& l = saved.nodes.at(id);
        return !l.on_server && !l.gone;
    };
    auto owner = id_by_path.find(*path);
    if (owner == id_by_path.end()) return std::nullopt;
    if (unsent(owner->second)) return std::pair{*path, owner->second};
    if (shared_paths.count(*path))  // more than one node gives the path: any made here
        for (const auto& [id, p] : path_cache)
            if (p == *path && unsent(id)) return std::pair{*path, id};
    return std::nullopt;
}


// The clashes of the reply's new nodes, with the server's documents of clashing pages
// fetched (without the lock).
std::map<std::string, RemoteState::Clash> RemoteState::find_clashes(const Changes& changes) {
    std::map<std::string, Clash> out;
    {
        std::lock_guard g(lock);
        paths();
        std::map<std::string, const Node*> in_reply;
        for (const Node& n : changes.nodes) in_reply.emplace(n.id, &n);
        for (const Node& n : changes.nodes) {
            if (n.deleted || saved.nodes.count(n.id)) continue;
            if (auto clash = local_clash(n, in_reply)) out.emplace(n.id, Clash{clash->second, clash->first, std::nullopt});
        }
    }
    for (auto& [id, clash] : out) {
        const auto& node_id = id;  // a structured binding can't be captured before clang 16
        const bool page = std::any_of(changes.nodes.begin(), changes.nodes.end(),
                                      [&](const Node& n) { return n.id == node_id && n.kind == NodeKind::Page; });
        if (!page) continue;
        ServerResult<std::string> whole = client->get_page(remote.vault, id, {});
        if (!whole) continue;
        clash.theirs = check_page_bytes(bytes_of(*whole));
    }
    return out;
}

RemoteState::NameParts RemoteState::name_parts(const std::string& path) {
    const std::optional<std::string> parent = parent_of(path);
    const std::optional<std::string_view> ext = extension_of(path);
    return {parent ? *parent + "/" : "", std::string(file_stem_of(path)), ext ? "." + std::string(*ext) : ""};
}


// The first free copy name beside `path` ("{stem} (this computer){ext}", then "(this
// computer N)" up to `most`), else one with the node's id (the caller holds the lock).
std::string RemoteState::copy_name_beside(const std::string& path, int most, const std::string& id) {
    const NameParts p = name_parts(path);
    paths();
    for (int n = 1; n <= most; ++n) {
        const std::string candidate =
            p.stem + (n == 1 ? " (this computer)" : " (this computer " + std::to_string(n) + ")") + p.ext;
        if (!disk.exists(p.folder + candidate) && !id_by_path.count(p.folder + candidate)) return candidate;
    }
    return id_copy_name(path, id);
}

std::string RemoteState::id_copy_name(const std::string& path, const std::string& id) {
    const NameParts p = name_parts(path);
    return p.stem + " (this computer " + id + ")" + p.ext;
}


// Moves the file at `path` beside itself under a copy name; the name taken, or none when
// even the one with the node's id couldn't be used (the caller holds the lock).
std::optional<std::string> RemoteState::move_beside(const std::string& path, int most, const std::string& id) {
    const std::string folder = name_parts(path).folder;
    std::string copy = copy_name_beside(path, most, id);
    if (!disk.rename(path, folder + copy)) {
        const std::string by_id = id_copy_name(path, id);
        if (copy == by_id || disk.exists(folder + by_id) || !disk.rename(path, folder + by_id)) return std::nullopt;
        copy = by_id;
    }
    mirror_moves.emplace_back(path, folder + copy);
    return copy;
}


// A new server node where a node made here sits: the same thing is adopted (true: nothing
// to download); else the local one moves aside under a copy name and is sent as new.
bool RemoteState::settle_clash(const Node& n, Clash& clash) {
    auto it = saved.nodes.find(clash.local);
    if (it == saved.nodes.end() || it->second.on_server || it->second.gone) return false;
    Local& mine = it->second;
    bool same = false;
    if (mine.kind == n.kind) {
        if (n.kind == NodeKind::Folder) same = true;
        if (n.kind == NodeKind::File) {
            std::optional<std::string> hash = mine.hash;
            if (auto bytes = disk.read(clash.path)) hash = blake3_hex(*bytes);
            same = hash == n.hash;
        }
        if (n.kind == NodeKind::Page && clash.theirs) {
            auto text = disk.read(clash.path);
            same = text && *text == crdt::page_text(*clash.theirs);
        }
    }
    if (same) {
        for (auto& [id, l] : saved.nodes)
            if (l.parent == clash.local) l.parent = n.id;
        std::vector<std::uint8_t> pushed;
        if (clash.theirs) {
            pushed = crdt::page_version(*clash.theirs);
            put_doc(n.id, std::move(*clash.theirs));
        }
        drop_doc(clash.local);
        written_versions.erase(clash.local);
        fetched_at.erase(clash.local);
        saved.nodes.erase(clash.local);
        saved.nodes[n.id] = Local{.parent = n.parent, .name = n.name, .kind = n.kind, .hash = n.hash, .base = n.hash,
                                  .on_server = true, .pushed = std::move(pushed)};
        nodes_changed();
        return true;
    }
    if (std::optional<std::string> copy = move_beside(clash.path, 99, clash.local)) {
        mine.name = *copy;
        nodes_changed();
        queue_notice("“" + clash.path + "” was made here and on the server both. Yours is beside it as “" + *copy + "”.");
    }
    return false;
}


// A file changed here and on the server both: this computer's bytes move beside the
// server's as "{stem} (this computer){ext}" (or "(this computer N)"), a new node sent as
// new, and the server's version comes down in its place.
void RemoteState::keep_beside(const std::string& id, const std::string& path) {
    std::map<std::string, std::string> paths_now;
    {
        std::lock_guard g(lock);
        const std::optional<std::string> copy = move_beside(path, 100, id);
        if (!copy) {
            saved.nodes.at(id).stuck = true;
            return;
        }
        Local& original = saved.nodes.at(id);
        Local mine = original;
        mine.name = *copy;
        mine.on_server = false;
        mine.edited = true;
        mine.moved = false;
        mine.base.reset();
        mine.theirs.reset();
        saved.nodes[new_node_id()] = std::move(mine);
        original.edited = false;
        original.hash.reset();
        nodes_changed();
        paths_now = paths();
        queue_notice("“" + path + "” was changed by someone else too. Theirs keeps the name, and yours is beside it as “" +
                     *copy + "”.");
    }
    download_file(id, paths_now);
}

}  // namespace tavrik::remote
