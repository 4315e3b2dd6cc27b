#pragma once
// What a settings page asks the application to do after the frame; the application carries
// the answers out in order and saves the settings after every Changed.

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

#include "ui/shell/commands/command_table.h"
#include "ui/kit/paint/color32.h"
#include "ui/kit/paint/icon.h"

namespace tavrik {

namespace settings_action {
struct OpenUrl { std::string url; };
struct Close {};
struct Changed {};
struct ChangeVault {};
struct ChangePassphrase {};
struct NewVault {};
struct AllowPlugins { bool allow = false; };
struct RememberVault { bool remember = false; };
struct AllowPluginHere { std::string plugin_id; bool allow = false; };
struct OpenThemesFolder {};
struct PickFont { bool code = false; };  // true: the code font
struct PickBackdrop {};
struct CopyIconNames {};
struct SetColor { std::string key; Color32 color; };
struct SaveTheme { std::string name; };
struct RevertTheme {};
struct NewIconPack {};
struct ReloadIcons {};
struct OpenIconsFolder {};
struct SetIcon { Icon icon; std::filesystem::path picture; };
struct PickIcon { Icon icon; };
struct RemoveIcon { Icon icon; };
struct Run { commands::Command command = commands::Command::QuickOpen; };
struct OpenNote { std::filesystem::path path; };
struct CreateDailyTemplate {};
struct ReviewPlugin { std::string plugin_id; };
struct SetPluginEnabled { std::string plugin_id; bool enabled = false; };
struct OpenPluginsFolder {};
struct PluginSettingChanged { std::string plugin_id; std::string key; };
struct InstallPluginFile {};
struct RemovePlugin { std::string plugin_id; };
struct ShowPluginReadme { std::string plugin_id; };
struct OpenLogsFolder {};
struct OpenSettingsFolder {};
struct Copy { std::string text; };
struct CheckForUpdates {};
struct RestartToUpdate {};
struct LinkPluginFolder {};
struct ReloadPlugin { std::string plugin_id; };
}  // namespace settings_action

using SettingsAction = std::variant<
    settings_action::OpenUrl, settings_action::Close, settings_action::Changed, settings_action::ChangeVault,
    settings_action::ChangePassphrase, settings_action::NewVault, settings_action::AllowPlugins,
    settings_action::RememberVault, settings_action::AllowPluginHere, settings_action::OpenThemesFolder,
    settings_action::PickFont, settings_action::PickBackdrop, settings_action::CopyIconNames,
    settings_action::SetColor, settings_action::SaveTheme, settings_action::RevertTheme,
    settings_action::NewIconPack, settings_action::ReloadIcons, settings_action::OpenIconsFolder,
    settings_action::SetIcon, settings_action::PickIcon, settings_action::RemoveIcon, settings_action::Run,
    settings_action::OpenNote, settings_action::CreateDailyTemplate, settings_action::ReviewPlugin,
    settings_action::SetPluginEnabled, settings_action::OpenPluginsFolder, settings_action::PluginSettingChanged,
    settings_action::InstallPluginFile, settings_action::RemovePlugin, settings_action::ShowPluginReadme,
    settings_action::OpenLogsFolder, settings_action::Copy, settings_action::CheckForUpdates,
    settings_action::RestartToUpdate, settings_action::LinkPluginFolder, settings_action::ReloadPlugin,
    settings_action::OpenSettingsFolder>;

static_assert(std::variant_size_v<SettingsAction> == 39);

}  // namespace tavrik
