#include "remote/remote_state.h"

#include <algorithm>
#include <tuple>
#include <spdlog/spdlog.h>

#include "remote/stamp_lines.h"
#include "shared/blake3.h"

namespace tavrik::remote {

namespace {

// A long list shows its progress; a change or two doesn't flash "Fetching".
constexpr std::size_t kShownFrom = 64;
constexpr std::size_t kShownEvery = 64;

// A failed download's error as the window says why: the transport's own text, or the server's.
std::string failure_reason(const ServerError& e) {
    if (e.kind == ServerError::Kind::Unreachable) return "the server couldn't be reached (" + e.message + ")";
    return e.text();
}

}  // namespace

bool RemoteState::forgot_this_computer(const Changes& changes, std::uint64_t since) const {
    if (changes.seq < since) return true;
    if (!changes.whole) return false;
    std::set<std::string> listed;
    for (const Node& n : changes.nodes) listed.insert(n.id);
    for (const auto& [id, l] : saved.nodes)
        if (l.on_server && !l.gone && !listed.count(id) && !predates_write(changes, id)) return true;
    return false;
}


void RemoteState::stop_for_lost_server(const Changes& changes, std::uint64_t since) {
    std::size_t had = 0;
    for (const auto& [id, l] : saved.nodes) had += l.on_server && !l.gone ? 1 : 0;
    spdlog::warn("The server's copy of the vault {} isn't the one this computer synced with: its change counter is {} "
                 "(this computer had {}), {} listed{} against {} synced here. Syncing stopped; nothing here was deleted.",
                 remote.vault, changes.seq, since, changes.nodes.size(), changes.whole ? " as the whole vault" : "", had);
    server_lost = true;
    lost_notice = "The server no longer has the notes this computer synced with “" + remote.name +
                  "”. Nothing here was deleted, and syncing has stopped until you choose: send this computer's notes "
                  "to the server as they are, connect to another vault, or keep working offline.";
    if (status.kind != SyncStatus::Kind::ServerLost) spdlog::info("Sync status: server lost the vault");
    status = SyncStatus{SyncStatus::Kind::ServerLost, 0, {}};
    wake_ui();
}


void RemoteState::send_everything_as_new() {
    {
        std::lock_guard g(lock);
        if (!server_lost) return;
        for (auto it = saved.nodes.begin(); it != saved.nodes.end();) {
            Local& l = it->second;
            // Deleted here: the server has nothing of it to delete.
            if (l.gone) {
                drop_doc(it->first);
                it = saved.nodes.erase(it);
                continue;
            }
            offer_as_new(l);
            ++it;
        }
        saved.seq = 0;
        seq_all_here = 0;
        written_seq.clear();
        fetched_at.clear();
        wanted.clear();
        unheld.clear();
        unheld_loops.clear();
        server_lost = false;
        lost_notice.reset();
        // Nothing is sent before the first poll of the server as it is now.
        take_failed = take_refused = true;
        spdlog::info("Sync status: connecting (this computer's notes go to the server as new)");
        status = SyncStatus{SyncStatus::Kind::Connecting, 0, {}};
        nodes_changed();
        mark_unsaved();
    }
    wake_ui();
}


// One reply of the server applied: the records, then the mirror.
bool RemoteState::apply(const Changes& changes) {
    // The take thread and a deletion the server refused may both apply a reply: one at a time.
    std::lock_guard one(apply_lock);
    {
        std::lock_guard g(lock);
        if (server_lost) return false;
        // The counter was checked by whoever asked; a whole list is checked against the records.
        if (forgot_this_computer(changes, 0)) {
            stop_for_lost_server(changes, saved.seq);
            return false;
        }
    }
    // Nothing listed after the first reply, as in most polls between the slices of a long
    // download: only the counter and the role, without every node's path worked out again and
    // the whole state rewritten.
    if (changes.nodes.empty() && !changes.whole && first_pass_done) {
        std::lock_guard g(lock);
        const bool moved_on = saved.seq != changes.seq || saved.role != changes.role;
        if (saved.role && *saved.role != changes.role)
            queue_notice(role_writes(changes.role) ? "You can write in this vault now." : "You can only read this vault now.");
        saved.seq = changes.seq;
        saved.role = changes.role;
        if (wanted.empty() && queued.empty()) seq_all_here = saved.seq;
        if (moved_on) {
            counts_stale = true;
            mark_unsaved();
        }
        return true;
    }
    std::map<std::string, std::string> before, after;
    std::vector<std::pair<std::string, std::uint64_t>> changed_pages;
    std::vector<std::string> changed_files;
    std::map<std::string, Clash> clashes = find_clashes(changes);
    bool moved = false;
    {
        std::lock_guard g(lock);
        applying = true;
        before = paths();
        std::set<std::string> listed;
        std::set<std::string> deleted;
        std::map<std::string, const Node*> in_reply;
        for (const Node& n : changes.nodes) in_reply.emplace(n.id, &n);
        if (changes.whole) {
            unheld.clear();
            unheld_loops.clear();
        }
        for (const Node& n : changes.nodes) {
            listed.insert(n.id);
            if (predates_write(changes, n.id)) continue;
            if (n.deleted) {
                unheld.erase(n.id);
                unheld_loops.erase(n.id);
                deleted.insert(n.id);
                continue;
            }
            if (auto c = clashes.find(n.id); c != clashes.end() && !saved.nodes.count(n.id)) {
                if (settle_clash(n, c->second)) continue;
            }
            bool looped = false;
            if (std::optional<std::string> told = unheld_path(n, in_reply, looped)) {
                // Not made, not recorded and never asked for: only told.
                unheld[n.id] = *told;
                if (looped) unheld_loops.insert(n.id);
                tell_unheld(*told, looped);
                continue;
            }
            Local& l = saved.nodes[n.id];
            if (!l.moved) {  // a move made here and not sent yet wins until it is sent
                l.parent = n.parent;
                l.name = n.name;
            }
            l.kind = n.kind;
            l.on_server = true;
            // A failed download listed again as it was waits for its back-off.
            auto resting = [&](bool same) {
                auto w = wanted.find(n.id);
                return same && w != wanted.end() && w->second.due > clock->now();
            };
            if (n.kind == NodeKind::File) {
                const bool same = l.theirs == n.hash;
                l.theirs = n.hash;
                if (n.width && n.height && !l.edited) l.size = std::array<std::uint32_t, 2>{*n.width, *n.height};
                // A file changed here keeps its bytes; its upload tells the server.
                if (l.theirs != l.hash && !l.edited && !resting(same)) changed_files.push_back(n.id);
            }
            // Listed again at the counter it last came down at: nothing new to fetch.
            if (n.kind == NodeKind::Page) {
                auto at = fetched_at.find(n.id);
                const bool fetched = at != fetched_at.end() && n.seq != 0 && at->second == n.seq;
                auto w = wanted.find(n.id);
                if (!fetched && !resting(w != wanted.end() && w->second.seq == n.seq)) changed_pages.emplace_back(n.id, n.seq);
            }
        }
        if (changes.whole) {
            for (const auto& [id, l] : saved.nodes)
                if (!listed.count(id) && l.on_server && !predates_write(changes, id)) deleted.insert(id);
        }
        drop_deleted(deleted);
        saved.seq = changes.seq;
        if (saved.role && *saved.role != changes.role)
            queue_notice(role_writes(changes.role) ? "You can write in this vault now." : "You can only read this vault now.");
        saved.role = changes.role;
        nodes_changed();
        after = paths();
        moved = move_mirror(before, after);
    }
    // Open tabs follow before anything is saved under the old names, downloads or not.
    if (moved) wake_ui();
    arrange_mirror(before, after);
    bool at_once = false;
    {
        std::lock_guard g(lock);
        queue_downloads(changed_pages, changed_files);
        at_once = queued.size() < kShownFrom;
    }
    // A change or two comes down now; a long list in slices between the take thread's polls.
    if (at_once) fetch_queued(std::nullopt);
    else hurry_downloads();
    {
        std::lock_guard g(lock);
        applying = false;
        if (wanted.empty() && queued.empty()) seq_all_here = saved.seq;
    }
    save_sync_state();
    // A reply that changed nothing leaves the window asleep.
    if (!changes.nodes.empty() || changes.whole) {
        ++revision;
        wake_ui();
    }
    return true;
}


void RemoteState::queue_downloads(const std::vector<std::pair<std::string, std::uint64_t>>& pages_due,
                                  const std::vector<std::string>& files_due) {
    // A new page a later reply lists goes before a long list's new pages still to come; a long
    // list of its own queues behind them.
    const bool list_coming = !queued.fresh.empty() && pages_due.size() < kShownFrom;
    for (const auto& [id, seq] : pages_due) {
        auto [at, added] = queued.pages.emplace(id, seq);
        if (!added) {
            at->second = std::max(at->second, seq);
            continue;
        }
        if (live->holds_text(id)) queued.held.push_front(id);
        else if (docs_held.count(id) || docs_on_disk.count(id) || fetched_at.count(id)) queued.held.push_back(id);
        else if (list_coming) queued.later.push_back(id);
        else queued.fresh.push_back(id);
    }
    for (const std::string& id : files_due)
        if (queued.file_ids.insert(id).second) queued.files.push_back(id);
    counts_stale = true;
}


std::optional<RemoteState::Fetch> RemoteState::take_queued(bool held_only) {
    auto take = [&](std::map<std::string, std::uint64_t>::iterator at, bool held) {
        Fetch f{at->first, at->second, false, held};
        queued.pages.erase(at);
        ++queued.in_flight;
        return f;
    };
    for (const std::string& path : live->open_paths()) {
        if (std::optional<std::string> id = node_at(path))
            if (auto at = queued.pages.find(*id); at != queued.pages.end()) return take(at, true);
    }
    auto first_of = [&](std::deque<std::string>& order, bool held) -> std::optional<Fetch> {
        while (!order.empty()) {
            const std::string id = std::move(order.front());
            order.pop_front();
            auto at = queued.pages.find(id);
            if (at == queued.pages.end()) continue;  // taken or deleted since
            if (!saved.nodes.count(id)) {
                queued.pages.erase(at);
                continue;
            }
            return take(at, held);
        }
        return std::nullopt;
    };
    if (std::optional<Fetch> f = first_of(queued.held, true)) return f;
    if (held_only) return std::nullopt;
    if (std::optional<Fetch> f = first_of(queued.later, false)) return f;
    if (std::optional<Fetch> f = first_of(queued.fresh, false)) return f;
    while (!queued.files.empty()) {
        const std::string id = std::move(queued.files.front());
        queued.files.pop_front();
        if (!queued.file_ids.erase(id) || !saved.nodes.count(id)) continue;
        ++queued.in_flight;
        return Fetch{id, 0, true, false};
    }
    return std::nullopt;
}


void RemoteState::fetch_queued(std::optional<std::chrono::steady_clock::time_point> until, bool held_only) {
    std::map<std::string, std::string> paths_now;
    std::uint64_t paths_at = 0;
    bool shown = false;
    {
        std::lock_guard g(lock);
        if (queued.empty()) return;
        paths_now = paths();
        paths_at = nodes_version;
        shown = queued.size() >= kShownFrom;
    }
    if (shown) set_status_unless_failing();
    // The documents come down into memory: every so many, those no editor holds go to their
    // files and leave it.
    constexpr std::size_t kSetAsideEvery = 256;
    std::size_t done = 0;
    bool held_came = false;
    while (!stop && (!until || clock->now() < *until)) {
        std::optional<Fetch> next;
        {
            std::lock_guard g(lock);
            next = take_queued(held_only);
            // Nodes made or moved meanwhile: their downloads go to where they are now.
            if (next && paths_at != nodes_version) {
                paths_now = paths();
                paths_at = nodes_version;
            }
        }
        if (!next) break;
        if (next->file) download_file(next->id, paths_now);
        else download_page(next->id, paths_now, next->seq);
        held_came = held_came || next->held;
        bool aside = false, show = false;
        {
            std::lock_guard g(lock);
            --queued.in_flight;
            counts_stale = true;
            ++done;
            aside = done % kSetAsideEvery == 0;
            show = shown && done % kShownEvery == 0;
        }
        if (aside) set_aside_docs();
        if (show) set_status_unless_failing();
    }
    if (stop || !done) return;
    // The reply being applied saves and tells the window itself once its downloads are done.
    bool finished = false, mid_reply = false;
    {
        std::lock_guard g(lock);
        mid_reply = applying;
        finished = queued.empty();
        if (finished && !mid_reply && wanted.empty()) seq_all_here = saved.seq;
    }
    if (!mid_reply) {
        if (finished) save_sync_state();
        // A page here changed by someone else shows before the rest of a long list is down.
        if (finished || held_came) {
            ++revision;
            wake_ui();
        }
    }
    if (shown) set_status_unless_failing();
}


void RemoteState::hurry_downloads() {
    bool cut = false;
    {
        std::lock_guard g(lock);
        if (queued.empty()) return;
        cut = polling;
        if (cut) poll_cut = true;
    }
    if (cut) wake_calls_stopped_by(&poll_cut);
    wake.notify_all();
}


// The server's path of a node this computer can't hold: its own name can't be a file name
// here, or a folder above it (in the reply, or told before) can't, or that folder is nowhere
// to be found, or its folders lead back to themselves (`looped`); none when it can be held (the
// caller holds the lock).
std::optional<std::string> RemoteState::unheld_path(const Node& n, const std::map<std::string, const Node*>& in_reply,
                                                    bool& looped) {
    std::string path = n.name;
    bool refused = !usable_name(n.name);
    looped = false;
    std::set<std::string> seen{n.id};
    for (std::optional<std::string> at = n.parent; at;) {
        if (!seen.insert(*at).second || seen.size() > 513) {
            looped = true;
            return path;
        }
        if (auto u = unheld.find(*at); u != unheld.end()) {
            looped = unheld_loops.count(*at) > 0;
            return u->second + "/" + path;
        }
        if (saved.nodes.count(*at)) break;
        auto r = in_reply.find(*at);
        // A folder neither listed nor known: one not held, told at an earlier opening.
        if (r == in_reply.end()) return "…/" + path;
        path = r->second->name + "/" + path;
        refused = refused || !usable_name(r->second->name);
        at = r->second->parent;
    }
    if (!refused) return std::nullopt;
    return path;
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
            // The server refuses the deleted id from now on: what was kept goes up as new.
            if (it->second.kind != NodeKind::Folder)
                queue_notice("“" + it->second.name + "” was deleted on the server while you were changing it. It's been kept.");
            (void)keep_as_new(id);
            continue;
        }
        drop_doc(id);
        written_at.erase(id);
        fetched_at.erase(id);
        queued.pages.erase(id);
        queued.file_ids.erase(id);
        saved.nodes.erase(it);
    }
}


