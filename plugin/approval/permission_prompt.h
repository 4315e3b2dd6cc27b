#pragma once
// The question put to the user before a plugin runs, or when a new version asks for more: who
// vouches for it, and what it would be able to do, grouped by what it touches, with the
// plugins it would hear and a warning when what it reads could leave the computer.

#include <span>
#include <string>
#include <vector>

#include "plugin/grants.h"
#include "plugin/manifest/permission.h"
#include "plugin/manifest/plugin_manifest.h"

namespace tavrik {

struct InstalledPlugin;

// The words behind a group's heading: "read them", "sign you in to Mail, Calendar".
std::string permission_short_text(Permission permission, const PluginManifest& manifest,
                                  std::span<const PluginManifest> installed);
// "Read your notes and their properties", … in the list's order.
std::vector<std::string> permission_descriptions(std::span<const Permission> permissions);

struct PromptLine {
    std::string text;
    std::vector<std::string> items;  // sites or sockets listed under the line
    std::string icon;                // a built-in icon's name
    bool marked = false;             // deserves attention
    friend bool operator==(const PromptLine&, const PromptLine&) = default;
};

struct PermissionPrompt {
    std::string title;
    std::string subtitle;
    std::string heading;
    std::vector<PromptLine> lines;
    std::optional<std::string> warning;
};

PermissionPrompt permission_prompt_lines(const PluginManifest& manifest, const PendingApproval& pending,
                                         std::string_view trust_line, std::span<const PluginManifest> heard);

// Who vouches for the plugin installed in the folder named after its id: a linked source folder,
// a signed package, or nothing.
std::string plugin_trust_line(std::span<const InstalledPlugin> installed, std::string_view id);

}  // namespace tavrik
