#pragma once
// The open remote vault's state, shared by its take thread, its send thread, live editing and
// the file system the window uses. Each job on it lives in a file of its own: the take pass
// (take_pass.cpp), the send pass (send_pass.cpp), the tree and its path index (node_tree.cpp),
// the sync state file (sync_state_file.cpp), clashes and copies (clashes.cpp).

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "crdt/page_doc.h"
#include "fs/disk_fs.h"
#include "remote/client.h"
#include "remote/live_pages.h"
#include "remote/remote_vault.h"
#include "remote/state_records.h"

namespace tavrik::remote {

inline constexpr std::string_view kReadOnly = "You can only read this vault.";
inline constexpr std::string_view kNotKept = "Remote vaults keep notes, pictures, boards and drawings for now.";

// Whether a node name can be a file name here: not "", ".", "..", a leading "." or one holding
// "/", "\" or NUL, and no longer than 255 bytes.
bool usable_name(std::string_view name);
std::vector<std::uint8_t> bytes_of(const std::string& s);
// The text ending as a sentence does: a full stop added unless it ends in ".", "!" or "?".
std::string as_sentence(std::string text);
// The node kind a remote vault keeps for a file of this name: notes are pages; pictures,
// drawings and boards are files; anything else isn't kept.
std::optional<NodeKind> kept_kind(std::string_view path);

// Where a save set out before the sync moved its file goes, and what it writes there when not
// its own bytes. `overtaken`: a newer write of the file reached the new place first, and the
// save writes nothing.
struct MovedSave {
    std::string path;
    std::optional<std::string> bytes;
    bool overtaken = false;
};
// A picture's width and height from its header; none when it isn't one or either is 0.
std::optional<std::array<std::uint32_t, 2>> picture_header_size(std::string_view bytes);

// Every entry under the mirror folder ("" for the top) that the vault syncs, no link, nothing
// unreadable or hidden, by vault path; a folder is walked into when `visit` says so.
void walk_synced(DiskFs& disk, const std::string& folder,
                 const std::function<bool(const std::string& path, bool is_dir)>& visit);
// A folder's inode and birth time (0 where the file system keeps none); none when it can't be
// looked at.
std::optional<std::pair<std::uint64_t, std::int64_t>> folder_identity(const std::filesystem::path& folder);

// Per sync folder, the number of its newest opening in this process: only the newest opening
// writes the sync state. A new number waits for a state being written under the older one.
std::uint64_t next_generation(const std::filesystem::path& sync);
// Held while the opening writes its state, so no newer opening starts meanwhile; not held
// (nothing may be written) once a newer one has.
std::unique_lock<std::mutex> hold_newest_generation(const std::filesystem::path& sync, std::uint64_t generation);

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
    // The page documents in memory (under the lock). A document no editor holds is set aside
    // once its file in sync/pages holds it (`docs_on_disk`) and read back when next needed, so
    // a long list of pages comes down without every document kept in memory. Reached only
    // through doc_of, doc_or_new, put_doc and drop_doc.
    std::map<std::string, crdt::PageDoc> docs_held;
    std::set<std::string> docs_on_disk;
    // Each held page document's version as last written to its file (under the lock).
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
    // The last change poll failed: only a poll that succeeds says the vault is in step again
    // (under the lock).
    bool take_failed = false;
    // It failed other than by running out of time: the server went away or refused, and may
    // come back as one that lost the vault, so nothing is sent before a poll gets through
    // (under the lock).
    bool take_refused = false;
    // Another thread reached the server while the change poll was failing: the next poll
    // goes at once, without its back-off (under the lock).
    bool pull_now = false;
    // The take thread's server calls stop on this flag while it polls for changes, set when the
    // vault stops and when such word of the server comes: a poll that hangs on a server gone
    // bad (a body cut short, one that never ends) is not waited out once the server is well.
    // One poll is cut for each run of failing ones: a poll after it that hangs too is waited out.
    std::atomic<bool> poll_cut{false};
    bool polling = false;   // under the lock
    bool cut_since_failing = false;  // under the lock
    // What the window asks every frame, counted again only after something changed: the
    // unsent nodes and the pages (under the lock).
    std::atomic<bool> counts_stale{true};
    std::uint64_t unsent_counted = 0;
    std::uint64_t pages_counted = 0;
    std::uint64_t generation = 0;
    // The mirror paths of the nodes and the reverse, kept until the nodes change (under the lock).
    std::map<std::string, std::string> path_cache;
    std::map<std::string, std::string> id_by_path;
    std::set<std::string> shared_paths;  // paths more than one node gives
    bool paths_valid = false;
    std::shared_ptr<LivePages> live;
    std::set<std::string> fetch_marks;
    std::map<std::string, std::pair<std::chrono::steady_clock::time_point, std::vector<RemoteVersionEntry>>> version_lists;
    // A kept version never changes: its text stays until more than 500 are held, then all go. A
    // failed fetch leaves nothing: the next request for it fetches again.
    std::map<std::pair<std::string, std::uint64_t>, std::string> version_texts;
    std::mutex waker_lock;
    std::function<void()> waker;
    // Per node written from here since the vault opened, the server's change counter after the
    // latest write (under the lock). A reply with an older counter predates that write.
    std::map<std::string, std::uint64_t> written_seq;
    // Pages and files the server has whose download failed: fetched again when due, each
    // waiting twice as long as before after every failure (under the lock).
    struct Wanted {
        std::uint64_t seq = 0;  // a page's change counter in the reply that listed it
        std::chrono::milliseconds backoff{0};
        std::chrono::steady_clock::time_point due;
        // Why the latest try failed, as the window shows it; empty until a try failed.
        std::string failure;
        // The first failure of this run of them, and whether the person was told: of a file at
        // once, of a page once it has failed for a minute.
        std::chrono::steady_clock::time_point first_failed;
        bool told = false;
    };
    std::map<std::string, Wanted> wanted;
    // Per page, the node's change counter on the server when it last came down whole: a reply
    // listing it again at that counter fetches nothing (under the lock).
    std::map<std::string, std::uint64_t> fetched_at;
    // The change counter up to which everything the server has came down: the state file keeps
    // it while a download is wanted (or a reply is being applied), so a vault closed meanwhile
    // asks for those changes again when it opens (under the lock).
    std::uint64_t seq_all_here = 0;
    bool applying = false;
    // The downloads replies listed, still to come, which the status counts (under the lock).
    // Only the take thread takes from it, a slice between two change polls, so a change listed
    // meanwhile goes before the rest: pages open in an editor first, then pages this computer
    // holds, then new pages a few at a time later replies listed (`later`), then the new
    // pages of the long lists, then files. Each node is queued once: one listed again keeps its
    // place with the newer counter. The orders may name a node taken or deleted since, which
    // is passed over.
    struct FetchQueue {
        std::deque<std::string> held, later, fresh, files;
        std::map<std::string, std::uint64_t> pages;  // a queued page's change counter
        std::set<std::string> file_ids;
        std::size_t in_flight = 0;  // taken, and coming down now
        std::size_t size() const { return pages.size() + file_ids.size() + in_flight; }
        bool empty() const { return size() == 0; }
    };
    FetchQueue queued;
    // When the last change poll started (take thread only).
    std::optional<std::chrono::steady_clock::time_point> last_poll;
    // Messages for the user, taken by the window (under the lock).
    std::vector<std::string> notices;
    // The server is not the vault this computer synced with: nothing is pulled or sent until
    // the person says what to do, and the status stays (under the lock). `lost_notice`: the
    // text telling them, until the window takes it.
    bool server_lost = false;
    std::optional<std::string> lost_notice;
    // Local copies the sync moved for the server (from, to), taken by the window (under the lock).
    std::vector<std::pair<std::string, std::string>> mirror_moves;
    // The last few local copies the sync moved for the server (from, to), oldest first, kept
    // after the window took them (under the lock): a save on its way to the old place already
    // lands at the new one.
    std::vector<std::pair<std::string, std::string>> moved_away;
    // Counts the mirror's moves and the files written here, in one sequence (under the lock): a
    // save that set out at a count knows of no move numbered from it on. Each move in
    // `moved_away` has its number in `moved_at`; each node the number of its last local write.
    std::uint64_t mirror_changes = 0;
    std::vector<std::uint64_t> moved_at;
    std::map<std::string, std::uint64_t> written_at;
    // Server nodes this computer can't hold, with the path that tells which (under the lock):
    // what the server lists inside one of them is not held either.
    std::map<std::string, std::string> unheld;
    std::set<std::string> unheld_loops;  // those of them whose folders lead back to themselves
    // The front matter keys the application stamps on every save (under the lock).
    std::vector<std::string> stamp_keys;
    // What another program changed in the mirror, waiting for the send thread to take it in:
    // vault paths, or the whole mirror (under the lock).
    std::set<std::string> outside_paths;
    bool outside_all = false;
    // Per page open in an editor, the text its file held when last written or read here (under
    // the lock): what another program's change of the file is made from.
    std::map<std::string, std::string> file_texts;
    // The nodes whose files this opening saw in the mirror, read or written (under the lock):
    // only such a file gone from it was removed here. One that was never there (a copy deleted
    // whole, a download still to come) is fetched instead.
    std::set<std::string> in_mirror;
    // The mirror folder as this opening found it (its inode and birth time): a folder made
    // anew in its place is a copy to fetch again, where nothing was removed.
    std::optional<std::pair<std::uint64_t, std::int64_t>> mirror_identity;