bool RemoteState::move_mirror(const std::map<std::string, std::string>& before,
                              const std::map<std::string, std::string>& after) {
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
    std::vector<std::pair<std::string, std::string>> done;  // as made on disk, for the window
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
        if (disk.rename(from, new_path)) {
            moved.emplace_back(old_path, new_path);
            done.emplace_back(from, new_path);
        }
    }
    if (done.empty()) return false;
    mirror_moves.insert(mirror_moves.end(), done.begin(), done.end());
    constexpr std::size_t kMovesKept = 64;
    moved_away.insert(moved_away.end(), done.begin(), done.end());
    for (std::size_t i = 0; i < done.size(); ++i) moved_at.push_back(mirror_changes++);
    if (moved_away.size() > kMovesKept) {
        moved_away.erase(moved_away.begin(), moved_away.end() - kMovesKept);
        moved_at.erase(moved_at.begin(), moved_at.end() - kMovesKept);
    }
    return true;
}

void RemoteState::arrange_mirror(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after) {
    std::set<std::string> taken;
    for (const auto& [id, path] : after) taken.insert(path);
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
            if (disk.create_dir_all(path)) in_mirror.insert(id);
}


bool RemoteState::download_page(const std::string& id, const std::map<std::string, std::string>& paths,
                                std::uint64_t seq) {
    std::vector<std::uint8_t> since;
    {
        std::lock_guard g(lock);
        if (const crdt::PageDoc* doc = doc_of(id)) since = crdt::page_version(*doc);
    }
    // A page that couldn't be fetched stays wanted and is tried again after the back-off.
    ServerResult<std::string> update = client->get_page(remote.vault, id, since);
    if (!update) {
        spdlog::warn("A page couldn't be fetched: {} ({})", id, update.error().message);
        std::lock_guard g(lock);
        if (!stop && saved.nodes.count(id)) {
            wanted[id].seq = std::max(wanted[id].seq, seq);
            note_download(id, false, failure_reason(update.error()));
        }
        return false;
    }
    auto came = [&] {
        wanted.erase(id);
        if (seq) fetched_at[id] = seq;
        counts_stale = true;
    };
    if (live->take_pulled(id, bytes_of(*update))) {
        std::lock_guard g(lock);
        came();
        return true;
    }
    // Under the lock, so typing recorded meanwhile is neither lost nor written over.
    std::lock_guard g(lock);
    if (stop || !saved.nodes.count(id)) return true;
    crdt::PageDoc& doc = doc_or_new(id);
    // Typing here not yet in the document goes in first, so the two merge; so does what
    // another program wrote into the file, taken in now if it wasn't yet.
    auto at = paths.find(id);
    if (at != paths.end() && saved.nodes.count(id)) {
        Local& l = saved.nodes.at(id);
        if (!l.edited && changed_outside(l, at->second)) {
            l.edited = true;
            mark_unsaved();
        }
        if (l.edited)
            if (auto local = disk.read(at->second)) write_page_text(doc, *local, stamps());
    }
    if (!crdt::import_update(doc, bytes_of(*update))) {
        spdlog::warn("A page the server sent couldn't be read: {}", id);
        wanted[id].seq = std::max(wanted[id].seq, seq);
        note_download(id, false);
        return false;
    }
    // Stamps written here and elsewhere at once merge into one; the cut goes back to the server.
    if (drop_merged_stamps(doc, stamps())) {
        docs_dirty = true;
        page_edited(id);
    }
    const std::string text = crdt::page_text(doc);
    // An empty document never replaces a page file that holds something.
    if (text.empty() && at != paths.end()) {
        if (auto on_disk = disk.read(at->second); on_disk && !on_disk->empty()) {
            came();
            return true;
        }
    }
    // A page its file couldn't take stays wanted: the document has the text, which the next
    // try writes.
    std::string refused;
    if (!write_mirror_file(id, paths, text, &refused) && !refused.empty()) {
        spdlog::warn("A page couldn't be written to the mirror: {} ({})", id, refused);
        wanted[id].seq = std::max(wanted[id].seq, seq);
        note_download(id, false, "it couldn't be written on this computer (" + refused + ")", true);
        return false;
    }
    came();
    return true;
}


