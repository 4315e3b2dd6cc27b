#pragma once
// Installing a checked package into the configuration home's plugins folder, deciding
// whether it may replace the installed version under the signers that version trusts,
// removing a plugin, and linking a source folder for development. An installed copy is
// replaced in one exchange of folders, so the plugin is never half-written in its place.

#include <filesystem>
#include <optional>
#include <string_view>

#include "plugin/grants_file.h"
#include "plugin/installed_plugins.h"
#include "plugin/package/package_check.h"
#include "shared/result.h"
#include "shared/semver.h"

namespace tavrik {

// Unpacks into plugins/.<id>.installing (files made afresh, never through a link, mode
// 0644), then puts it in place as plugins/<id>; gives that folder.
Result<std::filesystem::path> install_package(const CheckedPackage& package,
                                              const std::filesystem::path& config_home);

// The trust to pin once the package is installed, or why it may not replace the copy the
// pinned trust came from.
Result<Trust> check_update_trust(const CheckedPackage& package, const std::optional<Trust>& pinned);

// The version installed under the package's id; none when missing or not a valid manifest.
std::optional<SemVersion> read_installed_manifest(const std::filesystem::path& config_home,
                                                  const CheckedPackage& package);

// plugins/<id> as a link to the source folder's canonical path.
Result<InstalledPlugin> link_dev_plugin(const std::filesystem::path& source,
                                        const std::filesystem::path& config_home);

// Removes the plugin (a development link: the link only) and, unless kept, its data.
Result<void> delete_installed_plugin(const std::filesystem::path& config_home, std::string_view id,
                                     bool keep_data);

}  // namespace tavrik
