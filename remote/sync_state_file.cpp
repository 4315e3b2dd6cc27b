#include "remote/remote_state.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "fs/atomic_write.h"
#include "fs/disk_file.h"
#include "shared/blake3.h"

namespace tavrik::remote {

namespace {

// The generation registry: per sync folder, the number of its newest opening in this process,
// and the lock its state is written under. Never destroyed: a vault's live thread may still
// save its state while the process exits.
struct SyncFolder {
    std::mutex writing;
    std::uint64_t newest = 0;  // under `writing`
};

struct Generations {
    std::mutex lock;
    std::map<std::string, SyncFolder> folders;
};

SyncFolder& sync_folder(const std::filesystem::path& sync) {
    static Generations* registry = new Generations;
    std::lock_guard hold(registry->lock);
    return registry->folders[sync.lexically_normal().string()];
}

// A page's mirror file as the vault opens. One that still holds what it held when its
// document last had the same text was left behind by the document (typed live or merged, and
// not saved before the vault closed or the process died): taken as an edit it would delete
// that text for everyone, so it is written from the document instead. Any other difference
// is an edit made here.
void catch_up_page(DiskFs& disk, const crdt::PageDoc* doc, Local& l, const std::string& path, const std::string& bytes) {
    const std::string text = doc ? crdt::page_text(*doc) : std::string();
    if (doc && text == bytes) {
        l.text_hash = blake3_hex(bytes);
        return;
    }
    // An empty document never replaces a file that holds something.
    if (doc && !text.empty() && l.text_hash == blake3_hex(bytes)) {
        if (disk.write(path, text).ok()) l.text_hash = blake3_hex(text);
        return;
    }
    l.edited = true;
}

}  // namespace

std::uint64_t next_generation(const std::filesystem::path& sync) {
    SyncFolder& folder = sync_folder(sync);
    std::lock_guard hold(folder.writing);
    return ++folder.newest;
}

std::unique_lock<std::mutex> hold_newest_generation(const std::filesystem::path& sync, std::uint64_t generation) {
    SyncFolder& folder = sync_folder(sync);
    std::unique_lock hold(folder.writing);
    if (folder.newest != generation) hold.unlock();
    return hold;
}

std::optional<crdt::PageDoc> check_page_bytes(const std::vector<std::uint8_t>& bytes) {
    Result<crdt::PageDoc> doc = crdt::load_page_snapshot(bytes);
    if (!doc) return std::nullopt;
    return std::move(*doc);
}

Result<Remote> read_remote_descriptor(const std::filesystem::path& path) {
    FsResult<std::string> text = read_disk_file(path);
    if (!text) return make_error(text.error());
    Result<Remote> remote = read_remote_json(*text);
    if (!remote) return make_error("invalid data: " + remote.error());
    return remote;
}

Result<void> write_remote_descriptor(const std::filesystem::path& path, const Remote& remote) {
    if (path.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) return make_error(ec.message());
    }
    FsResult<void> written = atomic_write(path, write_remote_json(remote));
    if (!written) return make_error(written.error());
    return {};
}

// A page's document file; none for an id that isn't one plain file name (the server gives
// ids), whose document is kept in memory only.
std::optional<std::filesystem::path> RemoteState::page_file(const std::string& id) const {
    if (id.empty() || id == "." || id == ".." || id.find_first_of(std::string_view("/\\:\0", 4)) != std::string::npos)
        return std::nullopt;
    return sync_dir() / "pages" / (id + ".ydoc");
}


