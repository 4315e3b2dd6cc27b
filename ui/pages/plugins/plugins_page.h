#pragma once
// The settings window's Plugins page: the list of installed plugins with where they live,
// installing and linking, and the plugin sounds; and one plugin's view with its header,
// controls, risks, the vault switch and its detail. The page changes only the two sound
// settings; everything else it asks of the application.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/manifest/plugin_manifest.h"
#include "ui/pages/plugins/plugin_facts.h"
#include "ui/pages/settings_pages/settings_page.h"
#include "ui/kit/widgets/setting_rows.h"

namespace tavrik {

struct PluginsPageState {
    bool open_item = false;
    std::uint64_t open_item_key = 0;
    std::string view_title;
    std::optional<std::string> selected;  // the key of the plugin shown; none shows the list
};

void select_plugin(PluginsPageState& state, std::string_view key);
void close_plugin_view(PluginsPageState& state);
std::optional<std::string> plugin_view_title(const PluginsPageState& state);

// The sentences about what the manifest's permissions together allow.
std::vector<std::string> risk_sentences(const PluginManifest& manifest);
// A plugin loads, runs a script, asks for a vault permission, and the guarded open vault has
// not let it in (unless the vault admits every plugin).
bool held_off_vault(const PluginFacts& facts, const PluginManifest& manifest);
// "{}%" of a 0–1 volume, halves away from zero.
std::string volume_text(float volume);

// A header with an icon, a text and pills under it, leaving `trailing_width` free at its
// right; the free rectangle.
ImRect header_with_pills(const KitContext& kit, Icon icon, std::string_view text, std::span<const HeaderChip> pills,
                         float trailing_width);
void alert_callout(const KitContext& kit, std::string_view text, Color32 color);
void plugin_problems_list(const KitContext& kit, std::span<const std::string> problems);

void plugins_page_view(PluginsPageState& state, PageContext& context);

class PluginsPage final : public SettingsPage {
public:
    std::string id() const override { return "plugins"; }
    std::string title() const override { return "Plugins"; }
    Icon icon() const override;
    void ui(PageContext& context) override;
    void leave() override;
    void open_sub(std::string_view sub) override;
    std::optional<std::string> subpath() const override { return state.selected; }
    std::optional<std::string> sub_title() const override;
    void back() override;

    PluginsPageState state;
};

std::unique_ptr<SettingsPage> make_plugins_page();

}  // namespace tavrik
