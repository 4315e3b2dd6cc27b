// Another program's changes in the mirror (an editor, a sync tool): taken in as this computer's
// own, as a write through the vault's file system would have recorded them.

#include "remote/remote_state.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "crdt/page_doc.h"
#include "fs/vault_path.h"
#include "shared/blake3.h"

namespace tavrik::remote {

void walk_synced(DiskFs& disk, const std::string& folder,
                 const std::function<bool(const std::string& path, bool is_dir)>& visit) {
    auto listed = disk.list(folder.empty() ? std::nullopt : std::optional<std::string_view>(folder));
    if (!listed) return;
    for (const ListEntry& e : *listed) {
        if (e.is_link || e.is_unreadable || e.name.starts_with(".")) continue;
        const std::string path = folder.empty() ? e.name : folder + "/" + e.name;
        if (visit(path, e.is_dir) && e.is_dir) walk_synced(disk, path, visit);
    }
}

bool RemoteState::changed_outside(const Local& l, const std::string& path, std::string* bytes) {
    if (l.kind != NodeKind::Page || !l.text_hash) return false;
    FsResult<std::string> now = disk.read(path);
    if (!now || blake3_hex(*now) == *l.text_hash) return false;
    if (bytes) *bytes = std::move(*now);
    return true;
}

std::optional<std::pair<std::uint64_t, std::int64_t>> folder_identity(const std::filesystem::path& folder) {
    struct statx sx{};
    if (::statx(AT_FDCWD, folder.c_str(), 0, STATX_INO | STATX_BTIME, &sx) != 0 || !(sx.stx_mask & STATX_INO))
        return std::nullopt;
    const std::int64_t born = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec * 1'000'000'000 + sx.stx_btime.tv_nsec : 0;
    return std::pair<std::uint64_t, std::int64_t>{sx.stx_ino, born};
}

bool RemoteState::take_in_path(const std::string& path, bool removals) {
    // A vault this computer only reads sends nothing: the server's text stands.
    if (path.empty() || has_hidden_component(path) || !role_writes(saved.role)) return false;
    FsResult<FsMeta> meta = disk.metadata(path);
    const std::optional<std::string> id = node_at(path);
    if (!meta) {
        if (!removals || meta.kind() != FsErrorKind::not_found || !id) return false;
        // Gone with the folder above it, or with the whole copy: the folder's own removal says
        // which, and a copy deleted whole (or made anew) is fetched again.
        if (!mirror_identity || folder_identity(disk.root()) != mirror_identity) return false;
        if (const std::optional<std::string> parent = parent_of(path)) {
            FsResult<FsMeta> above = disk.metadata(*parent);
            if (!above || !above->is_dir) return false;
        }
        // Removed here: a deletion, sent with what this computer last saw of it, as a delete
        // made in the window is.
        if (!saved.nodes.at(*id).gone && in_mirror.count(*id)) record_removal(*id);
        return false;
    }
    if (id) in_mirror.insert(*id);
    if (meta->is_dir) {
        (void)record_folder(path);  // a file the folder replaced is deleted
        bool waiting = false;
        if (auto listed = disk.list(path)) {
            for (const ListEntry& e : *listed)
                if (!e.is_link && !e.name.starts_with(".")) waiting = take_in_path(path + "/" + e.name, removals) || waiting;
        }
        mark_unsaved();
        return waiting;
    }
    const std::optional<NodeKind> kind = kept_kind(path);
    if (!kind) return false;
    if (!id || saved.nodes.at(*id).kind != *kind) {
        FsResult<std::string> bytes = disk.read(path);
        if (bytes) record_local_change(path, *bytes);
        return false;
    }
    Local& l = saved.nodes.at(*id);
    if (*kind == NodeKind::File) {
        FsResult<std::string> bytes = disk.read(path);
        if (bytes && (!l.hash || blake3_hex(*bytes) != *l.hash)) record_local_change(path, *bytes);
        return false;
    }
    if (live->holds_text(*id)) {
        FsResult<std::string> bytes = disk.read(path);
        if (!bytes) return live->outside_waiting(*id);
        auto known = file_texts.find(*id);
        // No text known for its file: the page's document stands for what the file held.
        const crdt::PageDoc* doc = doc_of(*id);
        std::string from = known != file_texts.end() ? known->second : doc ? crdt::page_text(*doc) : std::string();
        if (from != *bytes) {
            file_texts[*id] = *bytes;
            l.text_hash = blake3_hex(*bytes);
            (void)live->take_outside(*id, std::move(from), std::move(*bytes));
            wake_ui();
        }
        return live->outside_waiting(*id);
    }
    std::string bytes;
    if (!changed_outside(l, path, &bytes)) {
        // A page whose text was never written here (a new page the server named) holds its
        // file's text when it differs from the document's.
        if (l.text_hash) return false;
        FsResult<std::string> read = disk.read(path);
        const crdt::PageDoc* doc = doc_of(*id);
        if (!read || (doc && crdt::page_text(*doc) == *read)) return false;
        bytes = std::move(*read);
    }
    // The send pass puts the file's text into the page's document, and a download merges it
    // in before what the server sent.
    l.edited = true;
    l.stuck = false;
    mark_unsaved();
    return false;
}

void RemoteState::take_in_whole_mirror() {
    std::vector<std::string> known;
    for (const auto& [id, path] : paths())
        if (auto it = saved.nodes.find(id); it != saved.nodes.end() && !it->second.gone) known.push_back(path);
    for (const std::string& path : known) (void)take_in_path(path, false);
    walk_synced(disk, "", [&](const std::string& path, bool is_dir) {
        if (node_at(path)) return is_dir;
        (void)take_in_path(path, false);  // new, with everything in it
        return false;
    });
}

void RemoteState::take_in_outside() {
    std::lock_guard g(lock);
    if (!outside_all && outside_paths.empty()) return;
    if (std::exchange(outside_all, false)) {
        outside_paths.clear();
        take_in_whole_mirror();
        return;
    }
    for (const std::string& path : std::exchange(outside_paths, {})) (void)take_in_path(path, false);
}

}  // namespace tavrik::remote