bool RemoteState::download_file(const std::string& id, const std::map<std::string, std::string>& paths) {
    std::optional<std::string> want;
    {
        std::lock_guard g(lock);
        auto it = saved.nodes.find(id);
        if (it == saved.nodes.end()) {  // forgotten by the send thread meanwhile
            wanted.erase(id);
            return true;
        }
        want = it->second.theirs;
    }
    // Only a digest as this computer writes them is asked for.
    if (!want || want->size() != 64 || want->find_first_not_of("0123456789abcdef") != std::string::npos) {
        std::lock_guard g(lock);
        wanted.erase(id);
        return true;
    }
    ServerResult<std::string> bytes = client->get_file(remote.vault, *want);
    const bool whole = bytes && blake3_hex(*bytes) == *want;
    if (bytes && !whole) spdlog::warn("A file the server sent doesn't match its hash: {}", id);
    if (!bytes) spdlog::warn("A file couldn't be fetched: {} ({})", id, bytes.error().message);
    std::lock_guard g(lock);
    auto it = saved.nodes.find(id);
    // Changed here while it came (by another program too), or the server moved on meanwhile:
    // the bytes are not written, and the newer content is the next reply's to fetch.
    if (it != saved.nodes.end() && !it->second.edited && it->second.hash) {
        if (auto at = paths.find(id); at != paths.end())
            if (auto here = disk.read(at->second); here && blake3_hex(*here) != *it->second.hash)
                record_local_change(at->second, *here);
    }
    if (stop || it == saved.nodes.end() || it->second.edited || (it->second.theirs && *it->second.theirs != *want)) {
        wanted.erase(id);
        return true;
    }
    if (!whole) {
        note_download(id, false, bytes ? "its bytes don't match" : failure_reason(bytes.error()));
        return false;
    }
    std::string refused;
    if (write_mirror_file(id, paths, *bytes, &refused)) {
        Local& l = it->second;
        l.hash = want;
        l.base = want;
        l.theirs = want;
    } else if (!refused.empty()) {
        // Stays wanted like a failed download, and is written when the disk takes it.
        spdlog::warn("A file couldn't be written to the mirror: {} ({})", id, refused);
        note_download(id, false, "it couldn't be written on this computer (" + refused + ")", true);
        return false;
    }
    note_download(id, true);
    return true;
}


