#include "app/notes/note_ops/plugin_openers.h"

#include "app/notes/documents/document_files.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/note_ops/follow_link.h"
#include "app/plugins/plugin_table.h"
#include "app/process/record/app.h"
#include "core/board/board.h"
#include "core/markdown/parsed_line.h"
#include "core/vault/note_path.h"
#include "fs/vault_path.h"
#include "shared/utf8.h"
#include "plugin/manifest/file_kind.h"
#include "plugin/manifest/plugin_manifest.h"

namespace tavrik {

std::vector<PluginOpener> plugin_openers(const App& app, const std::filesystem::path& path) {
    std::vector<PluginOpener> out;
    if (!app.plugins) return out;
    const std::string text = lossy_utf8(path.generic_string());
    for (const InstalledPlugin& plugin : app.plugins->installed_plugins) {
        const auto* manifest = std::get_if<PluginManifest>(&plugin.loaded);
        if (!manifest) continue;
        if (auto grant = app.plugins->grants.plugins.find(manifest->id);
            grant != app.plugins->grants.plugins.end() && !grant->second.enabled)
            continue;
        for (const OpensSpec& opens : manifest->opens) {
            if (!opens_takes_file(opens, text)) continue;
            out.push_back(PluginOpener{manifest->id, opens.label.value_or(manifest->name), opens.view, opens.read_only});
        }
    }
    return out;
}

std::optional<PluginOpener> document_kind_of(const App& app, const std::filesystem::path& path) {
    std::vector<PluginOpener> openers = plugin_openers(app, path);
    std::vector<std::string> plugins;
    for (const PluginOpener& o : openers) plugins.push_back(o.plugin);
    const auto stored = app.settings.open_with.find(file_kind_name(lossy_utf8(path.generic_string())));
    const std::optional<std::string> choice =
        stored == app.settings.open_with.end() ? std::nullopt : std::optional<std::string>(stored->second);
    const std::optional<std::size_t> at = choose_opener(choice, plugins);
    if (!at) return std::nullopt;
    return openers[*at];
}

void open_code_file(App& app, const std::filesystem::path& path, const PluginOpener& opener, double now) {
    if (opener.view != "code") return;
    open_document(app, path, true, OpenOptions{std::nullopt, opener.read_only}, now);
}

void open_card_link(App& app, const CardLink& link, double now) {
    if (link.url) return follow_link(app, LinkTarget::Url(*link.url), now);
    if (!link.file || !app.vault_path) return;
    const std::optional<std::string> inside = normalize_vault_path(*link.file);
    const std::optional<std::filesystem::path> path =
        inside && !inside->empty() ? vault_abs_path(app, *inside) : std::nullopt;
    if (!path) {
        set_status(app, "“" + *link.file + "” isn't in this vault", now);
        return;
    }
    if (!app.fs || !app.fs->exists(*inside)) {
        set_status(app, "“" + file_stem_text(std::filesystem::path(*link.file)) + "” isn't in this vault any more", now);
        return;
    }
    const std::string text = path->generic_string();
    if (is_note_path(text) || is_board_path(text)) return open_document(app, *path, true, {}, now);
    open_vault_file(app, *path, now);
}

}  // namespace tavrik