void RemoteState::load() {
    if (FsResult<std::string> text = read_disk_file(sync_dir() / "state.json")) {
        if (Result<Saved> s = read_saved_json(*text)) saved = std::move(*s);
    }
    // A server node this computer can't hold is never kept: a state written before that held
    // may still name some, with what the server has inside them. Each is told.
    std::set<std::string> drop;
    for (bool more = true; more;) {
        more = false;
        for (const auto& [id, l] : saved.nodes) {
            if (!l.on_server || drop.count(id)) continue;
            if (usable_name(l.name) && !(l.parent && (drop.count(*l.parent) || !saved.nodes.count(*l.parent)))) continue;
            drop.insert(id);
            more = true;
        }
    }
    for (const std::string& id : drop) {
        std::string path = saved.nodes.at(id).name;
        std::set<std::string> seen{id};
        for (auto at = saved.nodes.at(id).parent; at && seen.insert(*at).second && seen.size() <= 513;) {
            auto it = saved.nodes.find(*at);
            if (it == saved.nodes.end()) {
                path = "…/" + path;
                break;
            }
            path = it->second.name + "/" + path;
            at = it->second.parent;
        }
        unheld[id] = path;
        tell_unheld(path);
    }
    for (const std::string& id : drop) saved.nodes.erase(id);
    seq_all_here = saved.seq;
    // Documents are read when first needed.
    for (const auto& [id, local] : saved.nodes) {
        if (local.kind != NodeKind::Page) continue;
        std::error_code ec;
        if (const std::optional<std::filesystem::path> file = page_file(id); file && std::filesystem::is_regular_file(*file, ec))
            docs_on_disk.insert(id);
    }
    load_outgoing();
}


crdt::PageDoc* RemoteState::doc_of(const std::string& id) {
    if (auto held = docs_held.find(id); held != docs_held.end()) return &held->second;
    if (!docs_on_disk.erase(id)) return nullptr;
    // Only a page with a document file is set aside.
    FsResult<std::string> bytes = read_disk_file(*page_file(id));
    std::optional<crdt::PageDoc> doc = bytes ? check_page_bytes(bytes_of(*bytes)) : std::nullopt;
    if (!doc) {
        spdlog::warn("A page's document couldn't be read back: {} ({})", id, bytes ? "it doesn't load" : bytes.error());
        return nullptr;
    }
    written_versions[id] = crdt::page_version(*doc);
    return &docs_held.emplace(id, std::move(*doc)).first->second;
}

crdt::PageDoc& RemoteState::doc_or_new(const std::string& id) {
    if (crdt::PageDoc* doc = doc_of(id)) return *doc;
    return docs_held.emplace(id, crdt::new_page_doc()).first->second;
}

void RemoteState::put_doc(const std::string& id, crdt::PageDoc doc) {
    docs_on_disk.erase(id);
    written_versions.erase(id);
    docs_held.insert_or_assign(id, std::move(doc));
}

void RemoteState::drop_doc(const std::string& id) {
    docs_held.erase(id);
    docs_on_disk.erase(id);
    written_versions.erase(id);
}

bool RemoteState::set_aside_doc(const std::string& id) {
    auto held = docs_held.find(id);
    if (held == docs_held.end() || live->holds_text(id) || !page_file(id)) return false;
    auto written = written_versions.find(id);
    if (written == written_versions.end() || written->second != crdt::page_version(held->second)) return false;
    docs_held.erase(held);
    written_versions.erase(written);
    docs_on_disk.insert(id);
    return true;
}

void RemoteState::set_aside_docs() {
    std::lock_guard s(save_lock);
    if (stop) return;
    const std::unique_lock newest = hold_newest_generation(sync_dir(), generation);
    if (!newest.owns_lock()) return;
    struct DocWrite {
        std::string id;
        std::string bytes;
        std::vector<std::uint8_t> version;
    };
    std::vector<DocWrite> docs;
    {
        std::lock_guard g(lock);
        for (auto it = docs_held.begin(); it != docs_held.end();) {
            const std::string id = it->first;
            const crdt::PageDoc& doc = it->second;
            ++it;
            if (live->holds_text(id) || !page_file(id) || set_aside_doc(id)) continue;
            const auto snapshot = crdt::page_snapshot(doc);
            docs.push_back({id, std::string(snapshot.begin(), snapshot.end()), crdt::page_version(doc)});
        }
    }
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> written;
    for (DocWrite& d : docs)
        if (atomic_write(*page_file(d.id), d.bytes)) written.emplace_back(std::move(d.id), std::move(d.version));
    std::lock_guard g(lock);
    for (auto& [id, version] : written) {
        if (!docs_held.count(id)) continue;
        written_versions[id] = std::move(version);
        // Changed meanwhile, or opened: held until a later write.
        (void)set_aside_doc(id);
    }
}