// The download came or failed: a failed one is wanted again after the back-off (the caller
// holds the lock).
void RemoteState::note_download(const std::string& id, bool came, std::string why, bool tell_now) {
    counts_stale = true;
    if (came) {
        wanted.erase(id);
        return;
    }
    Wanted& w = wanted[id];
    const auto now = clock->now();
    if (w.backoff.count() == 0) w.first_failed = now;
    w.backoff = w.backoff.count() == 0 ? timings.first_backoff : std::min(w.backoff * 2, timings.longest_backoff);
    w.due = now + w.backoff;
    if (why.empty()) return;
    auto node = saved.nodes.find(id);
    const bool page = node != saved.nodes.end() && node->second.kind == NodeKind::Page;
    // A page's download that fails now and then comes the next time; one that fails for a
    // minute is told.
    if (!w.told && (tell_now || !page || now - w.first_failed >= std::chrono::minutes(1))) {
        w.told = true;
        std::string name = id;
        if (auto at = paths().find(id); at != paths().end()) name = at->second;
        else if (node != saved.nodes.end()) name = node->second.name;
        queue_notice("“" + name + "” couldn't be fetched: " + as_sentence(why) + " It will be tried again.");
    }
    w.failure = std::move(why);
}


// The wanted downloads that are due, tried again; the time until the next one is due.
std::optional<std::chrono::milliseconds> RemoteState::retry_wanted() {
    std::vector<std::tuple<std::string, NodeKind, std::uint64_t>> due;
    std::map<std::string, std::string> paths_now;
    {
        std::lock_guard g(lock);
        const auto now = clock->now();
        for (auto it = wanted.begin(); it != wanted.end();) {
            auto n = saved.nodes.find(it->first);
            // Deleted, or deleted here: nothing to fetch any more.
            if (n == saved.nodes.end() || n->second.gone || !n->second.on_server) {
                it = wanted.erase(it);
                counts_stale = true;
                continue;
            }
            if (it->second.due <= now) due.emplace_back(it->first, n->second.kind, it->second.seq);
            ++it;
        }
        if (!due.empty()) paths_now = paths();
    }
    bool any = false;
    for (const auto& [id, kind, seq] : due) {
        if (stop) return std::nullopt;
        any = (kind == NodeKind::Page ? download_page(id, paths_now, seq) : download_file(id, paths_now)) || any;
    }
    if (any) {
        save_sync_state();
        ++revision;
        wake_ui();
    }
    std::lock_guard g(lock);
    if (wanted.empty()) {
        if (!applying && queued.empty() && seq_all_here != saved.seq) {
            seq_all_here = saved.seq;
            mark_unsaved();
        }
        return std::nullopt;
    }
    auto next = std::chrono::steady_clock::time_point::max();
    for (const auto& [id, w] : wanted) next = std::min(next, w.due);
    return std::max(std::chrono::milliseconds(0), std::chrono::ceil<std::chrono::milliseconds>(next - clock->now()));
}


