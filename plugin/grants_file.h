#pragma once
// grants.toml: what the user approved for each plugin and the signer keys its updates are
// pinned to. Reading ignores keys it does not know at every level; writing gives the whole
// file, or an error when the records can't be written, so a caller never replaces the file
// with one that lost approvals or pinned keys.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plugin/manifest/permission.h"
#include "plugin/toml/read_error.h"
#include "shared/result.h"

namespace tavrik {

inline constexpr std::string_view kGrantsComment =
    "# What you approved for each plugin. Delete a plugin's table to be asked again.";

struct Grant {
    std::string version;
    bool enabled = false;
    std::set<std::string> permissions;  // names; unknown names are kept and never match
    std::vector<std::string> hosts;
    std::vector<std::string> sockets;
    // Heard plugin id -> the names of its permissions approved when hearing it was approved.
    std::map<std::string, std::set<std::string>> heard;
    friend bool operator==(const Grant&, const Grant&) = default;
};

// Where the plugin's signers log stood when its keys were pinned.
struct Mark {
    std::uint64_t changes = 0;
    std::string head;
    friend bool operator==(const Mark&, const Mark&) = default;
};

struct Trust {
    std::vector<std::string> keys;
    std::optional<Mark> log;
    friend bool operator==(const Trust&, const Trust&) = default;
};

struct OneKey {
    std::string key;
    friend bool operator==(const OneKey&, const OneKey&) = default;
};

struct KeyList {
    std::vector<std::string> keys;
    friend bool operator==(const KeyList&, const KeyList&) = default;
};

// A signers entry: a string, an array of strings, or a table, tried in that order.
using Pinned = std::variant<OneKey, KeyList, Trust>;

struct Grants {
    std::map<std::string, Grant> plugins;
    std::map<std::string, Pinned> signers;
    // Held back from the plugin for this run (a preview's rules); never read from nor written to
    // the file.
    std::map<std::string, PermissionSet> held_back;
    // The file was there but couldn't be read: saving keeps it aside. Never written.
    bool damaged = false;
    friend bool operator==(const Grants&, const Grants&) = default;
};

// The largest grants.toml that is read; the writer never writes a longer one.
inline constexpr std::size_t kMaxGrantsBytes = 4 * 1024 * 1024;

// The error carries the text, so it renders with its line and column.
toml::ReadResult<Grants> parse_grants(std::string_view text);

// The whole file: the comment, an empty line, then the grants and the pinned signers; refused
// when it would be over kMaxGrantsBytes.
Result<std::string> grants_text(const Grants& grants);

}  // namespace tavrik
