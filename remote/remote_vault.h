#pragma once
// An open remote vault: its local mirror (the folder `vault` beside the descriptor), its sync
// state, the take thread that brings the server's changes into the mirror and the send thread
// that sends what changed here. A page changed on both sides merges through its CRDT
// document: typing recorded here goes into the document before the server's update does. A
// path under a hidden folder (the program's own state) is kept here and never sent. What
// changed in the mirror while the vault was closed is found again when it opens.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <functional>
#include <utility>
#include <vector>

#include "crdt/page_doc.h"
#include "fs/fs.h"
#include "remote/client.h"
#include "remote/live_pages.h"
#include "remote/state_records.h"


namespace tavrik::remote {

struct SyncStatus {
    // Fetching: nothing waits to be sent, but `count` pages or files the server has failed to
    // come down and are fetched again. ServerLost: the server came back without what this
    // computer synced with it; syncing waits for the person's word. `message`: why syncing
    // stopped or failed, and while fetching, the page or file failing the longest with why its
    // latest try failed ("“A.md” can't be fetched: Broken."). NotSyncing: a sync thread
    // couldn't start or ran out of memory (`message` says which); nothing syncs until the vault
    // is opened again, and what changed here waits to be sent.
    enum class Kind : std::uint8_t {
        Connecting, UpToDate, Sending, Offline, SignedOut, NoLongerShared, DeletedOnServer, Fetching, ServerLost,
        NotSyncing
    };
    Kind kind = Kind::Connecting;
    std::uint64_t count = 0;
    std::string message;
    bool operator==(const SyncStatus&) const = default;
    bool stopped() const {
        return kind == Kind::SignedOut || kind == Kind::NoLongerShared || kind == Kind::DeletedOnServer ||
               kind == Kind::ServerLost || kind == Kind::NotSyncing;
    }
};

// One kept version of a page as the history view gets it.
struct RemoteVersionEntry {
    std::string author;
    std::string color;
    std::uint64_t n = 0;
    std::uint64_t ended = 0;  // Unix seconds
    bool operator==(const RemoteVersionEntry&) const = default;
};

}  // namespace tavrik::remote

namespace tavrik {

// What the application asks of the open remote vault.
class RemoteVaultOps {
public:
    virtual ~RemoteVaultOps() = default;
    // Raised each time the server's changes were applied to the mirror.
    virtual std::uint64_t revision() const = 0;
    virtual remote::SyncStatus status() const = 0;
    // How many changes made here wait to be sent.
    virtual std::uint64_t unsent_count() const = 0;
    // How many pages the vault keeps, not counting those deleted here.
    virtual std::uint64_t page_count() const = 0;
    // The messages for the user queued since the last call (clashes, refusals, role changes).
    virtual std::vector<std::string> take_notices() = 0;
    // The server came back without what this computer synced with it (its change counter went
    // back, or a whole list left out notes it had): syncing stopped and nothing here was
    // deleted. The text that tells the person, naming the vault, once each time it happens.
    virtual std::optional<std::string> take_server_lost() { return std::nullopt; }
    // The person's answer to that: every note, folder and file here goes to the server as it
    // stands, as new, and syncing starts again.
    virtual void send_this_computers_notes() {}
    // The local copies the sync moved since the last call, for a rename or move made on the
    // server, a name the server chose or a copy set beside a clash: (from, to) vault paths, in
    // the order moved. What a moved folder holds went with it and is not listed; a later move
    // names a path under that folder by its new place.
    virtual std::vector<std::pair<std::string, std::string>> take_moves() = 0;
    // The vault as a save setting out now sees it, for a write made later (on a writer
    // thread): its file goes where the sync moves it meanwhile, whether or not a tab still
    // shows it by then. None where every write goes to the path it names.
    virtual std::shared_ptr<Fs> saving_fs() { return nullptr; }
    // Another program changed these vault paths in the mirror (`all`: anything in it may have
    // changed): taken in on the send thread as this computer's changes.
    virtual void mirror_changed(std::vector<std::string> paths, bool all) = 0;
    // The file at the vault path taken in now, before the window writes it or reads it again.
    // For a note open live here, whether another program's change of it waits to reach the
    // editor as others' edits; none for any other path, which the window reads as it would.
    virtual std::optional<bool> take_in_file(std::string_view path) = 0;
    // Whether a note at the path may be changed here.
    virtual bool can_write(std::string_view path) const = 0;
    virtual const std::string& server() const = 0;
    // Until what was changed here has reached the server, or the time is up.
    virtual bool wait_sent(std::chrono::milliseconds most) = 0;
    // A picture the vault knows at the path (or, for a bare file name, in any folder) whose file
    // hasn't reached this computer yet: its width and height, 0 x 0 when unknown. None when the
    // vault doesn't know it or its file is here.
    virtual std::optional<std::array<std::uint32_t, 2>> path_state(std::string_view name) = 0;
    // Why the latest download of such a picture failed ("its bytes don't match", or the
    // server's error); none while it hasn't failed. It is tried again all the same.
    virtual std::optional<std::string> fetch_failure(std::string_view name) = 0;
    // An editor opened or closed the note at the path (live editing joins and leaves it).
    virtual void page_opened(std::string_view path) = 0;
    virtual void page_closed(std::string_view path) = 0;
    // Each frame for an open note, with its whole text when it was edited since the last call:
    // others' edits to apply (positions in the note's text) and their carets. `base`: the note
    // joins its page with a text made from this one, as it read it from its file or last took
    // it from the page (remote::LivePages::sync_page).
    virtual std::optional<remote::LiveSync> sync_page(std::string_view path, std::optional<std::string> text,
                                                      std::optional<std::string> base = std::nullopt) = 0;
    // The front matter keys the application rewrites on every save: such a line is sent whole,
    // and the copies two computers stamped at once are merged into one.
    virtual void set_stamp_keys(std::vector<std::string> keys) = 0;
    // The note's primary selection, whenever it moved.
    virtual void set_caret(std::string_view path, CharIdx anchor, CharIdx head) = 0;
    // Called, from any thread, when the window should look again.
    virtual void set_remote_waker(std::function<void()> wake) = 0;
    // The server's versions of the page at the path, never waiting: what was fetched last, and
    // a fetch started on a worker when that is missing or older than 5 seconds.
    virtual std::vector<remote::RemoteVersionEntry> page_versions(std::string_view path) = 0;
    // The text of the server's version n of the page, never waiting: none while a worker fetches
    // it (the window is woken when it has come); after a failed fetch the next call fetches again.
    virtual std::optional<std::string> page_version_text(std::string_view path, std::uint64_t n) = 0;
};

}  // namespace tavrik