// Another thread had a good exchange with the server: a pull that failed is tried at once.
void RemoteState::heard_from_server() {
    bool cut = false;
    {
        std::lock_guard g(lock);
        if (!take_failed || pull_now) return;
        pull_now = true;
        cut = polling && !cut_since_failing;
        if (cut) {
            cut_since_failing = true;
            poll_cut = true;
        }
    }
    if (cut) wake_calls_stopped_by(&poll_cut);
    wake.notify_all();
}


// The caller holds the lock.
bool RemoteState::write_mirror_file(const std::string& id, const std::map<std::string, std::string>& paths,
                                    std::string_view bytes, std::string* refused) {
    auto at = paths.find(id);
    if (at == paths.end()) return false;
    // Never over a file the index gives to another node.
    if (!owns_path(id, at->second)) return false;
    if (const auto slash = at->second.rfind('/'); slash != std::string::npos)
        (void)disk.create_dir_all(at->second.substr(0, slash));
    auto now = disk.read(at->second);
    if (!(now && *now == bytes)) {
        if (FsResult<void> wrote = disk.write(at->second, bytes); !wrote) {
            if (refused) *refused = wrote.error();
            return false;
        }
    }
    if (auto n = saved.nodes.find(id); n != saved.nodes.end() && n->second.kind == NodeKind::Page)
        n->second.text_hash = blake3_hex(bytes);
    in_mirror.insert(id);
    return true;
}


