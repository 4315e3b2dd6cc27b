#include "app/frame/plugin_bridge/script_requests.h"

#include <algorithm>
#include <string>

#include "app/frame/plugin_bridge/plugin_looks.h"
#include "app/plugins/plugin_table.h"
#include "ui/shell/chrome/plugin_panel.h"
#include "app/plugins/plugin_ui.h"
#include "app/process/record/app.h"
#include "ui/shell/chrome/side_panel.h"

namespace tavrik {

void add_vault_card(App& app, std::string_view plugin, const script::req::AddVaultCard& card) {
    if (!plugin_has_permission(app, plugin, Permission::Ui) || !plugin_has_permission(app, plugin, Permission::NotesRead))
        return;
    std::vector<VaultCard>& cards = plugin_table(app).vault_cards;
    std::erase_if(cards, [&](const VaultCard& c) { return c.plugin == plugin && c.key == card.key; });
    cards.push_back(VaultCard{std::string(plugin), card.key, card.shows_on});
}

void remove_vault_card(App& app, std::string_view plugin, std::string_view key) {
    std::erase_if(plugin_table(app).vault_cards,
                  [&](const VaultCard& c) { return c.plugin == plugin && c.key == key; });
}

void set_plugin_panel_badge(App& app, std::string_view plugin, const script::req::PanelBadge& badge) {
    (void)set_panel_badge(plugin_table(app).panels, std::string(plugin) + "/" + badge.key, badge.has_count,
                                    badge.count);
}

void define_script_math_macro(App& app, std::string_view plugin, const script::req::MathMacro& macro) {
    PluginTable& table = plugin_table(app);
    auto& defined = table.math_macros[std::string(plugin)];
    if (!macro.body) {
        defined.erase(macro.name);
    } else if (!defined.contains(macro.name) && defined.size() >= kScriptMathMacros) {
        plugin_log(app, plugin, 1,
                   "Math macro " + macro.name + ": a script defines " + std::to_string(kScriptMathMacros) + " at most");
        return;
    } else {
        defined[macro.name] = *macro.body;
    }
    rebuild_math_macros(app);
}

}  // namespace tavrik