namespace tavrik::remote {

// Why a vault thread pauses.
// PullFailing: the send thread waits for a change poll to succeed again after one that failed
// other than by stalling, so that nothing is sent to a server before it is known to be the vault
// this computer synced with.
enum class Pause : std::uint8_t { TakeBackOff, SendBackOff, Stopped, Idle, Waiting, Live, PollFloor, PullFailing };

// What the vault's threads read the time from and pause on. A nap waits on the condition, whose
// lock the caller holds, for at most the time given; any notification ends it early. Tests pass
// one whose time moves on by each nap instead of waiting.
class RemoteClock {
public:
    virtual ~RemoteClock() = default;
    virtual std::chrono::steady_clock::time_point now() = 0;
    virtual void nap(std::unique_lock<std::mutex>& held, std::condition_variable& wake, std::chrono::milliseconds most,
                     Pause why) = 0;
};

// The steady clock and real waits.
std::shared_ptr<RemoteClock> system_remote_clock();

// A failed call backs off, doubling from the first pause to the longest; so does a download
// that failed. Change polls start at least `poll_floor` apart, however soon the server answers.
struct RemoteTimings {
    std::chrono::seconds long_poll{25};
    std::chrono::milliseconds poll_floor{2000};
    std::chrono::milliseconds first_backoff{2000};
    std::chrono::milliseconds longest_backoff{60000};
    std::shared_ptr<RemoteClock> clock;  // none: the system's
    LiveTimings live;
};

// The mirror path of every node that has one: names joined up through parents. A node whose
// name can't be a file name here ("", ".", "..", a leading ".", "/", "\" or NUL), whose parent
// is missing or not a folder, or that sits in a parent cycle has none.
std::map<std::string, std::string> node_paths(const std::map<std::string, Local>& nodes);

// The bytes loaded as a new page document; none when they don't load.
std::optional<crdt::PageDoc> check_page_bytes(const std::vector<std::uint8_t>& bytes);
// A path text as a vault path; none when it is no vault path.
std::optional<std::string> vault_path_from_text(std::string text);

// The descriptor of a kept remote vault. Reading fails with the file's error, or "invalid data:
// …" when it isn't a descriptor; writing makes the folders above it and replaces it whole.
Result<Remote> read_remote_descriptor(const std::filesystem::path& path);
Result<void> write_remote_descriptor(const std::filesystem::path& path, const Remote& remote);

// A node the server has and nothing here changed (or whose change the server refused), not
// among the listed ids: one a whole list leaves out is gone from the server.
bool settled_node(const std::string& id, const Local& local, const std::set<std::string>& listed);

// Whether a node of the kind may carry the path's file name: a folder any, a page a note's, a
// file a picture's, drawing's or board's.
bool kind_fits_path(std::string_view path, NodeKind kind);

class RemoteState;

// Opens the descriptor's remote vault: makes its folders, reads its sync state and starts the
// take thread. The file system answers writes outside hidden folders with an error.
Result<std::shared_ptr<Fs>> open_remote(const std::filesystem::path& descriptor, std::shared_ptr<Client> client,
                                        RemoteTimings timings = {});

// Ends the sync of every remote vault opened in this process, whatever still holds its file
// system (a write kept to be tried again, a worker): waits for their take and send threads,
// whose server calls end early, and writes their sync state. A file system held past it reads
// and writes its mirror only. Quitting calls it; the process's exit does too, before the static
// objects those threads read are destroyed.
void close_remote_vaults();

}  // namespace tavrik::remote
