#include "remote/remote_state.h"

#include <algorithm>
#include <thread>

#include <spdlog/spdlog.h>

#include "core/board/board.h"
#include "core/markdown/file_kinds.h"
#include "core/vault/note_path.h"
#include "fs/vault_path.h"
#include "shared/ascii_upper.h"
#include "shared/utf8.h"

namespace tavrik::remote {

namespace {

class SystemRemoteClock final : public RemoteClock {
public:
    std::chrono::steady_clock::time_point now() override { return std::chrono::steady_clock::now(); }
    void nap(std::unique_lock<std::mutex>& held, std::condition_variable& wake, std::chrono::milliseconds most,
             Pause) override {
        wake.wait_for(held, most);
    }
};

}  // namespace

std::shared_ptr<RemoteClock> system_remote_clock() {
    static const std::shared_ptr<RemoteClock> clock = std::make_shared<SystemRemoteClock>();
    return clock;
}

bool usable_name(std::string_view name) {
    // The longest file name the file systems here take, in bytes.
    constexpr std::size_t kLongestName = 255;
    if (name.empty() || name == "." || name == ".." || name.front() == '.' || name.size() > kLongestName) return false;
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

// Whether the reply was made before this computer's latest write of the node: what it says of
// the node (or, in a whole list, leaves out) is older than what the server has now.
bool RemoteState::predates_write(const Changes& changes, const std::string& id) const {
    auto it = written_seq.find(id);
    return it != written_seq.end() && changes.seq < it->second;
}

// The server took a write of the node at that change counter (the caller holds the lock).
void RemoteState::note_written(const std::string& id, std::uint64_t seq) {
    std::uint64_t& at = written_seq[id];
    at = std::max(at, seq);
}


// The caller holds the lock.
void RemoteState::tell_unheld(const std::string& server_path, bool looped) {
    std::string text = looped ? "“" + server_path + "” on the server is in a folder that lies inside itself, so it isn't here."
                              : "“" + server_path + "” on the server has a name this computer can't hold, so it isn't here.";
    if (std::find(notices.begin(), notices.end(), text) == notices.end()) queue_notice(std::move(text));
}


// The caller holds the lock.
void RemoteState::queue_notice(std::string text) {
    spdlog::info("{}", text);
    notices.push_back(std::move(text));
    wake_ui();
}


void RemoteState::wake_ui() {
    counts_stale = true;
    std::lock_guard g(waker_lock);
    if (waker) waker();
}


void RemoteState::set_status(SyncStatus next) {
    static constexpr const char* kNames[] = {"connecting",        "up to date", "sending",
                                             "offline",           "signed out", "no longer shared",
                                             "deleted on the server", "fetching", "server lost the vault",
                                             "not syncing"};
    {
        std::lock_guard g(lock);
        if (status == next) return;
        // Only the person's word ends the first; only opening the vault again, the second.
        if (server_lost || status.kind == SyncStatus::Kind::NotSyncing) return;
        if (status.kind != next.kind)
            spdlog::info("Sync status: {}{}", kNames[static_cast<std::size_t>(next.kind)],
                         next.message.empty() ? std::string() : " (" + next.message + ")");
        status = std::move(next);
    }
    wake_ui();
}


void RemoteState::stop_syncing(std::string_view why) {
    {
        std::lock_guard g(lock);
        if (status.kind == SyncStatus::Kind::NotSyncing) return;
        spdlog::warn("Sync status: not syncing ({})", why);
        status = SyncStatus{SyncStatus::Kind::NotSyncing, 0, std::string(why)};
    }
    wake.notify_all();
    wake_ui();
}


// Whether syncing stopped.
bool RemoteState::note_sync_error(const ServerError& e) {
    SyncStatus next{SyncStatus::Kind::Offline, 0, e.message};
    if (e.kind == ServerError::Kind::SignedOut) next = {SyncStatus::Kind::SignedOut, 0, e.message};
    if (e.kind == ServerError::Kind::Answered && e.status == 403) next = {SyncStatus::Kind::NoLongerShared, 0, e.message};
    if (e.kind == ServerError::Kind::Answered && (e.status == 404 || e.status == 410))
        next = {SyncStatus::Kind::DeletedOnServer, 0, {}};
    set_status(next);
    return is_stopped();
}


void RemoteState::nap(std::chrono::milliseconds how_long, Pause why, const std::function<bool()>& still) {
    std::unique_lock g(lock);
    if (!stop && (!still || still())) clock->nap(g, wake, how_long, why);
}

std::optional<std::string> RemoteState::read_local(std::string_view path) {
    FsResult<std::string> bytes = disk.read(path);
    if (!bytes) return std::nullopt;
    return lossy_utf8(*bytes);
}

std::optional<std::string> RemoteState::page_at(std::string_view path) {
    std::optional<std::string> id = node_at(path);
    if (!id || saved.nodes.at(*id).kind != NodeKind::Page) return std::nullopt;
    return id;
}

bool RemoteState::joinable(const std::string& page) {
    auto it = saved.nodes.find(page);
    return it != saved.nodes.end() && it->second.on_server && !it->second.gone;
}

crdt::PageDoc& RemoteState::page_doc(const std::string& page) {
    return doc_or_new(page);
}

void RemoteState::page_edited(const std::string& page) {
    if (auto it = saved.nodes.find(page); it != saved.nodes.end()) {
        it->second.edited = true;
        it->second.stuck = false;
    }
    wake.notify_all();
}

void RemoteState::page_in_room(const std::string& page) {
    if (auto it = saved.nodes.find(page); it != saved.nodes.end()) it->second.edited = false;
}

void RemoteState::keep_docs() {
    if (docs_dirty.exchange(false)) save_sync_state();
}


std::string as_sentence(std::string text) {
    if (!(text.ends_with('.') || text.ends_with('!') || text.ends_with('?'))) text += '.';
    return text;
}


// Sending while anything waits to be sent; else fetching while a download the server has
// failed and waits to be tried again; else up to date.
SyncStatus RemoteState::pending_status() {
    std::lock_guard g(lock);
    std::uint64_t n = 0;
    for (const auto& [id, l] : saved.nodes) n += is_pending(l) ? 1 : 0;
    if (n) return SyncStatus{SyncStatus::Kind::Sending, n, {}};
    if (wanted.empty() && queued.empty()) return SyncStatus{SyncStatus::Kind::UpToDate, 0, {}};
    // A failed download listed again is queued as well: counted once.
    std::uint64_t waiting = queued.size();
    for (const auto& [id, w] : wanted) waiting += queued.pages.count(id) || queued.file_ids.count(id) ? 0 : 1;
    // The page or file failing the longest is named, with why its latest try failed.
    const Wanted* longest = nullptr;
    const std::string* longest_id = nullptr;
    for (const auto& [id, w] : wanted) {
        if (w.failure.empty() || (longest && longest->first_failed <= w.first_failed)) continue;
        longest = &w;
        longest_id = &id;
    }
    std::string why;
    if (longest) {
        std::string name = *longest_id;
        if (auto at = paths().find(name); at != paths().end()) name = at->second;
        else if (auto node = saved.nodes.find(name); node != saved.nodes.end()) name = node->second.name;
        why = "“" + name + "” can't be fetched: " + as_sentence(longest->failure);
    }
    return SyncStatus{SyncStatus::Kind::Fetching, waiting, std::move(why)};
}

// What is pending, unless the change poll is failing: then its status stands.
void RemoteState::set_status_unless_failing() {
    bool failing = false;
    {
        std::lock_guard g(lock);
        failing = take_failed;
    }
    if (!failing) set_status(pending_status());
}

void RemoteState::recount() {
    if (!counts_stale.exchange(false)) return;
    unsent_counted = pages_counted = 0;
    for (const auto& [id, l] : saved.nodes) {
        unsent_counted += is_pending(l) ? 1 : 0;
        pages_counted += l.kind == NodeKind::Page && !l.gone ? 1 : 0;
    }
}


// A file the vault knows at the name (a vault path, or a bare file name in any folder, its
// ASCII letters in either case) whose copy isn't in the mirror yet: its picture size, or
// 0 x 0 when the server gave none.
std::optional<std::array<std::uint32_t, 2>> RemoteState::path_state(std::string_view name) {
    std::lock_guard g(lock);
    const std::optional<std::string> id = file_not_here(name);
    if (!id) return std::nullopt;
    return saved.nodes.at(*id).size.value_or(std::array<std::uint32_t, 2>{0, 0});
}

std::optional<std::string> RemoteState::fetch_failure(std::string_view name) {
    std::lock_guard g(lock);
    const std::optional<std::string> id = file_not_here(name);
    if (!id) return std::nullopt;
    auto w = wanted.find(*id);
    if (w == wanted.end() || w->second.failure.empty()) return std::nullopt;
    return w->second.failure;
}

std::optional<std::string> RemoteState::file_not_here(std::string_view name) {
    while (name.starts_with("./")) name.remove_prefix(2);
    while (name.starts_with("/")) name.remove_prefix(1);
    const std::string wanted_name = ascii_uppercase(name);
    paths();
    for (const auto& [path, id] : id_by_path) {
        const std::size_t slash = path.rfind('/');
        const std::string_view last = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
        if (path != name && ascii_uppercase(last) != wanted_name) continue;
        if (saved.nodes.at(id).kind != NodeKind::File) continue;
        const std::optional<std::string> vault_path = vault_path_from_text(path);
        if (!vault_path || disk.exists(*vault_path)) continue;
        return id;
    }
    return std::nullopt;
}


void RemoteState::fetch_versions_thread(std::string page, std::shared_ptr<RemoteState> state) {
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


void RemoteState::fetch_version_thread(std::string page, std::shared_ptr<RemoteState> state, std::uint64_t n) {
    auto text = state->client->get_page_version(state->remote.vault, page, n);
    {
        std::lock_guard g(state->lock);
        state->fetch_marks.erase("t/" + page + "/" + std::to_string(n));
        if (!text) {
            spdlog::warn("A version of a page couldn't be fetched: {}", text.error().message);
            return;
        }
        if (state->version_texts.size() > 500) state->version_texts.clear();
        state->version_texts[{page, n}] = std::move(*text);
    }
    state->wake_ui();
}


bool RemoteState::is_stopped() {
    std::lock_guard g(lock);
    return status.stopped();
}


// A vault that only reads writes no stamps and cuts none: the cut could never be sent.
const std::vector<std::string>& RemoteState::stamps() {
    static const std::vector<std::string> none;
    return role_writes(saved.role) ? stamp_keys : none;
}

// Whether the path is synced (false for a hidden one, kept only here and writable even in
// a vault that only reads); an error when the role only reads.
FsResult<bool> RemoteState::check_can_write(std::string_view path) {
    if (has_hidden_component(path)) return false;
    std::lock_guard g(lock);
    if (!role_writes(saved.role)) return FsError{FsErrorKind::permission_denied, std::string(kReadOnly)};
    return true;
}

}  // namespace tavrik::remote
