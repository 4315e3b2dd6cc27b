#include "remote/remote_vault.h"

#include <algorithm>
#include <array>
#include <limits>
#include <tuple>
#include <set>

#include <spdlog/spdlog.h>
#include <stb/stb_image.h>

#include "core/board/board.h"
#include "core/markdown/file_kinds.h"
#include "core/vault/note_path.h"
#include "fs/vault_path.h"
#include "remote/live_pages.h"
#include "shared/ascii_upper.h"
#include "shared/blake3.h"
#include "shared/utf8.h"

namespace tavrik::remote {
namespace {

constexpr std::string_view kReadOnly = "You can only read this vault.";
constexpr std::string_view kNotKept = "Remote vaults keep notes, pictures, boards and drawings for now.";

bool usable_name(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.front() == '.') return false;
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::vector<std::uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

// The node kind a remote vault keeps for a file of this name: notes are pages; pictures,
// drawings and boards are files; anything else isn't kept.
std::optional<NodeKind> kept_kind(std::string_view path) {
    const std::string_view name = file_name_of(path);
    if (is_note_path(name)) return NodeKind::Page;
    if (is_image_path(name) || has_drawing_extension(name) || is_board_path(name)) return NodeKind::File;
    return std::nullopt;
}

// The generation registry: per sync folder, the number of its newest opening in this process.
// Never destroyed: a vault's live thread may still save its state while the process exits.
struct Generations {
    std::mutex lock;
    std::map<std::string, std::uint64_t> newest;
};

Generations& generations() {
    static Generations* registry = new Generations;
    return *registry;
}

std::uint64_t next_generation(const std::filesystem::path& sync) {
    Generations& g = generations();
    std::lock_guard hold(g.lock);
    return ++g.newest[sync.lexically_normal().string()];
}

bool is_newest_generation(const std::filesystem::path& sync, std::uint64_t generation) {
    Generations& g = generations();
    std::lock_guard hold(g.lock);
    return g.newest[sync.lexically_normal().string()] == generation;
}

// A picture's width and height from its header; none when it isn't one or either is 0.
std::optional<std::array<std::uint32_t, 2>> picture_header_size(std::string_view bytes) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &w, &h, &channels))
        return std::nullopt;
    if (w < 1 || h < 1) return std::nullopt;
    return std::array<std::uint32_t, 2>{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
}

class SystemRemoteClock final : public RemoteClock {
public:
    std::chrono::steady_clock::time_point now() override { return std::chrono::steady_clock::now(); }
    void nap(std::unique_lock<std::mutex>& held, std::condition_variable& wake, std::chrono::milliseconds most,
             Pause) override {
        wake.wait_for(held, most);
    }
};

}  // namespace

std::optional<crdt::PageDoc> check_page_bytes(const std::vector<std::uint8_t>& bytes) {
    Result<crdt::PageDoc> doc = crdt::load_page_snapshot(bytes);
    if (!doc) return std::nullopt;
    return std::move(*doc);
}

std::optional<std::string> vault_path_from_text(std::string text) { return normalize_vault_path(text); }