    // Counts the changes of the nodes (under the lock): a copy of the paths taken at one count
    // is stale once it moves on.
    std::uint64_t nodes_version = 0;
    void nodes_changed() {
        paths_valid = false;
        counts_stale = true;
        ++nodes_version;
    }

    RemoteState(Remote r, std::filesystem::path f, std::shared_ptr<Client> c, RemoteTimings t)
        : remote(std::move(r)), folder(std::move(f)), disk(folder / "vault"), client(std::move(c)), timings(t),
          clock(timings.clock ? timings.clock : system_remote_clock()) {}
    std::filesystem::path sync_dir() const { return folder / "sync"; }

    // what live editing asks of the vault
    void nap(std::chrono::milliseconds how_long) override { nap(how_long, Pause::Live); }
    std::chrono::steady_clock::time_point now() override { return clock->now(); }
    std::mutex& state_lock() override { return lock; }
    bool stopping() const override { return stop; }
    bool caught_up() const override { return first_pass_done; }
    Client& server_client() override { return *client; }
    const std::string& vault_id() const override { return remote.vault; }
    const std::string& vault_name() const override { return remote.name; }
    bool sync_stopped() override { return status.stopped(); }
    void docs_changed() override { docs_dirty = true; }
    const std::vector<std::string>& stamps() override;
    void notice(std::string text) override { queue_notice(std::move(text)); }

