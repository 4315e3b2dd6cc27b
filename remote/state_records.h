#pragma once
// The records a remote vault kept on this computer holds its local state in: the descriptor
// (`Remote`, indented JSON in "<vault name>.tremote"), the sync state (`Saved`, compact JSON in
// sync/state.json) and one `Local` per node. Read by the strict record rules; written
// byte-exact, optional keys left out when they hold their default.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "remote/server_records.h"
#include "shared/result.h"

namespace tavrik::remote {

struct Remote {
    std::string server;
    std::string vault;
    std::string name;
    std::string user;
};

struct Local {
    std::optional<std::string> parent;
    std::string name;
    NodeKind kind = NodeKind::Folder;
    std::optional<std::string> hash;
    std::optional<std::string> base;
    std::optional<std::string> theirs;
    bool on_server = false;
    bool moved = false;
    bool edited = false;
    bool gone = false;
    std::vector<std::uint8_t> pushed;
    bool stuck = false;
    std::optional<std::array<std::uint32_t, 2>> size;  // a picture's width and height
    std::vector<std::uint8_t> seen;
    std::optional<std::string> seen_hash;
    // A page: the digest of the text its mirror file was last known to hold with its document
    // holding that text too (written from the document, or taken into it). A file that still
    // holds it is behind its document, not edited; none in a state written before it was kept.
    std::optional<std::string> text_hash;

    bool operator==(const Local&) const = default;
};

struct Saved {
    std::uint64_t seq = 0;
    std::optional<Role> role;
    std::map<std::string, Local> nodes;
};

// Not stuck, and either not on the server yet or changed here since.
bool is_pending(const Local& local);
// The node offered to the server as new, with all it holds: nothing the server had of it is
// kept (its versions, what was last seen), and a page or file is sent whole.
void offer_as_new(Local& local);

Result<Remote> read_remote_json(std::string_view text);
std::string write_remote_json(const Remote& remote);
Result<Saved> read_saved_json(std::string_view text);
std::string write_saved_json(const Saved& saved);
void write_local_json(std::string& out, const Local& local);

// The tree of the saved nodes, walked up through `parent` links.
// Links followed from the node up to a record without parent or an id without record (that
// link counted); at most 513. A node without record is at depth 0.
std::size_t node_depth(const Saved& saved, const std::string& id);
// Whether the ancestor is above the node (never the node itself).
bool is_below(const Saved& saved, const std::string& id, const std::string& ancestor);
// Whether the node is the ancestor or lies in it without a node moved here on the way: a node
// moved here keeps, with what it holds, a place of its own on the server.
bool is_within_unmoved(const Saved& saved, const std::string& id, const std::string& ancestor);

// 1 to 64 ASCII letters, digits, "-" or "_".
bool is_usable_vault_id(std::string_view id);

// The host folder: ASCII letters, digits, ".", "-" and "_" kept, every other character "_".
std::string clean_host_name(std::string_view host);
// A vault's name made a file name: letters and numbers of any script, space and - _ ( ) . , ' &
// kept, every other character "_"; nothing trimmed.
std::string clean_folder_name(std::string_view name);

// A new node id: 24 lower-case hex digits from 12 secure random bytes.
std::string new_node_id();

}  // namespace tavrik::remote
