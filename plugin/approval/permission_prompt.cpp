#include "plugin/approval/permission_prompt.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "plugin/installed_plugins.h"
#include "plugin/manifest_reader/raw_manifest.h"
#include "plugin/net/sites.h"

namespace tavrik {
namespace {

using P = Permission;

constexpr std::array<std::string_view, kPermissionCount> kShortTexts = {
    "read them",
    "create, change, delete",
    "read them",
    "add, change, delete",
    "read it, change it, move the caret",
    "know when you press a key, not which",
    "know which keys you press, letters too",
    "commands",
    "template functions",
    "panels, tabs, status bar items, settings pages",
    "read what you copy",
    "put things on it",
    "notices",
    "open pages in your browser",
    "sign you in",
    "share what it chooses",
    "hear what they share",
    "draw its own blocks in them",
    "connect only to the sites shown",
    "talk to the ones it names",
    "sounds",
    "read the ones you pick",
    "save where you pick",
    "take what you type, while it says so",
};

struct Row {
    std::string_view icon;
    std::string_view description;
};
constexpr std::array<Row, kPermissionCount> kRows = {{
    {"file", "Read your notes and their properties"},
    {"rename", "Create, change, rename and delete notes"},
    {"image", "Read the other files in your vault, like images and PDFs"},
    {"folder", "Add, change and delete the other files in your vault"},
    {"text", "Read and change the note you're editing, and where the caret is"},
    {"keyboard", "Know when you press and let go of keys, not which ones"},
    {"keyboard", "Know which keys you press in tavrik, letters and all: what you type, as you type it"},
    {"keyboard", "Add commands to the palette, with shortcuts, and run tavrik's"},
    {"file", "Add functions your templates can call"},
    {"panel-right",
     "Add panels, tabs, status bar items, settings pages, right-click menu items, hover card parts and dialogs"},
    {"copy", "Read what you copy"},
    {"copy", "Put things on your clipboard"},
    {"info", "Show notices"},
    {"reveal", "Open web pages in your browser"},
    {"vault", "Sign you in to your accounts on the sites it names"},
    {"arrow-right", "Share what it chooses with the plugins that ask to hear it"},
    {"arrow-left", "Hear what the plugins it names share"},
    {"list", "Draw its own kinds of blocks in your notes, from what's written in them"},
    {"link", "Connect to the internet, only to the sites it names"},
    {"connector", "Talk to programs on this computer, through the sockets it names"},
    {"bell", "Play sounds"},
    {"folder-open", "Read the files and folders you pick for it, from anywhere on this computer"},
    {"attachment", "Save files on this computer, where you pick"},
    {"keyboard", "Take what you type in the editor before tavrik does, while it says it is, to act on it itself"},
}};

struct Group {
    std::string_view name;
    std::vector<P> permissions;
};
const std::vector<Group>& groups() {
    static const std::vector<Group> all = {
        {"Programs on this computer", {P::Ipc}},
        {"Your notes", {P::NotesRead, P::NotesWrite, P::Markdown}},
        {"Your other files", {P::FilesRead, P::FilesWrite}},
        {"Files on this computer", {P::FilesPick, P::FilesSave}},
        {"What you're writing", {P::Editor, P::Keys, P::KeysWhich, P::KeysTake}},
        {"Your clipboard", {P::ClipboardRead, P::ClipboardWrite}},
        {"Beyond tavrik", {P::LinksOpen, P::Accounts, P::Net}},
        {"Other plugins", {P::PluginsShare, P::PluginsHear}},
        {"It adds to tavrik", {P::Commands, P::Templates, P::Ui, P::Notify, P::Sound}},
    };
    return all;
}

bool marked(P p) {
    switch (p) {
        case P::NotesWrite: case P::FilesWrite: case P::KeysWhich: case P::ClipboardRead: case P::LinksOpen:
        case P::Accounts: case P::Net: case P::Ipc: case P::FilesSave: case P::KeysTake: return true;
        default: return false;
    }
}

bool reads(P p) {
    switch (p) {
        case P::NotesRead: case P::FilesRead: case P::Editor: case P::Keys: case P::KeysWhich: case P::ClipboardRead:
        case P::Markdown: case P::FilesPick: case P::KeysTake: return true;
        default: return false;
    }
}

// "a", "a and b", "a, b and c".
std::string in_words(const std::vector<std::string>& texts) {
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += i + 1 == texts.size() ? " and " : ", ";
        out += texts[i];
    }
    return out;
}

std::string joined(const std::vector<std::string>& texts, std::string_view between) {
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) out += (i ? std::string(between) : "") + texts[i];
    return out;
}

bool holds(const std::vector<P>& list, P p) { return std::find(list.begin(), list.end(), p) != list.end(); }

const PluginManifest* manifest_with_id(std::span<const PluginManifest> manifests, std::string_view id) {
    for (const PluginManifest& m : manifests)
        if (m.id == id) return &m;
    return nullptr;
}