// What changed in the mirror while the vault was closed (or before a crash let the state be
// saved): texts and files that differ from what was last synced, and files new to it.
void RemoteState::load_outgoing() {
    const auto paths = this->paths();
    std::set<std::string> known;
    for (auto& [id, l] : saved.nodes) {
        auto p = paths.find(id);
        if (p == paths.end() || l.gone) continue;
        known.insert(p->second);
        if (l.kind == NodeKind::Folder || (l.edited && l.kind == NodeKind::File)) {
            if (disk.metadata(p->second)) in_mirror.insert(id);
            continue;
        }
        // A file gone from the mirror while the vault was closed comes back with the first
        // pass: only a deletion made through the vault is sent.
        FsResult<std::string> bytes = disk.read(p->second);
        if (!bytes) continue;
        in_mirror.insert(id);
        if (l.kind == NodeKind::Page) {
            catch_up_page(disk, doc_of(id), l, p->second, *bytes);
            (void)set_aside_doc(id);
        } else if (l.hash && blake3_hex(*bytes) != *l.hash) {
            l.edited = true;
        }
    }
    walk_synced(disk, "", [&](const std::string& path, bool is_dir) {
        if (known.count(path)) return is_dir;
        if (is_dir) (void)record_folder(path);
        else record_tree(path);
        return is_dir;
    });
}


// Page documents first, then the state, so a state never names versions its pages lack.
// A state the same vault was opened again over writes nothing: only the newest writes, and
// the vault opens again only once a state being written is.
// Only documents changed since they were last written are written again.
void RemoteState::save_sync_state(bool closing) {
    std::lock_guard s(save_lock);
    // Looked at under the save lock: a save that got here first ends before the closing's.
    if (stop && !closing) return;
    // Held until the state is written: a newer opening starts after this save ends, and
    // reads what it wrote.
    const std::unique_lock newest = hold_newest_generation(sync_dir(), generation);
    if (!newest.owns_lock()) {
        // Never written now: nothing is owed, and the send thread rests.
        std::lock_guard g(lock);
        unsaved = false;
        return;
    }
    struct DocWrite {
        std::string id;
        std::string bytes;
        std::vector<std::uint8_t> version;
    };
    std::vector<DocWrite> docs;
    std::string state;
    {
        std::lock_guard g(lock);
        unsaved = false;
        for (const auto& [id, doc] : docs_held) {
            std::vector<std::uint8_t> version = crdt::page_version(doc);
            if (auto w = written_versions.find(id); w != written_versions.end() && w->second == version) continue;
            const auto snapshot = crdt::page_snapshot(doc);
            docs.push_back({id, std::string(snapshot.begin(), snapshot.end()), std::move(version)});
        }
        // While a download is wanted, the file keeps the counter everything had come down to.
        const std::uint64_t seq = saved.seq;
        if (applying || !wanted.empty() || !queued.empty()) saved.seq = std::min(seq, seq_all_here);
        state = write_saved_json(saved);
        saved.seq = seq;
    }
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> written;
    for (DocWrite& d : docs)
        if (auto file = page_file(d.id); file && atomic_write(*file, d.bytes))
            written.emplace_back(std::move(d.id), std::move(d.version));
    (void)atomic_write(sync_dir() / "state.json", state);
    std::lock_guard g(lock);
    for (auto& [id, version] : written)
        if (docs_held.count(id)) written_versions[id] = std::move(version);
    // Their files hold them as they stand: what no editor holds leaves memory.
    if (closing) return;
    std::vector<std::string> held;
    for (const auto& [id, doc] : docs_held) held.push_back(id);
    for (const std::string& id : held) (void)set_aside_doc(id);
}


// The state differs from its file now; the send thread wakes, sends and writes it.
void RemoteState::mark_unsaved() {
    unsaved = true;
    counts_stale = true;
    wake.notify_all();
}

}  // namespace tavrik::remote