void RemoteState::take_loop() {
    std::chrono::milliseconds backoff = timings.first_backoff;
    bool first = true;
    while (!stop) {
        if (is_stopped()) {
            nap(std::chrono::seconds(60), Pause::Stopped, [&] { return status.stopped(); });
            continue;
        }
        std::optional<std::chrono::milliseconds> retry_in;
        if (!first) {
            retry_in = retry_wanted();
            set_status_unless_failing();
        }
        // However soon the server answers, polls keep their distance: the whole floor, though
        // the vault's other threads signal the condition it naps on all the while. Queued
        // downloads fill it (or, after a long poll, as long again), so what a poll lists meanwhile
        // goes before the rest of a long list.
        if (last_poll) {
            const auto until = *last_poll + timings.poll_floor;
            const auto now = clock->now();
            fetch_queued(now < until ? until : now + timings.poll_floor);
            for (auto at = clock->now(); at < until && !stop; at = clock->now())
                nap(std::chrono::ceil<std::chrono::milliseconds>(until - at), Pause::PollFloor);
        }
        if (stop) return;
        std::uint64_t since;
        bool downloads_left = false;
        {
            std::lock_guard g(lock);
            since = saved.seq;
            downloads_left = !queued.empty();
        }
        // With downloads queued the poll doesn't wait for news: the next slice of them follows.
        std::uint32_t wait = first || downloads_left ? 0 : static_cast<std::uint32_t>(timings.long_poll.count());
        // A download due again is tried when it is due, not after a whole long poll.
        if (retry_in) {
            const auto secs = std::chrono::ceil<std::chrono::seconds>(*retry_in).count();
            wait = std::min<std::uint32_t>(wait, static_cast<std::uint32_t>(std::max<std::int64_t>(secs, 1)));
        }
        last_poll = clock->now();
        {
            std::lock_guard g(lock);
            pull_now = false;  // this is the pull that follows
            polling = true;
            poll_cut = false;
            if (stop) poll_cut = true;  // closing set it before this thread cleared it
        }
        stop_calls_on(&poll_cut);
        ServerResult<Changes> changes = client->get_changes(remote.vault, since, wait);
        stop_calls_on(&stop);
        bool cut = false;
        {
            std::lock_guard g(lock);
            polling = false;
            cut = poll_cut.exchange(false);
        }
        if (stop) return;
        if (!changes && cut) {
            // Cut short for word that the server is well: the next poll goes now, and the
            // failure before it stands.
            std::lock_guard g(lock);
            pull_now = false;
            continue;
        }
        if (!changes) {
            bool hurry = false;
            {
                std::lock_guard g(lock);
                take_failed = true;
                take_refused = !changes.error().timed_out;
                hurry = std::exchange(pull_now, false);  // heard of while this poll failed
            }
            if (!note_sync_error(changes.error())) {
                // The server answered someone else meanwhile: it is back, pull again at once.
                if (hurry) continue;
                // Word may come while the failure is told, before the nap.
                nap(backoff, Pause::TakeBackOff, [&] { return !pull_now; });
                backoff = std::min(backoff * 2, timings.longest_backoff);
            }
            continue;
        }
        backoff = timings.first_backoff;
        {
            std::lock_guard g(lock);
            // Told before the send thread, which waits for this poll, may send anything.
            // Against the counter this poll asked from: another thread may have applied a newer
            // reply meanwhile.
            if (!server_lost && forgot_this_computer(*changes, since)) stop_for_lost_server(*changes, since);
            if (server_lost) continue;
            take_failed = take_refused = false;
            cut_since_failing = false;
        }
        if (!apply(*changes)) continue;  // a server that lost this computer's notes: stopped
        // The first pass brings what is here up to date before anything is sent; new pages
        // keep coming after it.
        if (first) {
            fetch_queued(std::nullopt, true);
            fetch_missing();
        }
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
            if (l.kind != NodeKind::Folder && !queued.pages.count(id) && !queued.file_ids.count(id) &&
                settled_node(id, l, {}) && file_missing(id))
                missing.emplace_back(id, l.kind);
        paths_now = paths();
    }
    std::size_t done = 0;
    for (const auto& [id, kind] : missing) {
        if (stop) return;
        if (++done % 256 == 0) set_aside_docs();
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