    // ---- status, notices and what the window asks ----
    // Whether the reply was made before this computer's latest write of the node: what it says of
    // the node (or, in a whole list, leaves out) is older than what the server has now.
    bool predates_write(const Changes& changes, const std::string& id) const;
    // The server took a write of the node at that change counter (the caller holds the lock).
    void note_written(const std::string& id, std::uint64_t seq);
    // The caller holds the lock.
    void queue_notice(std::string text);
    // A server node this computer can't hold (its name, or a folder's above it), told once while
    // the same notice waits (the caller holds the lock).
    // `looped`: its folders lead back to themselves.
    void tell_unheld(const std::string& server_path, bool looped = false);
    void wake_ui() override;
    void set_status(SyncStatus next);
    // A sync thread couldn't start or ended early for `why`: the status says so until the vault
    // is opened again, and the other threads pause as for any stopped sync.
    void stop_syncing(std::string_view why);
    // Whether syncing stopped.
    bool note_sync_error(const ServerError& e);
    // A pause of at most the time given, ended early by any wake-up. Taken only while `still`
    // holds, asked under the lock: word that came before the nap began isn't slept through.
    void nap(std::chrono::milliseconds how_long, Pause why, const std::function<bool()>& still = {});
    std::optional<std::string> read_local(std::string_view path) override;
    std::optional<std::string> page_at(std::string_view path) override;
    bool joinable(const std::string& page) override;
    crdt::PageDoc& page_doc(const std::string& page) override;
    void page_edited(const std::string& page) override;
    void page_in_room(const std::string& page) override;
    void keep_docs() override;
    SyncStatus pending_status();
    void set_status_unless_failing();
    // The unsent nodes and the pages kept (not deleted here), recounted when stale (the caller
    // holds the lock).
    void recount();
    // A file the vault knows at the name (a vault path, or a bare file name in any folder, its
    // ASCII letters in either case) whose copy isn't in the mirror yet: its picture size, or
    // 0 x 0 when the server gave none.
    std::optional<std::array<std::uint32_t, 2>> path_state(std::string_view name);
    // Why the latest download of such a file (found as `path_state` finds it) failed; none
    // while none failed.
    std::optional<std::string> fetch_failure(std::string_view name);
    // The node of such a file (the caller holds the lock).
    std::optional<std::string> file_not_here(std::string_view name);
    static void fetch_versions_thread(std::string page, std::shared_ptr<RemoteState> state);
    static void fetch_version_thread(std::string page, std::shared_ptr<RemoteState> state, std::uint64_t n);
    bool is_stopped();
    // Whether the path is synced (false for a hidden one, kept only here and writable even in
    // a vault that only reads); an error when the role only reads.
    FsResult<bool> check_can_write(std::string_view path);

