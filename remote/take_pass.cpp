#include "remote/remote_state.h"

#include <algorithm>
#include <tuple>
#include <spdlog/spdlog.h>

#include "remote/stamp_lines.h"
#include "shared/blake3.h"

namespace tavrik::remote {

// One reply of the server applied: the records, then the mirror.
void RemoteState::apply(const Changes& changes) {
    // The take thread and a deletion the server refused may both apply a reply: one at a time.
    std::lock_guard one(apply_lock);
    std::map<std::string, std::string> before, after;
    std::vector<std::string> changed_pages, changed_files;
    std::map<std::string, Clash> clashes = find_clashes(changes);
    {
        std::lock_guard g(lock);
        before = paths();
        std::set<std::string> listed;
        std::set<std::string> deleted;
        for (const Node& n : changes.nodes) {
            listed.insert(n.id);
            if (predates_write(changes, n.id)) continue;
            if (n.deleted) {
                deleted.insert(n.id);
                continue;
            }
            if (auto c = clashes.find(n.id); c != clashes.end() && !saved.nodes.count(n.id)) {
                if (settle_clash(n, c->second)) continue;
            }
            if (!usable_name(n.name)) {
                // Not made, not recorded and never asked for: only told.
                std::string text = "“" + n.name + "” on the server has a name this computer can't hold, so it isn't here.";
                if (std::find(notices.begin(), notices.end(), text) == notices.end()) queue_notice(std::move(text));
                continue;
            }
            Local& l = saved.nodes[n.id];
            if (!l.moved) {  // a move made here and not sent yet wins until it is sent
                l.parent = n.parent;
                l.name = n.name;
            }
            l.kind = n.kind;
            l.on_server = true;
            if (n.kind == NodeKind::File) {
                l.theirs = n.hash;
                if (n.width && n.height && !l.edited) l.size = std::array<std::uint32_t, 2>{*n.width, *n.height};
                // A file changed here keeps its bytes; its upload tells the server.
                if (l.theirs != l.hash && !l.edited) changed_files.push_back(n.id);
            }
            if (n.kind == NodeKind::Page) changed_pages.push_back(n.id);
        }
        if (changes.whole) {
            for (const auto& [id, l] : saved.nodes)
                if (!listed.count(id) && l.on_server && !predates_write(changes, id)) deleted.insert(id);
        }
        drop_deleted(deleted);
        // A download cut short is tried again with the next reply, the node still the server's.
        for (const std::string& id : std::exchange(failed_downloads, {})) {
            auto it = saved.nodes.find(id);
            if (it == saved.nodes.end() || listed.count(id)) continue;
            const Local& l = it->second;
            if (l.kind == NodeKind::File && !l.edited && !l.gone && l.theirs && l.theirs != l.hash)
                changed_files.push_back(id);
        }
        saved.seq = changes.seq;
        if (saved.role && *saved.role != changes.role)
            queue_notice(role_writes(changes.role) ? "You can write in this vault now." : "You can only read this vault now.");
        saved.role = changes.role;
        nodes_changed();
        after = paths();
    }
    arrange_mirror(before, after);
    for (const std::string& id : changed_pages) download_page(id, after);
    for (const std::string& id : changed_files) download_file(id, after);
    save_sync_state();
    // A reply that changed nothing leaves the window asleep.
    if (!changes.nodes.empty() || changes.whole) {
        ++revision;
        wake_ui();
    }
}


// Nodes deleted on the server go, but one changed here and not sent survives with the
// folders above it: they lose `on_server`, stay on disk and are sent again.
void RemoteState::drop_deleted(const std::set<std::string>& deleted) {
    std::set<std::string> survivors;
    for (const auto& [id, l] : saved.nodes) {
        if (l.gone || !(l.edited || l.moved || !l.on_server)) continue;
        if (l.stuck) continue;
        std::set<std::string> seen;
        for (std::optional<std::string> at = id; at && seen.insert(*at).second;) {
            if (deleted.count(*at)) survivors.insert(*at);
            auto it = saved.nodes.find(*at);
            at = it == saved.nodes.end() ? std::nullopt : it->second.parent;
        }
    }
    for (const std::string& id : deleted) {
        auto it = saved.nodes.find(id);
        if (it == saved.nodes.end()) continue;
        if (survivors.count(id)) {
            Local& l = it->second;
            l.on_server = false;
            l.pushed.clear();
            l.base.reset();
            l.theirs.reset();
            if (l.kind != NodeKind::Folder) {
                l.edited = true;
                queue_notice("“" + l.name + "” was deleted on the server while you were changing it. It's been kept.");
            }
            continue;
        }
        pages.erase(id);
        written_versions.erase(id);
        saved.nodes.erase(it);
    }
}


// Renames and moves first, then what is gone (files, then emptied folders), then new folders.
void RemoteState::arrange_mirror(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after) {
    std::set<std::string> taken;
    for (const auto& [id, path] : after) taken.insert(path);
    // Shallowest new place first: a renamed folder moves with what it holds before any of
    // that is looked at on its own.
    std::vector<std::tuple<std::size_t, std::string, std::string>> moves;
    for (const auto& [id, old_path] : before) {
        auto now = after.find(id);
        if (now == after.end() || now->second == old_path) continue;
        moves.emplace_back(std::count(now->second.begin(), now->second.end(), '/'), old_path, now->second);
    }
    std::sort(moves.begin(), moves.end());
    // A node inside a folder moved before it is now under the folder's new place.
    std::vector<std::pair<std::string, std::string>> moved;
    for (const auto& [depth, old_path, new_path] : moves) {
        if (disk.exists(new_path)) continue;
        std::string from = old_path;
        for (auto m = moved.rbegin(); m != moved.rend(); ++m) {
            if (from.starts_with(m->first + "/")) {
                from = m->second + from.substr(m->first.size());
                break;
            }
        }
        if (const auto slash = new_path.rfind('/'); slash != std::string::npos)
            (void)disk.create_dir_all(new_path.substr(0, slash));
        if (disk.rename(from, new_path)) moved.emplace_back(old_path, new_path);
    }
    std::vector<std::string> gone;
    for (const auto& [id, old_path] : before)
        if (!after.count(id) && !taken.count(old_path)) gone.push_back(old_path);
    // Deepest first, so a folder is emptied before it goes.
    std::sort(gone.begin(), gone.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& path : gone) {
        FsResult<FsMeta> meta = disk.metadata(path);
        if (!meta) continue;
        if (meta->is_dir) {
            auto listed = disk.list(path);
            if (!listed || !listed->empty()) continue;  // whatever is left here stays
        }
        (void)disk.remove(path);
    }
    // The send thread may have forgotten a node while the lock was let go.
    std::lock_guard g(lock);
    for (const auto& [id, path] : after)
        if (auto it = saved.nodes.find(id); it != saved.nodes.end() && it->second.kind == NodeKind::Folder)
            (void)disk.create_dir_all(path);
}


void RemoteState::download_page(const std::string& id, const std::map<std::string, std::string>& paths) {
    std::vector<std::uint8_t> since;
    {
        std::lock_guard g(lock);
        if (auto p = pages.find(id); p != pages.end()) since = crdt::page_version(p->second);
    }
    // A page that couldn't be fetched is tried again with its next change: the vault's status
    // is the change poll's, not one page's.
    ServerResult<std::string> update = client->get_page(remote.vault, id, since);
    if (!update) return;
    if (live->take_pulled(id, bytes_of(*update))) return;
    // Under the lock, so typing recorded meanwhile is neither lost nor written over.
    std::lock_guard g(lock);
    auto [it, made] = pages.try_emplace(id, crdt::new_page_doc());
    // Typing here not yet in the document goes in first, so the two merge.
    auto at = paths.find(id);
    if (at != paths.end() && saved.nodes.count(id) && saved.nodes.at(id).edited) {
        if (auto local = disk.read(at->second)) write_page_text(it->second, *local, stamps());
    }
    if (!crdt::import_update(it->second, bytes_of(*update))) {
        spdlog::warn("A page the server sent couldn't be read: {}", id);
        return;
    }
    // Stamps written here and elsewhere at once merge into one; the cut goes back to the server.
    if (drop_merged_stamps(it->second, stamps())) {
        docs_dirty = true;
        page_edited(id);
    }
    const std::string text = crdt::page_text(it->second);
    // An empty document never replaces a page file that holds something.
    if (text.empty() && at != paths.end()) {
        if (auto on_disk = disk.read(at->second); on_disk && !on_disk->empty()) return;
    }
    write_mirror_file(id, paths, text);
}


void RemoteState::download_file(const std::string& id, const std::map<std::string, std::string>& paths) {
    std::optional<std::string> want;
    {
        std::lock_guard g(lock);
        auto it = saved.nodes.find(id);
        if (it == saved.nodes.end()) return;  // forgotten by the send thread meanwhile
        want = it->second.theirs;
    }
    // Only a digest as this computer writes them is asked for.
    if (!want || want->size() != 64 || want->find_first_not_of("0123456789abcdef") != std::string::npos) return;
    ServerResult<std::string> bytes = client->get_file(remote.vault, *want);
    if (!bytes) {
        std::lock_guard g(lock);
        failed_downloads.insert(id);
        return;
    }
    if (blake3_hex(*bytes) != *want) {
        spdlog::warn("A file the server sent doesn't match its hash: {}", id);
        return;
    }
    // Changed here while it came, or the server moved on meanwhile: the bytes are not written.
    std::lock_guard g(lock);
    auto it = saved.nodes.find(id);
    if (stop || it == saved.nodes.end() || it->second.edited || (it->second.theirs && *it->second.theirs != *want))
        return;
    if (write_mirror_file(id, paths, *bytes)) {
        Local& l = it->second;
        l.hash = want;
        l.base = want;
        l.theirs = want;
    }
}


// The caller holds the lock.
bool RemoteState::write_mirror_file(const std::string& id, const std::map<std::string, std::string>& paths,
                       std::string_view bytes) {
    auto at = paths.find(id);
    if (at == paths.end()) return false;
    // Never over a file the index gives to another node.
    if (!owns_path(id, at->second)) return false;
    if (const auto slash = at->second.rfind('/'); slash != std::string::npos)
        (void)disk.create_dir_all(at->second.substr(0, slash));
    if (auto now = disk.read(at->second); now && *now == bytes) return true;
    return disk.write(at->second, bytes).ok();
}


void RemoteState::take_loop() {
    std::chrono::milliseconds backoff = timings.first_backoff;
    bool first = true;
    while (!stop) {
        if (is_stopped()) {
            nap(std::chrono::seconds(60), Pause::Stopped);
            continue;
        }
        std::uint64_t since;
        {
            std::lock_guard g(lock);
            since = saved.seq;
        }
        const std::uint32_t wait = first ? 0 : static_cast<std::uint32_t>(timings.long_poll.count());
        ServerResult<Changes> changes = client->get_changes(remote.vault, since, wait);
        if (stop) return;
        if (!changes) {
            {
                std::lock_guard g(lock);
                take_failed = true;
            }
            if (!note_sync_error(changes.error())) {
                nap(backoff, Pause::TakeBackOff);
                backoff = std::min(backoff * 2, timings.longest_backoff);
            }
            continue;
        }
        backoff = timings.first_backoff;
        {
            std::lock_guard g(lock);
            take_failed = false;
        }
        apply(*changes);
        if (first) fetch_missing();
        first = false;
        first_pass_done = true;
        wake.notify_all();
        set_status(pending_status());
    }
}


// After the first reply: what the server has, nothing here changed, and the mirror lacks
// (removed while the vault was closed, or a download that failed) comes down again.
void RemoteState::fetch_missing() {
    std::vector<std::pair<std::string, NodeKind>> missing;
    std::map<std::string, std::string> paths_now;
    {
        std::lock_guard g(lock);
        for (const auto& [id, l] : saved.nodes)
            if (l.kind != NodeKind::Folder && settled_node(id, l, {}) && file_missing(id)) missing.emplace_back(id, l.kind);
        paths_now = paths();
    }
    for (const auto& [id, kind] : missing) {
        if (stop) return;
        if (kind == NodeKind::Page) {
            download_page(id, paths_now);
        } else {
            {
                std::lock_guard g(lock);
                auto it = saved.nodes.find(id);
                if (it == saved.nodes.end()) continue;
                if (!it->second.theirs) it->second.theirs = it->second.base;
            }
            download_file(id, paths_now);
        }
    }
    if (!missing.empty()) {
        ++revision;
        wake_ui();
    }
}

}  // namespace tavrik::remote