std::string heard_name(std::span<const PluginManifest> manifests, std::string_view id) {
    if (const PluginManifest* m = manifest_with_id(manifests, id)) return m->name;
    return fmt::format("{} (not installed)", id);
}

}  // namespace

std::string permission_short_text(Permission permission, const PluginManifest& manifest,
                                  std::span<const PluginManifest> installed) {
    if (permission == P::Accounts && !manifest.accounts.empty()) {
        std::vector<std::string> names;
        for (const AccountSpec& account : manifest.accounts) names.push_back(account.name);
        return "sign you in to " + joined(names, ", ");
    }
    if (permission == P::PluginsHear && !manifest.heard.empty()) {
        std::vector<std::string> names;
        for (const std::string& id : manifest.heard) names.push_back(heard_name(installed, id));
        return "hear what " + joined(names, ", ") + " shares";
    }
    return std::string(kShortTexts[permission_number(permission)]);
}

std::vector<std::string> permission_descriptions(std::span<const Permission> permissions) {
    std::vector<std::string> out;
    for (Permission p : permissions) out.emplace_back(kRows[permission_number(p)].description);
    return out;
}

PermissionPrompt permission_prompt_lines(const PluginManifest& manifest, const PendingApproval& pending,
                                         std::string_view trust_line, std::span<const PluginManifest> heard) {
    PermissionPrompt prompt;
    const std::string version = format_version(manifest.version);
    if (pending.first_time) {
        prompt.title = fmt::format("Allow {} to run?", manifest.name);
        prompt.subtitle = fmt::format("{} {} by {}, {}.", manifest.name, version, manifest.author, trust_line);
        prompt.heading = "IT WOULD BE ABLE TO";
    } else {
        prompt.title = fmt::format("{} wants more", manifest.name);
        prompt.subtitle = fmt::format("Version {} asks for more than you allowed.", version);
        prompt.heading = "IT WOULD ALSO BE ABLE TO";
    }
    for (const Group& group : groups()) {
        std::vector<P> taken;
        for (P p : group.permissions)
            if (holds(pending.permissions, p)) taken.push_back(p);
        if (taken.empty()) continue;
        std::vector<std::string> texts;
        for (P p : taken) texts.push_back(permission_short_text(p, manifest, heard));
        const bool commas = std::any_of(texts.begin(), texts.end(), [](const std::string& t) { return t.find(", ") != std::string::npos; });
        PromptLine line;
        line.text = fmt::format("{}: {}", group.name, commas ? joined(texts, ", ") : in_words(texts));
        if (holds(taken, P::Net)) line.items = pending.sites;
        else if (holds(taken, P::Ipc)) line.items = pending.sockets;
        line.icon = std::string(kRows[permission_number(taken.front())].icon);
        line.marked = std::any_of(taken.begin(), taken.end(), marked);
        prompt.lines.push_back(std::move(line));
    }
    if (!holds(pending.permissions, P::Net) && !pending.sites.empty())
        prompt.lines.push_back({"Also connect to these sites", pending.sites, "link", true});
    for (const HeardAsk& ask : pending.heard)
        prompt.lines.push_back({fmt::format("Hear from {}, which can now also: {}", heard_name(heard, ask.plugin),
                                            joined(permission_descriptions(ask.permissions), "; ")),
                                {},
                                "arrow-left",
                                true});
    if (prompt.lines.empty()) prompt.lines.push_back({"Nothing beyond itself", {}, "info", false});

    std::vector<std::string> reaches;
    const std::pair<P, std::string_view> reach_order[] = {{P::Ipc, "a program on this computer"},
                                                          {P::Net, "the sites it names"},
                                                          {P::PluginsShare, "the plugins that ask to hear it"},
                                                          {P::LinksOpen, "a link it opens in your browser"}};
    for (const auto& [p, text] : reach_order)
        if (holds(pending.permissions, p)) reaches.emplace_back(text);
    std::optional<std::string> first;
    if (!reaches.empty() && std::any_of(pending.permissions.begin(), pending.permissions.end(), reads))
        first = fmt::format("What it reads can leave tavrik: it reaches {}.", in_words(reaches));
    const bool local = std::any_of(manifest.sites.begin(), manifest.sites.end(),
                                   [](const SitePattern& site) { return is_local_host(site.host); });
    if (local) {
        const std::string second = "It can reach this computer or your local network.";
        prompt.warning = first ? *first + " " + second : second;
    } else {
        prompt.warning = first;
    }
    return prompt;
}

std::string plugin_trust_line(std::span<const InstalledPlugin> installed, std::string_view id) {
    for (const InstalledPlugin& plugin : installed) {
        if (plugin.path.filename() != id) continue;
        if (plugin.link_target) return "linked from a folder you're working on";
        if (plugin.installed_signer) return "signed, and only its own keys can sign its updates";
        break;
    }
    return "not signed, so nothing says who made it";
}

}  // namespace tavrik
