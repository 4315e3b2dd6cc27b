#include "ui/pages/plugins/plugin_permissions_view.h"

#include <array>
#include <chrono>

#include <fmt/format.h>

#include "core/dates/dates.h"
#include "plugin/net/sites.h"
#include "shared/text_case.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/pages/plugins/detail_section.h"
#include "ui/pages/plugins/plugin_controls.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/setting_rows.h"

namespace tavrik {
namespace {

constexpr std::array<std::string_view, kPermissionCount> kPermissionIcons = {
    "file",     "rename",   "image",      "folder",      "text",        "keyboard",  "keyboard", "keyboard",
    "file",     "panel-right", "copy",    "copy",        "info",        "reveal",    "vault",    "arrow-right",
    "arrow-left", "list",   "link",       "connector",   "bell",        "folder-open", "attachment", "keyboard",
};

std::uint64_t clock_now() {
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    return s < 0 ? 0 : static_cast<std::uint64_t>(s);
}

}  // namespace

Icon permission_icon(Permission permission) { return builtin_icon_or_none(kPermissionIcons[permission_number(permission)]); }

bool warning_permission(Permission p) {
    switch (p) {
        case Permission::NotesWrite: case Permission::FilesWrite: case Permission::KeysWhich:
        case Permission::ClipboardRead: case Permission::LinksOpen: case Permission::Accounts: case Permission::Net:
        case Permission::Ipc: case Permission::FilesSave: case Permission::KeysTake:
            return true;
        default: return false;
    }
}

std::string permission_text(const PluginManifest& manifest, Permission permission) {
    if (permission == Permission::Net) return "Connect only to the sites below";
    return describe_permission(manifest, permission);
}

std::vector<SiteEntry> site_descriptions(const std::vector<std::string>& sites) {
    std::vector<SiteEntry> out;
    for (const std::string& site : sites) {
        SiteEntry entry{site, std::nullopt, false};
        std::string_view host = site;
        host = host.substr(0, host.find(':'));
        std::string_view bare = host;
        while (bare.starts_with("*.")) bare.remove_prefix(2);
        if (is_local_host(bare)) {
            entry.description = "On this computer or your local network";
            entry.local = true;
        } else if (site.starts_with("*.")) {
            entry.description = fmt::format("Any site under {0}, like www.{0}, but not {0}", host.substr(2));
        }
        out.push_back(std::move(entry));
    }
    return out;
}

std::string site_use_text(const std::optional<SiteUse>& use, std::uint64_t now) {
    if (!use) return "not reached yet";
    const std::string count = use->uses == 1 ? std::string("once") : fmt::format("{} times", use->uses);
    const std::string when = relative_time_text(use->last, now);
    if (!use->last_failed) return count + ", " + when;
    if (use->uses == 1) return "once, failed " + when;
    return fmt::format("{}, the last failed {}", count, when);
}

std::string byte_count_text(std::uint64_t n) {
    if (n < 1000) return fmt::format("{} B", n);
    if (n < 1'000'000) return fmt::format("{:.1f} kB", static_cast<double>(n) / 1000.0);
    return fmt::format("{:.1f} MB", static_cast<double>(n) / 1'000'000.0);
}

void plugin_permissions_view(const KitContext& kit, const PermissionsInputs& in) {
    const Theme& t = kit.theme;
    const PluginManifest& m = in.manifest;
    if (m.main) {
        detail_section(kit, in.asks ? "WHAT IT ASKS TO DO" : "WHAT IT MAY DO", [&] {
            if (m.permissions.empty()) {
                info_row(kit, builtin_icon_or_none("plugin"), "Nothing beyond itself", std::nullopt, t.text_muted);
                return;
            }
            for (const Permission p : m.permissions.members())
                info_row(kit, permission_icon(p), permission_text(m, p), std::nullopt,
                         warning_permission(p) ? t.danger : t.text_muted);
        });
        if (!m.sites.empty()) {
            const std::uint64_t now = in.now.value_or(clock_now());
            std::vector<std::string> texts;
            for (const SitePattern& s : m.sites) texts.push_back(s.text);
            detail_section(kit, "SITES THIS SESSION", [&] {
                for (const SiteEntry& e : site_descriptions(texts)) {
                    const std::string use = site_use_text(in.sites.site_use(m.id, e.site), now);
                    info_row(kit, builtin_icon_or_none("link"), e.site, use, e.local ? t.danger : t.text_muted);
                }
            });
        }
        const std::vector<SocketEntry> open = in.sockets.sockets_open_by(m.id);
        if (!open.empty()) {
            const std::uint64_t now = in.now.value_or(clock_now());
            detail_section(kit, "SOCKETS OPEN NOW", [&] {
                for (const SocketEntry& s : open) {
                    const std::string description =
                        fmt::format("{}, {} sent, {} back, open {}", s.path, byte_count_text(s.sent),
                                    byte_count_text(s.received), relative_time_text(s.opened, now));
                    const ImRect area = setting_row(kit, builtin_icon_or_none("connector"), s.socket, description, 110.0f);
                    const ImRect button(area.Max.x - 110.0f, area.GetCenter().y - 15.0f, area.Max.x,
                                        area.GetCenter().y + 15.0f);
                    if (kit_button(kit, button, id_with(make_id("hang-up"), s.id), builtin_icon_or_none("close"), "Hang up",
                                   Tone::Danger)
                            .clicked)
                        in.sockets.mark_socket_closed(s.id);
                }
            });
        }
    }
    const std::vector<std::string> looks = looks_summary(m);
    if (!looks.empty()) {
        detail_section(kit, "WHAT IT ADDS", [&] {
            for (const std::string& phrase : looks)
                info_row(kit, builtin_icon_or_none("appearance"), capitalize_first(phrase), std::nullopt, t.text_muted);
        });
    }
}

}  // namespace tavrik