std::shared_ptr<RemoteClock> system_remote_clock() {
    static const std::shared_ptr<RemoteClock> clock = std::make_shared<SystemRemoteClock>();
    return clock;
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

class RemoteState final : public LiveHost {
public:
    Remote remote;
    std::filesystem::path folder;
    DiskFs disk;
    std::shared_ptr<Client> client;
    RemoteTimings timings;
    std::shared_ptr<RemoteClock> clock;

    std::mutex lock;
    std::condition_variable wake;
    Saved saved;
    std::map<std::string, crdt::PageDoc> pages;
    // Each page document's version as last written to its file (under the lock).
    std::map<std::string, std::vector<std::uint8_t>> written_versions;
    SyncStatus status;
    std::atomic<std::uint64_t> revision{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> first_pass_done{false};
    std::atomic<bool> docs_dirty{false};  // live edits not yet written
    std::mutex save_lock;
    std::mutex apply_lock;
    std::condition_variable pass_done;
    std::uint64_t passes = 0;
    bool unsaved = false;  // the state differs from its file (under the lock)
    std::uint64_t generation = 0;
    // The mirror paths of the nodes and the reverse, kept until the nodes change (under the lock).
    std::map<std::string, std::string> path_cache;
    std::map<std::string, std::string> id_by_path;
    std::set<std::string> shared_paths;  // paths more than one node gives
    bool paths_valid = false;

    void nodes_changed() { paths_valid = false; }
    // A node just made at the path goes into the index as it stands, rather than the index
    // being worked out again for every recorded file.
    void node_made(const std::string& id, const std::string& path) {
        const std::optional<std::string> normal = normalize_vault_path(path);
        if (!paths_valid || !normal || *normal != path || !usable_name(file_name_of(path))) {
            nodes_changed();
            return;
        }
        path_cache[id] = path;
        if (!id_by_path.emplace(path, id).second) shared_paths.insert(path);
    }
    // The mirror paths of all the nodes worked out anew (the caller holds the lock).
    void rebuild_path_index() {
        path_cache = node_paths(saved.nodes);
        id_by_path.clear();
        shared_paths.clear();
        for (const auto& [id, path] : path_cache)
            if (!id_by_path.emplace(path, id).second) shared_paths.insert(path);
        paths_valid = true;
    }
    const std::map<std::string, std::string>& paths() {
        if (!paths_valid) rebuild_path_index();
        return path_cache;
    }

    std::shared_ptr<LivePages> live;
    std::set<std::string> fetch_marks;
    std::map<std::string, std::pair<std::chrono::steady_clock::time_point, std::vector<RemoteVersionEntry>>> version_lists;
    // A kept version never changes: its text stays until more than 500 are held, then all go. A
    // failed fetch is tried again 5 seconds on, not every frame.
    std::map<std::pair<std::string, std::uint64_t>, std::string> version_texts;
    std::map<std::pair<std::string, std::uint64_t>, std::chrono::steady_clock::time_point> version_text_failed;
    std::mutex waker_lock;
    std::function<void()> waker;
    // Per node written from here since the vault opened, the server's change counter after the
    // latest write (under the lock). A reply with an older counter predates that write.
    std::map<std::string, std::uint64_t> written_seq;
    // Whether the reply was made before this computer's latest write of the node: what it says of
    // the node (or, in a whole list, leaves out) is older than what the server has now.
    bool predates_write(const Changes& changes, const std::string& id) const {
        auto it = written_seq.find(id);
        return it != written_seq.end() && changes.seq < it->second;
    }
    // The server took a write of the node at that change counter (the caller holds the lock).
    void note_written(const std::string& id, std::uint64_t seq) {
        std::uint64_t& at = written_seq[id];
        at = std::max(at, seq);
    }
    // Files whose download failed, tried again with the next reply (under the lock).
    std::set<std::string> failed_downloads;
    // Messages for the user, taken by the window (under the lock).
    std::vector<std::string> notices;

    // The caller holds the lock.
    void queue_notice(std::string text) {
        spdlog::info("{}", text);
        notices.push_back(std::move(text));
    }

    void wake_ui() override {
        std::lock_guard g(waker_lock);
        if (waker) waker();
    }

    RemoteState(Remote r, std::filesystem::path f, std::shared_ptr<Client> c, RemoteTimings t)
        : remote(std::move(r)), folder(std::move(f)), disk(folder / "vault"), client(std::move(c)), timings(t),
          clock(timings.clock ? timings.clock : system_remote_clock()) {}

    std::filesystem::path sync_dir() const { return folder / "sync"; }
    // A page's document file; none for an id that isn't one plain file name (the server gives
    // ids), whose document is kept in memory only.
    std::optional<std::filesystem::path> page_file(const std::string& id) const {
        if (id.empty() || id == "." || id == ".." || id.find_first_of(std::string_view("/\\:\0", 4)) != std::string::npos)
            return std::nullopt;
        return sync_dir() / "pages" / (id + ".ydoc");
    }

    void set_status(SyncStatus next) {
        {
            std::lock_guard g(lock);
            if (status == next) return;
            status = std::move(next);
        }
        wake_ui();
    }

    // Whether syncing stopped.
    bool note_sync_error(const ServerError& e) {
        SyncStatus next{SyncStatus::Kind::Offline, 0, e.message};
        if (e.kind == ServerError::Kind::SignedOut) next = {SyncStatus::Kind::SignedOut, 0, e.message};
        if (e.kind == ServerError::Kind::Answered && e.status == 403) next = {SyncStatus::Kind::NoLongerShared, 0, e.message};
        if (e.kind == ServerError::Kind::Answered && (e.status == 404 || e.status == 410))
            next = {SyncStatus::Kind::DeletedOnServer, 0, {}};
        set_status(next);
        return next.stopped();
    }

    // A pause of at most the time given, ended early by any wake-up.
    void nap(std::chrono::milliseconds how_long, Pause why) {
        std::unique_lock g(lock);
        if (!stop) clock->nap(g, wake, how_long, why);
    }
    void nap(std::chrono::milliseconds how_long) override { nap(how_long, Pause::Live); }

    // ---- what live editing asks of the vault ----
    std::mutex& state_lock() override { return lock; }
    bool stopping() const override { return stop; }
    bool caught_up() const override { return first_pass_done; }
    Client& server_client() override { return *client; }
    const std::string& vault_id() const override { return remote.vault; }
    const std::string& vault_name() const override { return remote.name; }
    std::optional<std::string> read_local(std::string_view path) override {
        FsResult<std::string> bytes = disk.read(path);
        if (!bytes) return std::nullopt;
        return lossy_utf8(*bytes);
    }
    bool sync_stopped() override { return status.stopped(); }
    std::optional<std::string> page_at(std::string_view path) override {
        std::optional<std::string> id = node_at(path);
        if (!id || saved.nodes.at(*id).kind != NodeKind::Page) return std::nullopt;
        return id;
    }
    bool joinable(const std::string& page) override {
        auto it = saved.nodes.find(page);
        return it != saved.nodes.end() && it->second.on_server && !it->second.gone;
    }
    crdt::PageDoc& page_doc(const std::string& page) override {
        return pages.try_emplace(page, crdt::new_page_doc()).first->second;
    }
    void page_edited(const std::string& page) override {
        if (auto it = saved.nodes.find(page); it != saved.nodes.end()) {
            it->second.edited = true;
            it->second.stuck = false;
        }
        wake.notify_all();
    }
    void page_in_room(const std::string& page) override {
        if (auto it = saved.nodes.find(page); it != saved.nodes.end()) it->second.edited = false;
    }
    void docs_changed() override { docs_dirty = true; }
    void keep_docs() override {
        if (docs_dirty.exchange(false)) save_sync_state();
    }
    void notice(std::string text) override { queue_notice(std::move(text)); }

    void load() {
        if (FsResult<std::string> text = read_disk_file(sync_dir() / "state.json")) {
            if (Result<Saved> s = read_saved_json(*text)) saved = std::move(*s);
        }
        for (const auto& [id, local] : saved.nodes) {
            if (local.kind != NodeKind::Page) continue;
            const std::optional<std::filesystem::path> file = page_file(id);
            if (!file) continue;
            FsResult<std::string> bytes = read_disk_file(*file);
            if (!bytes) continue;
            if (std::optional<crdt::PageDoc> doc = check_page_bytes(bytes_of(*bytes))) {
                written_versions[id] = crdt::page_version(*doc);
                pages.emplace(id, std::move(*doc));
            }
        }
        load_outgoing();
    }

    // What changed in the mirror while the vault was closed (or before a crash let the state be
    // saved): texts and files that differ from what was last synced, and files new to it.
    void load_outgoing() {
        const auto paths = this->paths();
        std::set<std::string> known;
        for (auto& [id, l] : saved.nodes) {
            auto p = paths.find(id);
            if (p == paths.end() || l.gone) continue;
            known.insert(p->second);
            if (l.kind == NodeKind::Folder || l.edited) continue;
            // A file gone from the mirror while the vault was closed comes back with the first
            // pass: only a deletion made through the vault is sent.
            FsResult<std::string> bytes = disk.read(p->second);
            if (!bytes) continue;
            if (l.kind == NodeKind::Page) {
                auto doc = pages.find(id);
                if (doc == pages.end() || crdt::page_text(doc->second) != *bytes) l.edited = true;
            } else if (l.hash && blake3_hex(*bytes) != *l.hash) {
                l.edited = true;
            }
        }
        std::function<void(const std::string&)> walk = [&](const std::string& folder) {
            auto listed = disk.list(folder.empty() ? std::nullopt : std::optional<std::string_view>(folder));
            if (!listed) return;
            for (const ListEntry& e : *listed) {
                if (e.is_link || e.is_unreadable || e.name.starts_with(".")) continue;
                const std::string path = folder.empty() ? e.name : folder + "/" + e.name;
                if (e.is_dir) {
                    if (!known.count(path)) (void)record_folder(path);
                    walk(path);
                } else if (!known.count(path)) {
                    record_tree(path);
                }
            }
        };
        walk("");
    }

    // Page documents first, then the state, so a state never names versions its pages lack.
    // A state the same vault was opened again over writes nothing: only the newest writes.
    // Only documents changed since they were last written are written again.
    void save_sync_state() {
        std::lock_guard s(save_lock);
        struct DocWrite {
            std::string id;
            std::string bytes;
            std::vector<std::uint8_t> version;
        };
        std::vector<DocWrite> docs;
        std::string state;
        {
            std::lock_guard g(lock);
            if (!is_newest_generation(sync_dir(), generation)) return;
            unsaved = false;
            for (const auto& [id, doc] : pages) {
                std::vector<std::uint8_t> version = crdt::page_version(doc);
                if (auto w = written_versions.find(id); w != written_versions.end() && w->second == version) continue;
                const auto snapshot = crdt::page_snapshot(doc);
                docs.push_back({id, std::string(snapshot.begin(), snapshot.end()), std::move(version)});
            }
            state = write_saved_json(saved);
        }
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> written;
        for (DocWrite& d : docs)
            if (auto file = page_file(d.id); file && atomic_write(*file, d.bytes))
                written.emplace_back(std::move(d.id), std::move(d.version));
        (void)atomic_write(sync_dir() / "state.json", state);
        std::lock_guard g(lock);
        for (auto& [id, version] : written)
            if (pages.count(id)) written_versions[id] = std::move(version);
    }

    // One reply of the server applied: the records, then the mirror.
    void apply(const Changes& changes) {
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
                    std::string text = "“" + n.name + "” on the server has a name this computer can't hold, so it isn't here.";
                    if (std::find(notices.begin(), notices.end(), text) == notices.end()) queue_notice(std::move(text));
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
        ++revision;
        wake_ui();
    }

    // A node made here and not sent yet, where a new node of the server lands.
    struct Clash {
        std::string local;
        std::string path;
        std::optional<crdt::PageDoc> theirs;  // a page's document as the server has it
    };

    // The node made here and not sent yet that sits where the server's new node lands, with
    // that path: the landing is its parent's path, known here or landing in the same reply
    // (the caller holds the lock).
    std::optional<std::pair<std::string, std::string>> local_clash(const Node& n,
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
    std::map<std::string, Clash> find_clashes(const Changes& changes) {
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

    // A path cut into its folder (with its "/"), its stem and its extension (with its dot).
    struct NameParts {
        std::string folder, stem, ext;
    };
    static NameParts name_parts(const std::string& path) {
        const std::optional<std::string> parent = parent_of(path);
        const std::optional<std::string_view> ext = extension_of(path);
        return {parent ? *parent + "/" : "", std::string(file_stem_of(path)), ext ? "." + std::string(*ext) : ""};
    }

    // The first free copy name beside `path` ("{stem} (this computer){ext}", then "(this
    // computer N)" up to `most`), else one with the node's id (the caller holds the lock).
    std::string copy_name_beside(const std::string& path, int most, const std::string& id) {
        const NameParts p = name_parts(path);
        paths();
        for (int n = 1; n <= most; ++n) {
            const std::string candidate =
                p.stem + (n == 1 ? " (this computer)" : " (this computer " + std::to_string(n) + ")") + p.ext;
            if (!disk.exists(p.folder + candidate) && !id_by_path.count(p.folder + candidate)) return candidate;
        }
        return id_copy_name(path, id);
    }
    static std::string id_copy_name(const std::string& path, const std::string& id) {
        const NameParts p = name_parts(path);
        return p.stem + " (this computer " + id + ")" + p.ext;
    }

    // Moves the file at `path` beside itself under a copy name; the name taken, or none when
    // even the one with the node's id couldn't be used (the caller holds the lock).
    std::optional<std::string> move_beside(const std::string& path, int most, const std::string& id) {
        const std::string folder = name_parts(path).folder;
        std::string copy = copy_name_beside(path, most, id);
        if (disk.rename(path, folder + copy)) return copy;
        const std::string by_id = id_copy_name(path, id);
        if (copy != by_id && !disk.exists(folder + by_id) && disk.rename(path, folder + by_id)) return by_id;
        return std::nullopt;
    }

    // A new server node where a node made here sits: the same thing is adopted (true: nothing
    // to download); else the local one moves aside under a copy name and is sent as new.
    bool settle_clash(const Node& n, Clash& clash) {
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
                pages.insert_or_assign(n.id, std::move(*clash.theirs));
            }
            pages.erase(clash.local);
            written_versions.erase(clash.local);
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

    // Nodes deleted on the server go, but one changed here and not sent survives with the
    // folders above it: they lose `on_server`, stay on disk and are sent again.
    void drop_deleted(const std::set<std::string>& deleted) {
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
    void arrange_mirror(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after) {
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
        std::lock_guard g(lock);
        for (const auto& [id, path] : after)
            if (saved.nodes.at(id).kind == NodeKind::Folder) (void)disk.create_dir_all(path);
    }

    void download_page(const std::string& id, const std::map<std::string, std::string>& paths) {
        std::vector<std::uint8_t> since;
        {
            std::lock_guard g(lock);
            if (auto p = pages.find(id); p != pages.end()) since = crdt::page_version(p->second);
        }
        ServerResult<std::string> update = client->get_page(remote.vault, id, since);
        if (!update) {
            note_sync_error(update.error());
            return;
        }
        if (live->take_pulled(id, bytes_of(*update))) return;
        // Under the lock, so typing recorded meanwhile is neither lost nor written over.
        std::lock_guard g(lock);
        auto [it, made] = pages.try_emplace(id, crdt::new_page_doc());
        // Typing here not yet in the document goes in first, so the two merge.
        auto at = paths.find(id);
        if (at != paths.end() && saved.nodes.count(id) && saved.nodes.at(id).edited) {
            if (auto local = disk.read(at->second)) crdt::replace_page_text(it->second, *local);
        }
        if (!crdt::import_update(it->second, bytes_of(*update))) {
            spdlog::warn("A page the server sent couldn't be read: {}", id);
            return;
        }
        const std::string text = crdt::page_text(it->second);
        // An empty document never replaces a page file that holds something.
        if (text.empty() && at != paths.end()) {
            if (auto on_disk = disk.read(at->second); on_disk && !on_disk->empty()) return;
        }
        write_mirror_file(id, paths, text);
    }

    void download_file(const std::string& id, const std::map<std::string, std::string>& paths) {
        std::optional<std::string> want;
        {
            std::lock_guard g(lock);
            want = saved.nodes.at(id).theirs;
        }
        // Only a digest as this computer writes them is asked for.
        if (!want || want->size() != 64 || want->find_first_not_of("0123456789abcdef") != std::string::npos) return;
        ServerResult<std::string> bytes = client->get_file(remote.vault, *want);
        if (!bytes) {
            note_sync_error(bytes.error());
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

    // Whether the path is the node's alone (the caller holds the lock).
    bool owns_path(const std::string& id, const std::string& path) {
        paths();
        auto owner = id_by_path.find(path);
        return owner != id_by_path.end() && owner->second == id && !shared_paths.count(path);
    }

    // The caller holds the lock.
    bool write_mirror_file(const std::string& id, const std::map<std::string, std::string>& paths,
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

    void take_loop() {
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
                if (!note_sync_error(changes.error())) {
                    nap(backoff, Pause::TakeBackOff);
                    backoff = std::min(backoff * 2, timings.longest_backoff);
                }
                continue;
            }
            backoff = timings.first_backoff;
            apply(*changes);
            if (first) fetch_missing();
            first = false;
            first_pass_done = true;
            wake.notify_all();
            set_status(pending_status());
        }
    }

    // Whether the node's mirror path is a vault path with nothing at it (under the lock).
    bool file_missing(const std::string& id) {
        auto p = paths().find(id);
        if (p == paths().end()) return false;
        const std::optional<std::string> path = vault_path_from_text(p->second);
        return path && !disk.exists(*path);
    }

    // After the first reply: what the server has, nothing here changed, and the mirror lacks
    // (removed while the vault was closed, or a download that failed) comes down again.
    void fetch_missing() {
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
    }

    SyncStatus pending_status() {
        std::lock_guard g(lock);
        std::uint64_t n = 0;
        for (const auto& [id, l] : saved.nodes) n += is_pending(l) ? 1 : 0;
        return n == 0 ? SyncStatus{SyncStatus::Kind::UpToDate, 0, {}} : SyncStatus{SyncStatus::Kind::Sending, n, {}};
    }

    // ---- recording what is changed here (the caller holds the lock) ----

    std::optional<std::string> node_at(std::string_view path) {
        paths();
        auto it = id_by_path.find(std::string(path));
        if (it == id_by_path.end()) return std::nullopt;
        return it->second;
    }

    // The state differs from its file now; the send thread wakes, sends and writes it.
    void mark_unsaved() {
        unsaved = true;
        wake.notify_all();
    }

    // Folder nodes for the folder and every folder above it, made (unsent) where missing; the
    // folder's id, none for the top level.
    std::optional<std::string> record_folder(const std::optional<std::string>& path) {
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
            }
            above = id;
            if (slash == std::string::npos) return above;
            at = slash + 1;
        }
    }

    // The file at the path now holds these bytes; files of a kind not kept are not recorded.
    void record_local_change(std::string_view path, std::string_view bytes) {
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
        if (*kind == NodeKind::Page) {
            auto doc = pages.find(*id);
            if (!l.on_server || doc == pages.end() || crdt::page_text(doc->second) != bytes) l.edited = true;
        } else if (const std::string digest = blake3_hex(bytes); l.hash != digest || !l.on_server) {
            l.hash = digest;
            l.size = picture_header_size(bytes);
            l.edited = true;
        }
        mark_unsaved();
    }

    // Whatever is on disk at the path now: a file, or a folder with everything in it but what
    // is hidden.
    void record_tree(std::string_view path) {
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
    void record_removal(const std::string& id) {
        for (auto& [nid, l] : saved.nodes)
            if (!l.gone && (nid == id || is_below(saved, nid, id))) mark_gone(nid, l);
        nodes_changed();
        mark_unsaved();
    }

    // A rename or move done on disk: the node follows when its kind still fits the new name,
    // else it is deleted and what arrived is new.
    void record_rename(std::string_view from, std::string_view to) {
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
    void mark_gone(const std::string& id, Local& l) {
        if (l.gone) return;
        l.gone = true;
        l.stuck = false;
        l.seen.clear();
        if (l.kind == NodeKind::Page) {
            if (auto doc = pages.find(id); doc != pages.end()) l.seen = crdt::page_version(doc->second);
        }
        l.seen_hash = l.theirs ? l.theirs : l.base;
    }

    // The node and every gone node its deletion takes along on the server (the caller holds
    // the lock): not one moved here, which is deleted on its own.
    std::vector<std::string> gone_at_or_below(const std::string& id) {
        std::vector<std::string> out;
        for (const auto& [nid, l] : saved.nodes)
            if (l.gone && is_within_unmoved(saved, nid, id)) out.push_back(nid);
        return out;
    }

    // Whether a folder above the node is gone too, whose deletion takes this one along.
    bool under_gone_folder(const Local& l) {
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

    static Seen seen_of(const Local& l) {
        if (l.kind == NodeKind::Page) return SeenPage{l.seen};
        if (l.kind == NodeKind::File) return SeenFile{l.seen_hash};
        return SeenFolder{};
    }

    // The node and everything below it dropped here and from the records (the caller holds the lock).
    void forget_node(const std::string& id) {
        std::vector<std::string> ids{id};
        for (const auto& [nid, l] : saved.nodes)
            if (is_below(saved, nid, id)) ids.push_back(nid);
        forget_nodes(ids);
    }

    void forget_nodes(const std::vector<std::string>& ids) {
        for (const std::string& id : ids) {
            saved.nodes.erase(id);
            pages.erase(id);
            written_versions.erase(id);
            written_seq.erase(id);
            std::error_code ec;
            if (auto file = page_file(id)) std::filesystem::remove(*file, ec);
        }
        nodes_changed();
    }

    // A deletion sent with what this computer last saw, and what the server answered.
    bool send_deletion(const std::string& id, const Local& l, const std::function<bool(const ServerError&)>& refused) {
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

    // One node sent; false when the server couldn't be reached (the pass stops and backs off).
    bool send_outgoing(const std::string& id) {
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
                auto [doc, made] = pages.try_emplace(id, crdt::new_page_doc());
                // An open page's document has the editor's text already, and what others typed
                // since the last save: the file would take that back out.
                const bool from_editor = live->holds_text(id);
                if (!from_editor && bytes) crdt::replace_page_text(doc->second, *bytes);
                const auto a = crdt::export_since(doc->second, l.pushed);
                const auto b = crdt::page_snapshot(doc->second);
                since.assign(a.begin(), a.end());
                whole.assign(b.begin(), b.end());
                sent_version = crdt::page_version(doc->second);
                if (from_editor) sent_from_editor = sent_version;
            }
            auto posted = client->post_page_update(remote.vault, id, since);
            if (!posted && posted.error().code == "behind") posted = client->post_page_update(remote.vault, id, whole);
            if (!posted && posted.error().kind == ServerError::Kind::Answered && posted.error().status == 410) {
                // Deleted on the server while it was being changed here: sent again as new.
                std::lock_guard g(lock);
                if (auto it = saved.nodes.find(id); it != saved.nodes.end()) {
                    it->second.on_server = false;
                    it->second.pushed.clear();
                    it->second.edited = true;
                }
                queue_notice("“" + l.name + "” was deleted on the server while you were changing it. It's been kept.");
                wake.notify_all();
                return true;
            }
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
            auto doc = pages.find(id);
            now.edited = doc != pages.end() && crdt::page_version(doc->second) != *sent_from_editor;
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
    std::optional<std::string> take_servers_name(const std::string& id, const Local& sent, const Node& kept) {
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
        (void)disk.rename_new(*old_path, new_path);  // never over a file that is there already
        unsaved = true;
        queue_notice("“" + *old_path + "” is now “" + new_path + "”: the server had something by that name already.");
        return new_path;
    }

    // A file changed here and on the server both: this computer's bytes move beside the
    // server's as "{stem} (this computer){ext}" (or "(this computer N)"), a new node sent as
    // new, and the server's version comes down in its place.
    void keep_beside(const std::string& id, const std::string& path) {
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

    // Notes and files deleted here first, so a name they leave is free for what replaced them;
    // then folders before what they hold, shallower paths first; deleted folders last, as what
    // moved out of them must reach the server first.
    std::vector<std::string> unsent_in_order() {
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
    bool push_changes() {
        const std::vector<std::string> ids = unsent_in_order();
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

    void send_loop() {
        std::chrono::milliseconds backoff = timings.first_backoff;
        while (!stop) {
            if (is_stopped()) {
                nap(std::chrono::seconds(60), Pause::Stopped);
                continue;
            }
            if (!first_pass_done) {
                nap(std::chrono::milliseconds(250), Pause::Idle);
                continue;
            }
            const bool reached = push_changes();
            if (stop) return;
            bool write = false;
            {
                std::lock_guard g(lock);
                write = unsaved;
            }
            if (write) save_sync_state();
            if (reached) set_status(pending_status());
            {
                std::lock_guard g(lock);
                ++passes;
            }
            pass_done.notify_all();
            bool told = false;
            {
                std::lock_guard g(lock);
                told = !notices.empty();
            }
            if (told) wake_ui();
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
    bool wait_sent(std::chrono::milliseconds most) {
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

    // A file the vault knows at the name (a vault path, or a bare file name in any folder, its
    // ASCII letters in either case) whose copy isn't in the mirror yet: its picture size, or
    // 0 x 0 when the server gave none.
    std::optional<std::array<std::uint32_t, 2>> path_state(std::string_view name) {
        while (name.starts_with("./")) name.remove_prefix(2);
        while (name.starts_with("/")) name.remove_prefix(1);
        const std::string wanted = ascii_uppercase(name);
        std::lock_guard g(lock);
        paths();
        for (const auto& [path, id] : id_by_path) {
            const std::size_t slash = path.rfind('/');
            const std::string_view last = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
            if (path != name && ascii_uppercase(last) != wanted) continue;
            const Local& l = saved.nodes.at(id);
            if (l.kind != NodeKind::File) continue;
            const std::optional<std::string> vault_path = vault_path_from_text(path);
            if (!vault_path || disk.exists(*vault_path)) continue;
            return l.size.value_or(std::array<std::uint32_t, 2>{0, 0});
        }
        return std::nullopt;
    }

    static void fetch_versions_thread(std::string page, std::shared_ptr<RemoteState> state) {
        auto listed = state->client->get_page_versions(state->remote.vault, page);
        {
            std::lock_guard g(state->lock);
            state->fetch_marks.erase("v/" + page);
            if (!listed) return;
            std::vector<RemoteVersionEntry> entries;
            for (const Version& v : *listed) entries.push_back({v.author.name, v.author.color, v.n, v.ended / 1000});
            state->version_lists[page] = {state->clock->now(), std::move(entries)};
        }
        state->wake_ui();
    }

    static void fetch_version_thread(std::string page, std::shared_ptr<RemoteState> state, std::uint64_t n) {
        auto text = state->client->get_page_version(state->remote.vault, page, n);
        {
            std::lock_guard g(state->lock);
            state->fetch_marks.erase("t/" + page + "/" + std::to_string(n));
            if (!text) {
                spdlog::warn("A version of a page couldn't be fetched: {}", text.error().message);
                state->version_text_failed[{page, n}] = state->clock->now();
                return;
            }
            if (state->version_texts.size() > 500) state->version_texts.clear();
            state->version_texts[{page, n}] = std::move(*text);
        }
        state->wake_ui();
    }

    bool is_stopped() {
        std::lock_guard g(lock);
        return status.stopped();
    }

    // Whether the path is synced (false for a hidden one, kept only here and writable even in
    // a vault that only reads); an error when the role only reads.
    FsResult<bool> check_can_write(std::string_view path) {
        if (has_hidden_component(path)) return false;
        std::lock_guard g(lock);
        if (!role_writes(saved.role)) return FsError{FsErrorKind::permission_denied, std::string(kReadOnly)};
        return true;
    }
};

namespace {

class RemoteFs final : public Fs, public RemoteVaultOps {
public:
    RemoteFs(std::filesystem::path descriptor, std::shared_ptr<RemoteState> state)
        : root_(std::move(descriptor)), state_(std::move(state)) {}

    ~RemoteFs() override {
        state_->save_sync_state();
        state_->stop = true;
        state_->wake.notify_all();
    }

    const std::filesystem::path& root() const override { return root_; }
    bool is_on_disk() const override { return true; }
    std::optional<WatchSpec> watch_spec() const override { return state_->disk.watch_spec(); }
    FsResult<std::unique_ptr<std::istream>> open_read(std::string_view path) override {
        return state_->disk.open_read(path);
    }
    FsResult<std::string> read(std::string_view path) override { return state_->disk.read(path); }
    FsResult<void> write(std::string_view path, std::string_view bytes) override {
        return write_file(path, [&] { return state_->disk.write(path, bytes); }, bytes);
    }
    FsResult<void> create_new(std::string_view path, std::string_view bytes) override {
        return write_file(path, [&] { return state_->disk.create_new(path, bytes); }, bytes);
    }
    FsResult<void> append(std::string_view path, std::string_view bytes) override {
        return write_file(path, [&] { return state_->disk.append(path, bytes); }, std::nullopt);
    }
    FsResult<std::vector<ListEntry>> list(std::optional<std::string_view> folder) override {
        return state_->disk.list(folder);
    }
    FsResult<FsMeta> metadata(std::string_view path) override { return state_->disk.metadata(path); }
    bool exists(std::string_view path) override { return state_->disk.exists(path); }
    FsResult<void> create_dir(std::string_view path) override {
        return make_dir(path, [&] { return state_->disk.create_dir(path); });
    }
    FsResult<void> create_dir_all(std::string_view path) override {
        return make_dir(path, [&] { return state_->disk.create_dir_all(path); });
    }
    FsResult<void> rename(std::string_view from, std::string_view to) override {
        return move(from, to, [&] { return state_->disk.rename(from, to); });
    }
    FsResult<void> rename_new(std::string_view from, std::string_view to) override {
        return move(from, to, [&] { return state_->disk.rename_new(from, to); });
    }
    FsResult<void> remove(std::string_view path) override {
        FsResult<bool> synced = state_->check_can_write(path);
        if (!synced) return std::move(synced).take_fs_error();
        if (!*synced) return state_->disk.remove(path);
        std::lock_guard g(state_->lock);
        FsResult<void> done = state_->disk.remove(path);
        if (!done) return done;
        if (auto id = state_->node_at(path)) state_->record_removal(*id);
        return done;
    }
    std::optional<std::filesystem::path> disk_path(std::string_view path) override {
        return state_->disk.disk_path(path);
    }
    std::shared_ptr<SealedVault> as_sealed() override { return nullptr; }
    FsResult<void> flush() override {
        std::lock_guard g(state_->lock);
        state_->mark_unsaved();
        return {};
    }
    RemoteVaultOps* as_remote() override { return this; }

    std::uint64_t revision() const override { return state_->revision; }
    SyncStatus status() const override {
        std::lock_guard g(state_->lock);
        return state_->status;
    }
    // Counted again at most every 250 ms: the window asks every frame.
    std::uint64_t unsent_count() const override {
        std::lock_guard g(state_->lock);
        const auto now = state_->clock->now();
        if (!counted_at_ || now - *counted_at_ >= std::chrono::milliseconds(250)) {
            unsent_ = 0;
            for (const auto& [id, l] : state_->saved.nodes) unsent_ += is_pending(l) ? 1 : 0;
            counted_at_ = now;
        }
        return unsent_;
    }
    std::vector<std::string> take_notices() override {
        std::lock_guard g(state_->lock);
        return std::exchange(state_->notices, {});
    }
    bool can_write(std::string_view path) const override { return state_->check_can_write(path).ok(); }
    const std::string& server() const override { return state_->remote.server; }
    bool wait_sent(std::chrono::milliseconds most) override { return state_->wait_sent(most); }
    std::optional<std::array<std::uint32_t, 2>> path_state(std::string_view name) override {
        return state_->path_state(name);
    }
    void page_opened(std::string_view path) override { state_->live->page_opened(path); }
    void page_closed(std::string_view path) override { state_->live->page_closed(path); }
    std::optional<LiveSync> sync_page(std::string_view path, std::optional<std::string> text) override {
        return state_->live->sync_page(path, std::move(text));
    }
    void set_caret(std::string_view path, CharIdx anchor, CharIdx head) override {
        state_->live->set_caret(path, anchor, head);
    }
    void set_remote_waker(std::function<void()> wake) override {
        std::lock_guard g(state_->waker_lock);
        state_->waker = std::move(wake);
    }
    std::vector<RemoteVersionEntry> page_versions(std::string_view path) override {
        std::unique_lock g(state_->lock);
        const std::optional<std::string> page = state_->node_at(path);
        if (!page || state_->saved.nodes.at(*page).kind != NodeKind::Page || !state_->saved.nodes.at(*page).on_server)
            return {};
        std::vector<RemoteVersionEntry> out;
        bool fresh = false;
        if (auto it = state_->version_lists.find(*page); it != state_->version_lists.end()) {
            out = it->second.second;
            fresh = state_->clock->now() - it->second.first < std::chrono::seconds(5);
        }
        if (!fresh && state_->fetch_marks.insert("v/" + *page).second) {
            try {
                std::thread(&RemoteState::fetch_versions_thread, *page, state_).detach();
            } catch (const std::system_error&) {
                state_->fetch_marks.erase("v/" + *page);
            }
        }
        return out;
    }

    std::optional<std::string> page_version_text(std::string_view path, std::uint64_t n) override {
        std::lock_guard g(state_->lock);
        const std::optional<std::string> page = state_->node_at(path);
        if (!page || state_->saved.nodes.at(*page).kind != NodeKind::Page || !state_->saved.nodes.at(*page).on_server)
            return std::nullopt;
        if (auto it = state_->version_texts.find({*page, n}); it != state_->version_texts.end()) return it->second;
        if (auto failed = state_->version_text_failed.find({*page, n}); failed != state_->version_text_failed.end()) {
            if (state_->clock->now() - failed->second < std::chrono::seconds(5)) return std::nullopt;
            state_->version_text_failed.erase(failed);
        }
        const std::string mark = "t/" + *page + "/" + std::to_string(n);
        if (state_->fetch_marks.insert(mark).second) {
            try {
                std::thread(&RemoteState::fetch_version_thread, *page, state_, n).detach();
            } catch (const std::system_error&) {
                state_->fetch_marks.erase(mark);
            }
        }
        return std::nullopt;
    }

private:
    // A file written or appended to: hidden paths (the program's own state) are kept here and
    // never sent; elsewhere only kept kinds, and the disk change and its recording happen under
    // one lock, so the mirror and the state agree. `bytes`: what the file now holds, none to
    // read it back (an append).
    template <typename Disk>
    FsResult<void> write_file(std::string_view path, Disk disk, std::optional<std::string_view> bytes) {
        FsResult<bool> synced = state_->check_can_write(path);
        if (!synced) return std::move(synced).take_fs_error();
        if (!*synced) return disk();
        if (!kept_kind(path)) return FsError{FsErrorKind::invalid_input, std::string(kNotKept)};
        std::lock_guard g(state_->lock);
        FsResult<void> done = disk();
        if (!done) return done;
        if (bytes) {
            state_->record_local_change(path, *bytes);
            return done;
        }
        FsResult<std::string> whole = state_->disk.read(path);
        if (!whole) return std::move(whole).take_fs_error();
        state_->record_local_change(path, *whole);
        return done;
    }

    // A rename or move: a node leaves or arrives when it crosses into or out of a hidden folder.
    template <typename Disk>
    FsResult<void> move(std::string_view from, std::string_view to, Disk disk) {
        if (has_hidden_component(from) && has_hidden_component(to)) return disk();
        {
            std::lock_guard g(state_->lock);
            if (!role_writes(state_->saved.role)) return FsError{FsErrorKind::permission_denied, std::string(kReadOnly)};
        }
        if (!has_hidden_component(to)) {
            FsResult<FsMeta> meta = state_->disk.metadata(from);
            if (!(meta && meta->is_dir) && !kept_kind(to)) return FsError{FsErrorKind::invalid_input, std::string(kNotKept)};
        }
        std::lock_guard g(state_->lock);
        FsResult<void> done = disk();
        if (done) state_->record_rename(from, to);
        return done;
    }

    template <typename Disk>
    FsResult<void> make_dir(std::string_view path, Disk disk) {
        FsResult<bool> synced = state_->check_can_write(path);
        if (!synced) return std::move(synced).take_fs_error();
        if (!*synced) return disk();
        std::lock_guard g(state_->lock);
        FsResult<void> done = disk();
        if (!done) return done;
        (void)state_->record_folder(std::string(path));
        state_->mark_unsaved();
        return done;
    }

    std::filesystem::path root_;
    std::shared_ptr<RemoteState> state_;
    mutable std::uint64_t unsent_ = 0;  // under the state's lock
    mutable std::optional<std::chrono::steady_clock::time_point> counted_at_;
};

}  // namespace

Result<std::shared_ptr<Fs>> open_remote(const std::filesystem::path& descriptor, std::shared_ptr<Client> client,
                                        RemoteTimings timings) {
    Result<Remote> remote = read_remote_descriptor(descriptor);
    if (!remote) return make_error(remote.error());
    if (!is_usable_vault_id(remote->vault)) return make_error("that remote vault's id can't be right");
    const std::filesystem::path folder = descriptor.parent_path();
    if (folder.empty()) return make_error("the remote vault's folder wasn't found");
    std::error_code ec;
    for (const char* sub : {"vault", "sync/pages", "sync/outgoing"}) {
        std::filesystem::create_directories(folder / sub, ec);
        if (ec) return make_error(ec.message());
    }
    auto state = std::make_shared<RemoteState>(std::move(*remote), folder, std::move(client), timings);
    state->generation = next_generation(state->sync_dir());
    state->live = make_live_pages(std::weak_ptr<LiveHost>(state), timings.live);
    state->load();
    state->save_sync_state();
    try {
        std::thread([state] { state->send_loop(); }).detach();
        std::thread([state] { state->take_loop(); }).detach();
    } catch (const std::system_error& e) {
        state->stop = true;
        state->wake.notify_all();
        return make_error(e.what());
    }
    return std::shared_ptr<Fs>(std::make_shared<RemoteFs>(descriptor, std::move(state)));
}

}  // namespace tavrik::remote