    // ---- the tree and its path index; recording what is changed here (the caller holds the lock) ----
    // A node just made at the path goes into the index as it stands, rather than the index
    // being worked out again for every recorded file.
    void node_made(const std::string& id, const std::string& path);
    // The mirror paths of all the nodes worked out anew (the caller holds the lock).
    void rebuild_path_index();
    const std::map<std::string, std::string>& paths();
    // Whether the path is the node's alone (the caller holds the lock).
    bool owns_path(const std::string& id, const std::string& path);
    // Whether the node's mirror path is a vault path with nothing at it (under the lock).
    bool file_missing(const std::string& id);
    std::optional<std::string> node_at(std::string_view path);
    // Where a write of a whole file to the path goes instead (the caller holds the lock): the
    // place the sync moved a file of its kind to from there, while the path is free (no node,
    // nothing on disk) and the move is the window's news still, or one made after the save set
    // out (`set_out`, the count of mirror_changes then), or the file a page open in an editor
    // here. Such a write is a save that set out before its tab followed the move (the tab may
    // be closed since): at the old place it would make a second page. A page open in an editor
    // has the editor's text in its document already, with what others typed since the save set
    // out: its file takes the document's text rather than the save's older bytes (`bytes`).
    // With no editor holding it, a file written here after the save set out (by the tab's last
    // save, as it closed) overtakes the save, which writes nothing.
    std::optional<MovedSave> moved_save_place(std::string_view path, std::string_view bytes,
                                              std::optional<std::uint64_t> set_out = std::nullopt);
    // Folder nodes for the folder and every folder above it, made (unsent) where missing; the
    // folder's id, none for the top level.
    std::optional<std::string> record_folder(const std::optional<std::string>& path);
    // The file at the path now holds these bytes; files of a kind not kept are not recorded.
    void record_local_change(std::string_view path, std::string_view bytes);
    // Whatever is on disk at the path now: a file, or a folder with everything in it but what
    // is hidden.
    void record_tree(std::string_view path);
    // The node and everything under it were deleted here; their records stay, gone, until the
    // server has taken the deletion.
    void record_removal(const std::string& id);
    // A rename or move done on disk: the node follows when its kind still fits the new name,
    // else it is deleted and what arrived is new.
    void record_rename(std::string_view from, std::string_view to);
    // Deleted here: what this computer last saw of it goes with the deletion, so the server can
    // tell whether someone changed it since (the caller holds the lock).
    void mark_gone(const std::string& id, Local& l);
    // The node and every gone node its deletion takes along on the server (the caller holds
    // the lock): not one moved here, which is deleted on its own.
    std::vector<std::string> gone_at_or_below(const std::string& id);
    // Whether a folder above the node is gone too, whose deletion takes this one along.
    bool under_gone_folder(const Local& l);
    static Seen seen_of(const Local& l);
    // The node and everything below it dropped here and from the records (the caller holds the lock).
    void forget_node(const std::string& id);
    void forget_nodes(const std::vector<std::string>& ids);

    // ---- another program's changes in the mirror (the caller holds the lock) ----
    // The file or folder at the path as it is on disk now, taken in as this computer's change:
    // a changed note is edited here (an open one's editor gets the change as others' edits), a
    // new file is a new node, a removed one a deletion. Whether a change waits for an editor.
    // `removals`: a file missing is taken as removed, which only a look made as its removal is
    // told does (later, it may be the whole copy going).
    bool take_in_path(const std::string& path, bool removals);
    // Every node's file and every file in the mirror, looked at again.
    void take_in_whole_mirror();
    // What `outside_paths` and `outside_all` hold, taken in (send thread; takes the lock).
    void take_in_outside();
    // Whether the page's file holds a change another program made that isn't taken in yet:
    // it differs from the text last written or read here.
    bool changed_outside(const Local& l, const std::string& path, std::string* bytes = nullptr);

