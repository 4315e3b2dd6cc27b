#include "app/plugins/plugin_pages.h"

#include <algorithm>
#include <variant>

#include "app/plugins/plugin_table.h"
#include "app/plugins/views/view_requests.h"
#include "app/process/record/app.h"
#include "app/process/vault/secret_store_choice.h"
#include "fs/sealed_vault.h"
#include "plugin/plugin_folders.h"
#include "shared/hex.h"
#include "ui/pages/plugins/plugin_settings_page.h"

namespace tavrik {

namespace {

bool has_secret_setting(const PluginManifest& manifest) {
    return std::any_of(manifest.settings.begin(), manifest.settings.end(), [](const PluginSetting& setting) {
        const auto* text = std::get_if<TextSetting>(&setting.kind);
        return text && text->secret;
    });
}

}  // namespace

std::vector<std::unique_ptr<SettingsPage>> plugin_settings_pages(App& app, double now) {
    std::vector<std::unique_ptr<SettingsPage>> pages;
    if (!app.config_home) return pages;
    PluginTable& table = plugin_table(app);
    std::vector<const PluginManifest*> with_page;
    for (const InstalledPlugin& plugin : table.installed_plugins) {
        const auto* manifest = std::get_if<PluginManifest>(&plugin.loaded);
        if (manifest && !manifest->settings.empty() && plugin_enabled(table.grants, manifest->id))
            with_page.push_back(manifest);
    }
    const bool secrets = std::any_of(with_page.begin(), with_page.end(),
                                     [](const PluginManifest* m) { return has_secret_setting(*m); });
    std::shared_ptr<SecretStore> store = !app.preview_mode && secrets ? secret_store(app, now)
                                                                      : std::make_shared<MemorySecretStore>();
    (void)plugin_views(app);  // the pages' suggestions arrive in the views' store
    for (const PluginManifest* manifest : with_page)
        pages.push_back(
            new_plugin_settings_page(*manifest, store_toml_path(*app.config_home, manifest->id), store, app.view_store));
    return pages;
}

const PluginFacts& plugin_page_facts(App& app) {
    PluginTable& table = plugin_table(app);
    PluginFacts& facts = table.page_facts;
    // The table is copied only when it changed since the last copy; the rest is read each frame.
    if (table.page_facts_generation != table.generation) {
        facts.installed = table.installed_plugins;
        facts.grants = table.grants;
        facts.vaults = table.vaults;
        facts.stopped = table.stopped_plugins;
        facts.stop_details = table.compile_errors;
        table.page_facts_generation = table.generation;
    }
    facts.vault_id.clear();
    facts.vault_guarded = false;
    facts.vault_admits_all = false;
    facts.developer_view = app.dev_mode_applied;
    if (app.fs && !app.fs->is_on_disk()) {
        std::shared_ptr<SealedVault> sealed = app.fs->as_sealed();
        facts.vault_admits_all = sealed && plugins_may_have_vault(*sealed);
        facts.vault_guarded = !facts.vault_admits_all;
        if (sealed) facts.vault_id = hex_encode(std::span<const std::uint8_t>(sealed_vault_id(*sealed)));
    }
    return facts;
}

}  // namespace tavrik
