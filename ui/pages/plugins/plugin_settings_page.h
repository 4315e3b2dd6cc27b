#pragma once
// A plugin's own settings page: one editor per declared setting under its group's title,
// settings shown only while their switch is on, and a Defaults row. Values live in the
// plugin's store.toml (re-read whenever another writer changes it); secret texts live in
// the credential store and are never shown. Every stored change is handed to the
// application as PluginSettingChanged.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "core/secrets/secret_store.h"
#include "plugin/manifest/plugin_manifest.h"
#include "plugin/plugin_secrets.h"
#include "plugin/store_file.h"
#include "ui/kit/gui/id.h"
#include "ui/pages/settings_pages/settings_page.h"
#include "ui/views/view_parts/plugin_views.h"

namespace tavrik {

class PluginSettingsPage final : public SettingsPage {
public:
    std::string id() const override { return page_id; }
    std::string title() const override { return name; }
    Icon icon() const override;
    void ui(PageContext& context) override;

    std::string page_id;  // "plugin:" and the plugin id
    std::string plugin_id;
    std::string name;
    std::vector<PluginSetting> settings;  // in manifest order
    Store store;
    std::filesystem::path store_path;
    std::optional<std::string> load_error;  // set: nothing is written
    std::optional<std::string> notice;      // the last storing error
    std::optional<std::uint64_t> file_time;  // nanoseconds; none when the file wasn't there
    SecretHandle keychain;
    // The plugin views' store, where the plugin's suggestions for its "@settings" fields
    // arrive; none: list fields offer no suggestions.
    std::shared_ptr<PluginViews> views;
    struct Suggesting {
        std::string typed;  // trimmed
        double since = 0;   // when it was last changed
        std::string asked;  // the text the plugin was last asked about
    };
    std::map<std::string, Suggesting, std::less<>> suggesting;  // by setting key
};

// Reads the store file: a missing file gives an empty store; one that can't be read or
// parsed gives an empty store and the load error.
std::unique_ptr<PluginSettingsPage> new_plugin_settings_page(const PluginManifest& manifest,
                                                             std::filesystem::path store_path,
                                                             std::shared_ptr<SecretStore> keychain,
                                                             std::shared_ptr<PluginViews> views);

// A suggesting list field's offers for what is typed in it: once typing has paused for
// kSuggestPause the plugin is asked about the text (once per text, as the view "@settings"
// with the setting key as target), and what it answered for exactly that text is offered.
struct FieldSuggestions {
    std::vector<std::string> texts;
    bool waiting = false;  // a text waits for the pause to end before it is asked about
};
FieldSuggestions field_suggestions(PluginSettingsPage& page, std::string_view key, std::string_view typed, double now);
// An item was added to the field: its offers are put away.
void suggestions_used(PluginSettingsPage& page, std::string_view key);

// What the editor shows: for a secret text "saved" while its name is listed, else the empty
// text; otherwise the stored value when it still fits, else the default.
Value setting_value(const PluginSettingsPage& page, const PluginSetting& setting);
// The store as store.toml, its folder made first, the file replaced atomically; the error's
// text, or none.
std::optional<std::string> save_plugin_store(PluginSettingsPage& page);
// Re-reads the store when the file's modified time changed; a broken file keeps the last
// good store.
void refresh_plugin_store(PluginSettingsPage& page);
// Stores a setting's new value (a secret's text goes to the credential store); an error
// becomes the notice, success pushes PluginSettingChanged.
void apply_setting_value(PluginSettingsPage& page, PageContext& context, const PluginSetting& setting,
                         const Value& value);
// Every setting back to its default, kept secrets deleted.
void reset_plugin_settings(PluginSettingsPage& page, PageContext& context);
// The settings shown this frame, in order: those without visible_if, and those whose switch
// setting is on.
std::vector<const PluginSetting*> shown_settings(const PluginSettingsPage& page);

// A number setting's value as the editor writes it: whole for an integer setting (halves
// away from zero), else the shortest decimal.
std::string number_text(const NumberSetting& number, double value);
// The value stored for a number: an integer Value for an integer setting, else a float.
Value number_value(const NumberSetting& number, double value);
// The option the current value picks: the first equal one, else the first.
std::size_t chosen_option(const std::vector<SettingOption>& options, const Value& current);
// The list with the value dropped when it was in it, else appended.
ValueList toggled_choice(const ValueList& current, const Value& value);

// A one-line field 30 high placed in `rect`; the new text when an edit ends changed.
std::optional<std::string> line_field(const KitContext& kit, const ImRect& rect, Id id, std::string_view value,
                                      std::string_view hint);

void plugin_settings_form(PluginSettingsPage& page, PageContext& context);

}  // namespace tavrik