    // ---- page documents (the caller holds the lock) ----
    // The page's document, read back from its file when set aside; none when it has none (or
    // its file no longer reads, which is logged).
    crdt::PageDoc* doc_of(const std::string& id);
    crdt::PageDoc& doc_or_new(const std::string& id);
    void put_doc(const std::string& id, crdt::PageDoc doc);
    // Gone from memory and from the set-aside list; its file is the caller's to remove.
    void drop_doc(const std::string& id);
    // Set aside when its file holds it as it is and no editor holds it; whether it was.
    bool set_aside_doc(const std::string& id);
    // Every held document no editor holds written to its file where it differs, then set
    // aside (without the lock). Writes nothing once the vault is told to stop, or once a newer
    // opening of it writes the state.
    void set_aside_docs();

    // ---- the sync state file ----
    // A page's document file; none for an id that isn't one plain file name (the server gives
    // ids), whose document is kept in memory only.
    std::optional<std::filesystem::path> page_file(const std::string& id) const;
    void load();
    // What changed in the mirror while the vault was closed (or before a crash let the state be
    // saved): texts and files that differ from what was last synced, and files new to it.
    void load_outgoing();
    // Page documents first, then the state, so a state never names versions its pages lack.
    // A state the same vault was opened again over writes nothing: only the newest writes, and
    // the vault opens again only once a state being written is.
    // Only documents changed since they were last written are written again. Once the opening
    // is told to stop, only its closing writes (`closing`): a thread still on its way out, the
    // live one, which closing doesn't wait for, would write after the closing's last state.
    void save_sync_state(bool closing = false);
    // The state differs from its file now; the send thread wakes, sends and writes it.
    void mark_unsaved();

    // ---- the take pass ----
    // The server's path of a node this computer can't hold (its name, or a folder's above it);
    // none when it can be held (the caller holds the lock).
    std::optional<std::string> unheld_path(const Node& n, const std::map<std::string, const Node*>& in_reply,
                                           bool& looped);
    // Whether the reply comes from a server that lost what this computer synced with it: its
    // change counter is below the one asked from, or a whole list leaves out nodes this
    // computer had from it (the caller holds the lock).
    bool forgot_this_computer(const Changes& changes, std::uint64_t since) const;
    // Syncing stops over such a reply, and the person is told (the caller holds the lock).
    void stop_for_lost_server(const Changes& changes, std::uint64_t since);
    // The person's word after it: every node here is offered to the server as new.
    void send_everything_as_new();
    // A reply's downloads join the queue (the caller holds the lock).
    void queue_downloads(const std::vector<std::pair<std::string, std::uint64_t>>& pages_due,
                         const std::vector<std::string>& files_due);
    // The next queued download: a page open in an editor (also one opened meanwhile), then a
    // page held here, then (unless `held_only`) a new page, then a file; counted in flight
    // (the caller holds the lock).
    struct Fetch {
        std::string id;
        std::uint64_t seq = 0;
        bool file = false;
        bool held = false;
    };
    std::optional<Fetch> take_queued(bool held_only);
    // Queued downloads come down until `until` (none: until the queue is empty), counted in the
    // status while a long list comes down, and left for the next opening once the vault closes
    // (take thread only).
    void fetch_queued(std::optional<std::chrono::steady_clock::time_point> until, bool held_only = false);
    // Downloads were queued by a thread other than the take thread: its change poll ends, so
    // they come down now.
    void hurry_downloads();
    // One reply of the server applied: the records, then the mirror. False when it was not,
    // as it came from a server that lost this computer's notes.
    bool apply(const Changes& changes);
    // Nodes deleted on the server go, but one changed here and not sent survives with the
    // folders above it: they stay on disk and are sent again as new (`keep_as_new`).
    void drop_deleted(const std::set<std::string>& deleted);
    // The server deleted the node while it was changed here, and its id is spent there: what
    // this computer kept goes up as new, under a new id, which is returned (the caller holds
    // the lock).
    std::string keep_as_new(std::string id);
    // The renames and moves the reply made, done in the mirror (the caller holds the lock, from
    // the records' change on, so that no write finds a node gone from a place its file is
    // still at); whether any was.
    bool move_mirror(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after);
    // After the moves: what is gone (files, then emptied folders), then new folders.
    void arrange_mirror(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after);
    // A page's updates since its document's version, merged; `seq` is the node's change
    // counter in the reply that listed it (0: none). False when it has to be fetched again.
    bool download_page(const std::string& id, const std::map<std::string, std::string>& paths, std::uint64_t seq = 0);
    // False when it has to be fetched again.
    bool download_file(const std::string& id, const std::map<std::string, std::string>& paths);
    // The download came or failed: a failed one is wanted again after the back-off (the
    // caller holds the lock). A failure says why, told once in a notice: a file's and one
    // `tell_now` at once, a page's once it has failed for a minute.
    void note_download(const std::string& id, bool came, std::string why = {}, bool tell_now = false);
    // The wanted downloads that are due, tried again; the time until the next one is due.
    std::optional<std::chrono::milliseconds> retry_wanted();
    // Another thread had a good exchange with the server: a pull that failed is tried at once.
    void heard_from_server() override;
    // The caller holds the lock. `refused`: why the disk refused the write, when it did.
    bool write_mirror_file(const std::string& id, const std::map<std::string, std::string>& paths,
                           std::string_view bytes, std::string* refused = nullptr);
    void take_loop();
    // After the first reply: what the server has, nothing here changed, and the mirror lacks
    // (removed while the vault was closed, or a download that failed) comes down again.
    void fetch_missing();

