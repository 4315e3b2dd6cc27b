#pragma once
// The JSON records that travel between this program and a vault server (under /tavrik/v1):
// the replies it reads, by the strict reading rules of shared/record_read.h, and the request
// bodies and kept session it writes, compactly, keys in their fixed order, absent optional
// keys left out.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shared/result.h"

namespace tavrik::remote {

enum class Role : std::uint8_t { Reader, Commenter, Editor, Admin };
enum class NodeKind : std::uint8_t { Folder, Page, File };
enum class SignInKind : std::uint8_t { Token, Password, Invite, Browser };

// The enumerations' strings, in their order.
inline constexpr std::string_view kRoleNames[] = {"reader", "commenter", "editor", "admin"};
inline constexpr std::string_view kKindNames[] = {"folder", "page", "file"};

std::string_view role_name(Role role);
std::string_view node_kind_text(NodeKind kind);
// Readers and commenters may not write.
bool role_writes(std::optional<Role> role);

struct Field {
    std::optional<std::string> label;
    std::optional<std::string> placeholder;
    std::optional<std::string> kind;
    std::optional<std::uint32_t> min;
    std::optional<std::string> pattern;
    std::optional<std::string> invalid;
};

struct Fields {
    std::optional<Field> user;
    std::optional<Field> password;
};

struct Info {
    std::string name;
    std::vector<std::string> auth;
    Fields fields;
};

struct Session {
    std::string access;
    std::optional<std::uint64_t> expires_in;
    std::optional<std::string> refresh;
};

// Me and the author of a Version.
struct Person {
    std::string id;
    std::string name;
    std::string color;
};

struct Problem {
    std::string error;
    std::optional<std::string> code;
};

struct Kept {
    std::optional<std::string> refresh;
    std::optional<std::string> access;
};

struct VaultInfo {
    std::string id;
    std::string name;
    Role role = Role::Reader;
    std::optional<std::uint64_t> pages;
    std::optional<std::string> about;
};

struct Redeemed {
    Session session;
    VaultInfo vault;
};

struct Node {
    std::string id;
    std::optional<std::string> parent;
    std::string name;
    NodeKind kind = NodeKind::Folder;
    std::optional<std::string> hash;
    std::uint64_t size = 0;
    std::uint64_t modified = 0;
    bool deleted = false;
    std::optional<std::uint32_t> width;
    std::optional<std::uint32_t> height;
    std::uint64_t seq = 0;
    std::optional<std::string> created_by;
    std::uint64_t created = 0;
    std::optional<std::string> changed_by;
};

struct Changes {
    std::uint64_t seq = 0;
    std::vector<Node> nodes;
    bool whole = false;
    Role role = Role::Reader;
};

struct Written {
    std::uint64_t seq = 0;
    Node node;
};

struct Version {
    std::uint64_t n = 0;
    std::uint64_t started = 0;
    std::uint64_t ended = 0;  // milliseconds
    Person author;
};

struct Device {
    std::string id;
    std::string name;
};

struct NodeUpdate {
    std::optional<std::string> parent;
    std::string name;
    NodeKind kind = NodeKind::Folder;
    std::optional<std::string> hash;
    std::uint64_t size = 0;
    std::optional<std::string> base;
    std::optional<std::uint32_t> width;
    std::optional<std::uint32_t> height;
};

// Which version of a node deleted here this computer knew at the delete.
struct SeenFolder {};
struct SeenPage {
    std::vector<std::uint8_t> version;  // the page's encoded CRDT version
};
struct SeenFile {
    std::optional<std::string> hash;
};
using Seen = std::variant<SeenPage, SeenFile, SeenFolder>;

// ---- reading replies ----
Result<Info> read_info(std::string_view body);
Result<Session> read_session(std::string_view body);
Result<Person> read_person(std::string_view body);
Result<Problem> read_problem(std::string_view body);
Result<Kept> read_kept(std::string_view text);
Result<Redeemed> read_redeemed(std::string_view body);
Result<std::vector<VaultInfo>> read_vault_list(std::string_view body);
Result<Changes> read_changes(std::string_view body);
Result<Written> read_written(std::string_view body);
Result<std::vector<Version>> read_version_list(std::string_view body);

// ---- writing bodies ----
std::string write_sign_in_body(std::string_view user, std::string_view password, const Device& device);
std::string write_invite_body(std::string_view code, std::string_view name,
                              const std::optional<std::string>& password, const Device& device);
std::string write_setup_body(std::string_view code, const Device& device, std::string_view name,
                             std::string_view password);
std::string write_refresh_body(std::string_view refresh);
std::string write_node_update(const NodeUpdate& update);
// Node ids in ascending order.
std::string write_removal_body(const std::map<std::string, Seen>& seen);
std::string write_kept(const Kept& kept);

// ---- signing in ----
// The kinds of the `auth` list this program knows, in the server's order.
std::vector<SignInKind> sign_in_kinds(const std::vector<std::string>& auth);

// None when the entry passes its field's checks, else the message to show.
std::optional<std::string> check_entry(const std::optional<Field>& field, std::string_view text,
                                       std::string_view built_in_label);

}  // namespace tavrik::remote
