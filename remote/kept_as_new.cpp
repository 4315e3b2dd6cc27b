#include "remote/remote_state.h"

#include <system_error>

namespace tavrik::remote {

// The server deleted the node while it was changed here: its id is spent there (the server
// refuses it from now on), so what this computer kept goes up under a new one. The record,
// its document and what the sync knows of it follow the new id; the nodes inside a kept
// folder follow it too. The new id (the caller holds the lock).
std::string RemoteState::keep_as_new(std::string id) {
    auto it = saved.nodes.find(id);
    if (it == saved.nodes.end()) return id;
    const std::string fresh = new_node_id();
    renewed_ids.insert(fresh);
    Local l = std::move(it->second);
    saved.nodes.erase(it);
    offer_as_new(l);
    const bool page = l.kind == NodeKind::Page;
    saved.nodes.emplace(fresh, std::move(l));
    for (auto& [other, below] : saved.nodes)
        if (below.parent == id) below.parent = fresh;
    if (page) {
        if (crdt::PageDoc* doc = doc_of(id)) {
            crdt::PageDoc moved = std::move(*doc);
            drop_doc(id);
            put_doc(fresh, std::move(moved));
        }
        std::error_code ec;
        if (auto file = page_file(id)) std::filesystem::remove(*file, ec);
        live->page_renewed(id, fresh);
    }
    if (auto at = written_at.find(id); at != written_at.end()) {
        written_at[fresh] = at->second;
        written_at.erase(at);
    }
    fetched_at.erase(id);
    written_seq.erase(id);
    wanted.erase(id);
    queued.pages.erase(id);
    queued.file_ids.erase(id);
    nodes_changed();
    unsaved = true;
    wake.notify_all();
    return fresh;
}

}  // namespace tavrik::remote