    // ---- the send pass ----
    // A deletion sent with what this computer last saw, and what the server answered.
    bool send_deletion(const std::string& id, const Local& l, const std::function<bool(const ServerError&)>& refused);
    // One node sent; false when the server couldn't be reached (the pass stops and backs off).
    bool send_outgoing(const std::string& id);
    // Whether the server's answer to the node's request (`sent`: the record as sent) means that
    // node alone is gone there: then it goes up as new under a new id, told.
    bool spent_id(const std::string& id, const Local& sent, const ServerError& e);
    // The ids `keep_as_new` gave (under the lock).
    std::set<std::string> renewed_ids;
    // The server kept the node under another name or folder (it had something by that name):
    // the node and its file follow, unless it was renamed here again meanwhile. The new path.
    std::optional<std::string> take_servers_name(const std::string& id, const Local& sent, const Node& kept);
    // Notes and files deleted here first, so a name they leave is free for what replaced them;
    // then folders before what they hold, shallower paths first; deleted folders last, as what
    // moved out of them must reach the server first.
    std::vector<std::string> unsent_in_order();
    // One push pass over the pending nodes in order; false when the server couldn't be reached,
    // and the rest waits for the next pass.
    bool push_changes(bool& sent_any);
    void send_loop();
    // Until nothing is left to send, looking again after each pass and at least every 200 ms.
    bool wait_sent(std::chrono::milliseconds most);

    // ---- clashes and copies ----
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
                                                                  const std::map<std::string, const Node*>& in_reply);
    // The clashes of the reply's new nodes, with the server's documents of clashing pages
    // fetched (without the lock).
    std::map<std::string, Clash> find_clashes(const Changes& changes);
    // A path cut into its folder (with its "/"), its stem and its extension (with its dot).
    struct NameParts {
        std::string folder, stem, ext;
    };
    static NameParts name_parts(const std::string& path);
    // The first free copy name beside `path` ("{stem} (this computer){ext}", then "(this
    // computer N)" up to `most`), else one with the node's id (the caller holds the lock).
    std::string copy_name_beside(const std::string& path, int most, const std::string& id);
    static std::string id_copy_name(const std::string& path, const std::string& id);
    // Moves the file at `path` beside itself under a copy name; the name taken, or none when
    // even the one with the node's id couldn't be used (the caller holds the lock).
    std::optional<std::string> move_beside(const std::string& path, int most, const std::string& id);
    // A new server node where a node made here sits: the same thing is adopted (true: nothing
    // to download); else the local one moves aside under a copy name and is sent as new.
    bool settle_clash(const Node& n, Clash& clash);
    // A file changed here and on the server both: this computer's bytes move beside the
    // server's as "{stem} (this computer){ext}" (or "(this computer N)"), a new node sent as
    // new, and the server's version comes down in its place.
    void keep_beside(const std::string& id, const std::string& path);
};

}  // namespace tavrik::remote
