#include "plugin/manifest/permission.h"

#include <array>

namespace tavrik {

namespace {

struct PermissionInfo {
    std::string_view name;
    std::string_view description;
    bool reads_yours;
    bool implied_only;
};

constexpr std::array<PermissionInfo, kPermissionCount> kPermissions{{
    {"notes.read", "Read your notes and their properties", true, false},
    {"notes.write", "Create, change, rename and delete notes", false, false},
    {"files.read", "Read the other files in your vault, like images and PDFs", true, false},
    {"files.write", "Add, change and delete the other files in your vault", false, false},
    {"editor", "Read and change the note you're editing, and where the caret is", true, false},
    {"keys", "Know when you press and let go of keys, not which ones", true, false},
    {"keys.which", "Know which keys you press in tavrik, letters and all: what you type, as you type it", true, false},
    {"commands", "Add commands to the palette, with shortcuts, and run tavrik's", false, false},
    {"templates", "Add functions your templates can call", false, false},
    {"ui", "Add panels, tabs, status bar items, settings pages, right-click menu items, hover card parts and dialogs",
     false, false},
    {"clipboard.read", "Read what you copy", true, false},
    {"clipboard.write", "Put things on your clipboard", false, false},
    {"notify", "Show notices", false, false},
    {"links.open", "Open web pages in your browser", false, false},
    {"accounts", "Sign you in to your accounts on the sites it names", false, false},
    {"plugins.share", "Share what it chooses with the plugins that ask to hear it", false, false},
    {"plugins.hear", "Hear what the plugins it names share", false, true},
    {"markdown", "Draw its own kinds of blocks in your notes, from what's written in them", true, true},
    {"net", "Connect to the internet, only to the sites it names", false, true},
    {"ipc", "Talk to programs on this computer, through the sockets it names", false, true},
    {"sound", "Play sounds", false, false},
    {"files.pick", "Read the files and folders you pick for it, from anywhere on this computer", true, false},
    {"files.save", "Save files on this computer, where you pick", false, false},
    {"keys.take", "Take what you type in the editor before tavrik does, while it says it is, to act on it itself", true,
     false},
}};

}  // namespace

std::string_view permission_name(Permission p) { return kPermissions[permission_number(p)].name; }
std::string_view permission_description(Permission p) { return kPermissions[permission_number(p)].description; }
bool reads_whats_yours(Permission p) { return kPermissions[permission_number(p)].reads_yours; }
bool is_implied_only(Permission p) { return kPermissions[permission_number(p)].implied_only; }

std::optional<std::string_view> implied_permission_how(Permission p) {
    switch (p) {
    case Permission::Net: return "name the hosts it reaches in plugin.toml's [net] hosts";
    case Permission::Ipc: return "name the sockets it opens in plugin.toml's [ipc] sockets";
    case Permission::PluginsHear: return "name the plugins it hears in plugin.toml's [plugins] hears";
    case Permission::Markdown: return "name the languages it draws in plugin.toml's [contributes] blocks";
    default: return std::nullopt;
    }
}

std::optional<Permission> permission_by_name(std::string_view name) {
    for (std::size_t i = 0; i < kPermissionCount; ++i)
        if (kPermissions[i].name == name) return static_cast<Permission>(i);
    return std::nullopt;
}

std::vector<Permission> PermissionSet::members() const {
    std::vector<Permission> out;
    for (std::size_t i = 0; i < kPermissionCount; ++i)
        if ((bits_ >> i) & 1u) out.push_back(static_cast<Permission>(i));
    return out;
}

std::vector<std::string> PermissionSet::names() const {
    std::vector<std::string> out;
    for (Permission p : members()) out.emplace_back(permission_name(p));
    return out;
}

bool PermissionSet::any_reads_whats_yours() const {
    for (Permission p : members())
        if (reads_whats_yours(p)) return true;
    return false;
}

std::string permission_fix_text(const PermissionSet& held, const std::vector<Permission>& added, std::string_view which) {
    PermissionSet all = held;
    for (Permission p : added) all.insert(p);
    std::string line;
    for (Permission p : all.members()) {
        if (implied_permission_how(p)) continue;
        if (!line.empty()) line += ", ";
        line += '"';
        line += permission_name(p);
        line += '"';
    }
    std::string text = "add ";
    text += which;
    text += " in plugin.toml, `permissions = [";
    text += line;
    text += "]`";
    return text;
}

}  // namespace tavrik
