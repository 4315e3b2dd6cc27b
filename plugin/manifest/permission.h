#pragma once
// The 24 permissions a plugin can hold, in a fixed order that other subsystems use by
// number, with their names, descriptions and the set that reads what's yours.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

enum class Permission : std::uint8_t {
    NotesRead, NotesWrite, FilesRead, FilesWrite, Editor, Keys, KeysWhich, Commands, Templates, Ui,
    ClipboardRead, ClipboardWrite, Notify, LinksOpen, Accounts, PluginsShare, PluginsHear, Markdown, Net, Ipc,
    Sound, FilesPick, FilesSave, KeysTake,
};

inline constexpr std::size_t kPermissionCount = 24;

inline std::size_t permission_number(Permission p) { return static_cast<std::size_t>(p); }
std::string_view permission_name(Permission p);
std::string_view permission_description(Permission p);
// Exact, case-sensitive.
std::optional<Permission> permission_by_name(std::string_view name);
// The nine through which a plugin can read the user's content.
bool reads_whats_yours(Permission p);
// Never listed in a manifest; other sections ask for them.
bool is_implied_only(Permission p);
// For a permission the manifest's other sections ask for, what to write there ("name the hosts
// it reaches in plugin.toml's [net] hosts"); nothing for one that is listed.
std::optional<std::string_view> implied_permission_how(Permission p);

// A set ordered by permission number.
class PermissionSet {
public:
    void insert(Permission p) { bits_ |= 1u << permission_number(p); }
    bool contains(Permission p) const { return (bits_ >> permission_number(p)) & 1u; }
    bool empty() const { return bits_ == 0; }
    std::vector<Permission> members() const;
    // One new text per member, in permission-number order.
    std::vector<std::string> names() const;
    bool any_reads_whats_yours() const;
    friend bool operator==(const PermissionSet&, const PermissionSet&) = default;

private:
    std::uint32_t bits_ = 0;
};

// The words that add `added` to plugin.toml, the list written whole from the permissions it
// holds: "add it in plugin.toml, `permissions = [\"ui\", \"clipboard.write\"]`". Permissions
// plugin.toml can't list are left out of the line.
std::string permission_fix_text(const PermissionSet& held, const std::vector<Permission>& added,
                                std::string_view which = "it");

}  // namespace tavrik
