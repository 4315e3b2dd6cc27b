#pragma once
// Live editing of a remote vault's open pages: the pages the editors have open, their CRDT
// updates sent over the live socket as they are typed, other people's updates and carets taken
// from it and handed to the editor. The remote vault is the host: its state lock guards
// everything here, its nodes and page documents are reached through `LiveHost`.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/document/remote_edit.h"
#include "remote/live_socket.h"
#include "shared/result.h"
#include "shared/units.h"

namespace tavrik::crdt {
struct PageDoc;
}

namespace tavrik::remote {

class Client;

// Another person's caret placed in the page's text as it is here.
struct PlacedCaret {
    std::string device;
    std::string name;
    std::string color;  // hex colour text as the server sent it
    std::string device_name;
    std::chrono::steady_clock::time_point received;
    CharIdx anchor;
    CharIdx head;
    bool mine = false;  // the signed-in person's own caret, on another device
    friend bool operator==(const PlacedCaret&, const PlacedCaret&) = default;
};

// What the editor applies and draws after one sync: edits in positions of its current text.
struct LiveSync {
    std::vector<RemoteEdit> changes;
    std::vector<PlacedCaret> carets;
};

// What the live layer needs of the remote vault. Methods marked "locked" expect the caller to
// hold state_lock(); the others take no lock held.
class LiveHost {
public:
    virtual ~LiveHost() = default;
    virtual std::mutex& state_lock() = 0;
    // A wait on the vault's wake-up condition, ended early when it is signalled or stopping.
    virtual void nap(std::chrono::milliseconds how_long) = 0;
    // The time the live thread's waits and idle spans are measured on.
    virtual std::chrono::steady_clock::time_point now() { return std::chrono::steady_clock::now(); }
    virtual void wake_ui() = 0;
    virtual bool stopping() const = 0;
    // The pull has finished its first pass.
    virtual bool caught_up() const = 0;
    virtual Client& server_client() = 0;
    virtual const std::string& vault_id() const = 0;
    virtual const std::string& vault_name() const = 0;
    // The local copy of a vault path, as UTF-8 (invalid sequences replaced).
    virtual std::optional<std::string> read_local(std::string_view path) = 0;
    // Writes the page documents when live edits changed them since the last call.
    virtual void keep_docs() = 0;

    virtual bool sync_stopped() = 0;                                        // locked
    virtual std::optional<std::string> page_at(std::string_view path) = 0;  // locked: a page's id
    virtual bool joinable(const std::string& page) = 0;                     // locked: on the server, not gone
    virtual crdt::PageDoc& page_doc(const std::string& page) = 0;           // locked
    virtual void page_edited(const std::string& page) = 0;                  // locked: for the send thread
    virtual void page_in_room(const std::string& page) = 0;                 // locked: clears edited
    virtual void docs_changed() = 0;                                        // locked: for keep_docs
    virtual const std::vector<std::string>& stamps() = 0;                   // locked: stamp keys, none read-only
    virtual void notice(std::string text) = 0;                              // locked
    // The live socket heard from the server (not locked).
    virtual void heard_from_server() {}
};

struct LiveTimings {
    std::chrono::milliseconds first_reconnect{1000};
    std::chrono::milliseconds longest_reconnect{10000};
    std::chrono::milliseconds idle_end{30000};   // no note open this long ends the thread
    std::chrono::milliseconds ping_every{20000};
    std::chrono::milliseconds stopped_nap{250};
    std::chrono::milliseconds idle_nap{25};
    std::chrono::milliseconds diff_deadline{50};
    std::chrono::milliseconds keep_docs_every{2000};
    LiveLimits limits;
    // Tests watch the waits after failed connections.
    std::function<void(std::chrono::milliseconds)> reconnect_wait;
};

class LivePages {
public:
    virtual ~LivePages() = default;
    virtual void page_opened(std::string_view path) = 0;
    virtual void page_closed(std::string_view path) = 0;
    // Whether the page open live takes the pulled update itself (the pull leaves the file).
    virtual bool take_pulled(const std::string& page, std::span<const std::uint8_t> update) = 0;
    // With the editor's whole text when it changed since the last call: the edits others made
    // meanwhile and their carets; none for a path that isn't a page open here. `base`: the
    // editor joins the page with a text made from this one (its file's as it read it, or the
    // page's as the editor last took it). When the file has since been written from a document
    // that moved on (others' edits came down meanwhile), only the editor's own edits since the
    // base go into the document, instead of its older text written over what came.
    virtual std::optional<LiveSync> sync_page(std::string_view path, std::optional<std::string> text,
                                              std::optional<std::string> base = std::nullopt) = 0;
    virtual void set_caret(std::string_view path, CharIdx anchor, CharIdx head) = 0;
    // Locked: the page's edits go over the live socket, not to the send thread.
    virtual bool in_room(const std::string& page) = 0;
    // Locked: an editor has the page open, and each frame puts its text into the page's
    // document: the document is newer than the mirror file, which holds only the last save.
    virtual bool holds_text(const std::string& page) = 0;
    // Locked: another program changed the open page's file from `base` to `text`. The change
    // goes into the document with the editor's next sync, merged with what was typed and what
    // others typed meanwhile, and reaches the editor as others' edits. Whether the page is open.
    virtual bool take_outside(const std::string& page, std::string base, std::string text) = 0;
    // Locked: such a change waits for the editor's next sync.
    virtual bool outside_waiting(const std::string& page) = 0;
    // Locked: the paths open in an editor.
    virtual std::vector<std::string> open_paths() = 0;
    // Locked: the page goes on under a new id (the server deleted the old one): an editor's
    // page open live leaves the old page's room and joins the new one's once it is there.
    virtual void page_renewed(const std::string& from, const std::string& to) = 0;
};

std::shared_ptr<LivePages> make_live_pages(std::weak_ptr<LiveHost> host, LiveTimings timings = {});

// The edits turning `before` into `after`, in character positions of `before`, ascending and
// apart; a difference still running at the deadline (on the host's clock) is coarser but exact.
std::vector<RemoteEdit> live_text_changes(std::string_view before, std::string_view after,
                                          std::chrono::steady_clock::time_point deadline);

// `theirs` with the edits that made `mine` from `base` made in it too (two texts made from one,
// merged by character). Where both changed the same place (their changes overlap, or both
// insert at one place), theirs stands, followed by mine unless theirs holds it there already;
// neither side's deletions there are made. A stamp line of the base's front matter
// (`stamp_keys`) that either side changed counts as changed whole, so that two stamps of one
// key stand side by side rather than garbled into one.
std::string merge_own_edits(std::string_view base, std::string_view mine, std::string_view theirs,
                            const std::vector<std::string>& stamp_keys,
                            std::chrono::steady_clock::time_point deadline);

}  // namespace tavrik::remote
