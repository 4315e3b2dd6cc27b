#pragma once
// Plugin packages from the window: a package file read and checked against the keys pinned for
// its plugin, shown for review in the InstallPlugin dialog, and installed once the user says so,
// after the same checks again. Also the approval prompt of an installed plugin that asks for more
// than it was given, and the answer that allows it.

#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "app/process/area_state/pending_dialog.h"
#include "plugin/package/package_check.h"

namespace tavrik {

struct App;

namespace dialog_kind {
// The checked package under review; only the InstallPlugin dialog holds it.
struct PluginPreview {
    CheckedPackage package;
};
}  // namespace dialog_kind

// Reads at most a package's limit of the file, checks it, compares its signer with the pinned
// keys and its version with the installed copy's, then either posts why it can't be installed
// or makes the InstallPlugin review the pending dialog.
void review_plugin_package(App& app, const std::filesystem::path& file, double now);

// Installs the reviewed package after checking its trust and version again. When the new copy
// can't be put in place, the copy the user had is started again.
void install_previewed_plugin(App& app, std::shared_ptr<dialog_kind::PluginPreview> preview, double now);

// Raises the approval prompt for the installed plugin when it asks for anything its grant lacks;
// otherwise nothing.
void plugin_review_texts(App& app, std::string_view plugin);

// Starts the plugin when it asks for nothing new, else shows its approval prompt.
void start_or_ask(App& app, std::string_view plugin);

// The user allowed what the prompt showed. When the plugin now asks for something else (its
// files changed meanwhile), nothing is granted and the new prompt is shown; otherwise it is
// granted what it asks, saved, started, and the running plugins hearing it that now could hear
// more are stopped until reviewed.
void approve_plugin(App& app, std::string_view plugin, std::span<const dialog_kind::PluginAsk> shown, double now);

}  // namespace tavrik
