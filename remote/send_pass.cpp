#include "remote/remote_state.h"

#include <algorithm>
#include <tuple>

#include <spdlog/spdlog.h>

#include "fs/vault_path.h"
#include "remote/stamp_lines.h"
#include "shared/blake3.h"

namespace tavrik::remote {

// A deletion sent with what this computer last saw, and what the server answered.
bool RemoteState::send_deletion(const std::string& id, const Local& l, const std::function<bool(const ServerError&)>& refused) {
    std::vector<std::string> covered;
    std::map<std::string, Seen> seen;
    {
        std::lock_guard g(lock);
        if (!l.moved && under_gone_folder(l)) return true;
        covered = gone_at_or_below(id);
        for (const std::string& c : covered) seen.emplace(c, seen_of(saved.nodes.at(c)));
    }
    if (l.on_server) {
        auto r = client->delete_node(remote.vault, id, seen);
        if (!r && r.error().kind == ServerError::Kind::Answered && r.error().code == "changed") {
            // Changed on another computer since it was last seen here: the server's version
            // comes back.
            {
                std::lock_guard g(lock);
                queue_notice("“" + l.name + "” was changed on another computer after it was deleted here, so it's been kept.");
                forget_nodes(covered);
                saved.seq = 0;
            }
            ServerResult<Changes> all = client->get_changes(remote.vault, 0, 0);
            if (!all) {
                note_sync_error(all.error());
                return false;
            }
            apply(*all);
            return true;
        }
        if (!r && !(r.error().kind == ServerError::Kind::Answered && (r.error().status == 404 || r.error().status == 410)))
            return refused(r.error());
    }
    std::lock_guard g(lock);
    forget_nodes(covered);
    return true;
}


// ---- sending ----

// A 404 or 410 to a node's own request: that node is gone on the server, not the vault. One the
// server had was deleted there while it was changed here: it goes up as new, told, and the pass
// goes on. One never on the server under this id was answered for the vault, unless a 410 says
// the id is spent (kept by an earlier version under the deleted id) and it wasn't renewed yet.
bool RemoteState::spent_id(const std::string& id, const Local& sent, const ServerError& e) {
    if (e.kind != ServerError::Kind::Answered || (e.status != 404 && e.status != 410)) return false;
    std::lock_guard g(lock);
    auto it = saved.nodes.find(id);
    if (it == saved.nodes.end()) return true;
    if (!sent.on_server && !(e.status == 410 && !renewed_ids.count(id))) return false;
    if (it->second.kind != NodeKind::Folder)
        queue_notice("“" + it->second.name + "” was deleted on the server while you were changing it. It's been kept.");
    spdlog::info("A node the server deleted goes up as new: {} ({})", id, e.message);
    (void)keep_as_new(id);
    return true;
}

// One node sent; false when the server couldn't be reached (the pass stops and backs off).
bool RemoteState::send_outgoing(const std::string& id) {
    Local l;
    std::optional<std::string> path;
    {
        std::lock_guard g(lock);
        auto it = saved.nodes.find(id);
        if (it == saved.nodes.end()) return true;
        l = it->second;
        if (auto p = paths().find(id); p != paths().end()) path = p->second;
    }
    // Refusals of this one change leave it stuck until it changes again; anything else ends the pass.
    auto refused = [&](const ServerError& e) {
        constexpr int kRefusals[] = {400, 409, 413, 415, 422};
        if (e.kind != ServerError::Kind::Answered || std::find(std::begin(kRefusals), std::end(kRefusals), e.status) == std::end(kRefusals)) {
            note_sync_error(e);
            return false;
        }
        std::lock_guard g(lock);
        if (auto it = saved.nodes.find(id); it != saved.nodes.end()) it->second.stuck = true;
        queue_notice("“" + l.name + "” wasn't sent: " + e.message);
        return true;
    };
    if (l.gone) return send_deletion(id, l, refused);
    std::optional<std::string> bytes;
    if (l.kind != NodeKind::Folder && path) {
        auto read = disk.read(*path);
        if (read) bytes = std::move(*read);
    }
    NodeUpdate update{.parent = l.parent, .name = l.name, .kind = l.kind,
                      .size = bytes ? bytes->size() : 0};
    if (l.kind == NodeKind::File && l.size) {
        update.width = (*l.size)[0];
        update.height = (*l.size)[1];
    }
    if (l.kind == NodeKind::File && bytes) {
        update.hash = blake3_hex(*bytes);
        update.base = l.base;
        if (l.edited || !l.on_server) {
            if (auto put = client->put_file(remote.vault, *update.hash, *bytes); !put) return refused(put.error());
        }
    }
    if (!l.on_server || l.moved || (l.kind == NodeKind::File && l.edited)) {
        auto written = client->put_node(remote.vault, id, update);
        if (!written && written.error().code == "conflict" && l.kind == NodeKind::File && path) {
            keep_beside(id, *path);
            return true;
        }
        if (!written && written.error().code == "bytes" && l.kind == NodeKind::File) {
            // The server lacks the content: it is uploaded again with the next pass.
            std::lock_guard g(lock);
            if (auto it = saved.nodes.find(id); it != saved.nodes.end()) it->second.edited = true;
            unsaved = true;
            return true;
        }
        if (!written && written.error().code == "kind") {
            // Not a kind the server keeps: the file stays here, no longer synced.
            std::lock_guard g(lock);
            forget_node(id);
            queue_notice("“" + l.name + "” stays on this computer: remote vaults keep notes, pictures, boards and drawings for now.");
            return true;
        }
        if (!written && spent_id(id, l, written.error())) return true;
        if (!written) return refused(written.error());
        {
            std::lock_guard g(lock);
            note_written(id, written->seq);
        }
        if (std::optional<std::string> now_at = take_servers_name(id, l, written->node)) path = now_at;
    }
    // A page in its live room sends its edits over the live socket.
    bool in_room = false, open_live = false;
    if (l.kind == NodeKind::Page) {
        std::lock_guard g(lock);
        in_room = l.on_server && live->in_room(id);
        open_live = live->holds_text(id);
    }
    // The page's document as it was sent, when an editor has the page open.
    std::optional<std::vector<std::uint8_t>> sent_from_editor;
    if (l.kind == NodeKind::Page && (bytes || open_live) && (l.edited || !l.on_server) && !in_room) {
        std::vector<std::uint8_t> sent_version;
        std::string whole, since;
        {
            std::lock_guard g(lock);
            crdt::PageDoc& doc = doc_or_new(id);
            // An open page's document has the editor's text already, and what others typed
            // since the last save: the file would take that back out.
            const bool from_editor = live->holds_text(id);
            if (!from_editor && bytes) {
                write_page_text(doc, *bytes, stamps());
                if (auto it = saved.nodes.find(id); it != saved.nodes.end()) it->second.text_hash = blake3_hex(*bytes);
            }
            const auto a = crdt::export_since(doc, l.pushed);
            const auto b = crdt::page_snapshot(doc);
            since.assign(a.begin(), a.end());
            whole.assign(b.begin(), b.end());
            sent_version = crdt::page_version(doc);
            if (from_editor) sent_from_editor = sent_version;
        }
        auto posted = client->post_page_update(remote.vault, id, since);
        if (!posted && posted.error().code == "behind") posted = client->post_page_update(remote.vault, id, whole);
        // A page the server no longer has (410, or 404 "No such page."): the edit is never dropped.
        if (!posted && spent_id(id, l, posted.error())) return true;
        if (!posted) return refused(posted.error());
        std::lock_guard g(lock);
        note_written(id, posted->seq);
        if (auto it = saved.nodes.find(id); it != saved.nodes.end()) it->second.pushed = sent_version;
    }
    std::lock_guard g(lock);
    auto it = saved.nodes.find(id);
    if (it == saved.nodes.end()) return true;
    Local& now = it->second;
    now.on_server = true;
    now.moved = false;
    // Typed again while this was sent: it stays edited for the next pass.
    if (sent_from_editor) {
        const crdt::PageDoc* doc = doc_of(id);
        now.edited = doc && crdt::page_version(*doc) != *sent_from_editor;
    } else if (!bytes || in_room) {
        now.edited = false;
    } else if (FsResult<std::string> again = disk.read(path.value_or("")); again && *again == *bytes) {
        now.edited = false;
    }
    if (l.kind == NodeKind::File && update.hash) {
        now.hash = update.hash;
        now.base = update.hash;
        now.theirs = update.hash;
    }
    return true;
}


// The server kept the node under another name or folder (it had something by that name):
// the node and its file follow, unless it was renamed here again meanwhile. The new path.
std::optional<std::string> RemoteState::take_servers_name(const std::string& id, const Local& sent, const Node& kept) {
    std::lock_guard g(lock);
    auto it = saved.nodes.find(id);
    if (it == saved.nodes.end() || it->second.gone) return std::nullopt;
    Local& l = it->second;
    if (l.name != sent.name || l.parent != sent.parent) return std::nullopt;
    if (kept.name == sent.name && kept.parent == sent.parent) return std::nullopt;
    const auto before = paths().find(id);
    const std::optional<std::string> old_path =
        before == paths().end() ? std::nullopt : std::optional<std::string>(before->second);
    l.name = kept.name;
    l.parent = kept.parent;
    nodes_changed();
    const auto after = paths().find(id);
    if (!old_path || after == paths().end()) return std::nullopt;
    const std::string new_path = after->second;
    if (const std::optional<std::string> folder = parent_of(new_path)) (void)disk.create_dir_all(*folder);
    // Never over a file that is there already; open tabs follow the move.
    if (disk.rename_new(*old_path, new_path)) mirror_moves.emplace_back(*old_path, new_path);
    unsaved = true;
    queue_notice("“" + *old_path + "” is now “" + new_path + "”: the server had something by that name already.");
    return new_path;
}


// Notes and files deleted here first, so a name they leave is free for what replaced them;
// then folders before what they hold, shallower paths first; deleted folders last, as what
// moved out of them must reach the server first.
std::vector<std::string> RemoteState::unsent_in_order() {
    std::lock_guard g(lock);
    std::vector<std::tuple<int, std::size_t, std::string>> order;
    for (const auto& [id, l] : saved.nodes) {
        if (!is_pending(l)) continue;
        const int group = !l.gone ? 1 : l.kind == NodeKind::Folder ? 2 : 0;
        order.emplace_back(group, node_depth(saved, id), id);
    }
    std::sort(order.begin(), order.end());
    std::vector<std::string> out;
    for (auto& [group, depth, id] : order) out.push_back(std::move(id));
    return out;
}


// One push pass over the pending nodes in order; false when the server couldn't be reached,
// and the rest waits for the next pass.
bool RemoteState::push_changes(bool& sent_any) {
    const std::vector<std::string> ids = unsent_in_order();
    sent_any = !ids.empty();
    if (ids.empty()) return true;
    {
        std::lock_guard g(lock);
        unsaved = true;
    }
    for (const std::string& id : ids) {
        if (stop) return true;
        if (!send_outgoing(id)) return false;
    }
    return true;
}


void RemoteState::send_loop() {
    std::chrono::milliseconds backoff = timings.first_backoff;
    while (!stop) {
        take_in_outside();
        if (is_stopped()) {
            nap(std::chrono::seconds(60), Pause::Stopped, [&] { return status.stopped(); });
            continue;
        }
        if (!first_pass_done) {
            nap(std::chrono::milliseconds(250), Pause::Idle);
            continue;
        }
        // A server back after an outage may have lost the vault: the change poll that follows
        // tells, before anything goes to it. The poll's success wakes this thread. A poll that
        // only stalled holds nothing back.
        bool pull_failing = false;
        {
            std::lock_guard g(lock);
            pull_failing = take_refused;
        }
        if (pull_failing) {
            nap(std::chrono::seconds(60), Pause::PullFailing, [&] { return take_refused; });
            continue;
        }
        bool sent_any = false;
        const bool reached = push_changes(sent_any);
        if (stop) return;
        bool write = false;
        {
            std::lock_guard g(lock);
            write = unsaved;
        }
        if (write) save_sync_state();
        // A send pass says nothing of pulling: while the change poll fails, its status stays;
        // but a pass that reached the server has the pull tried again at once.
        if (reached && sent_any) heard_from_server();
        if (reached) set_status_unless_failing();
        {
            std::lock_guard g(lock);
            ++passes;
        }
        pass_done.notify_all();
        // The unsent count the window shows moved on.
        if (sent_any) wake_ui();
        if (!reached) {
            // A failure that stopped syncing naps as stopped instead.
            if (!is_stopped()) {
                nap(backoff, Pause::SendBackOff);
                backoff = std::min(backoff * 2, timings.longest_backoff);
            }
            continue;
        }
        backoff = timings.first_backoff;
        std::unique_lock g(lock);
        if (stop) return;
        bool any = false;
        for (const auto& [id, l] : saved.nodes) any = any || (is_pending(l) && !l.stuck);
        // Still pending (changed again while it was sent): another pass after a short nap.
        if (!unsaved) clock->nap(g, wake, any ? std::chrono::milliseconds(500) : std::chrono::milliseconds(2000), Pause::Idle);
    }
}


// Until nothing is left to send, looking again after each pass and at least every 200 ms.
bool RemoteState::wait_sent(std::chrono::milliseconds most) {
    const auto until = clock->now() + most;
    std::unique_lock g(lock);
    for (;;) {
        wake.notify_all();
        bool any = false;
        for (const auto& [id, l] : saved.nodes) any = any || is_pending(l);
        if (!any) return true;
        const auto now = clock->now();
        if (now >= until || stop) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
        clock->nap(g, pass_done, std::min(left + std::chrono::milliseconds(1), std::chrono::milliseconds(200)), Pause::Waiting);
    }
}

}  // namespace tavrik::remote
