#pragma once
// A plugin package taken apart in memory and examined whole before anything is shown or
// installed: a readable zip within the limits, no links, devices or setuid files and nothing
// that runs, folders at most kMaxPackageDepth deep, every file as
// PACKAGE lists it, its signatures, a valid manifest agreeing with the list, and a signers
// log that names the signing key.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plugin/manifest/plugin_manifest.h"
#include "plugin/signers_file.h"
#include "shared/result.h"

namespace tavrik {

// A file lies at most this many folders below the plugin's folder, and the package has at
// most this many folders, so unpacking, replacing and removing it stay within bounds.
inline constexpr std::size_t kMaxPackageDepth = 32;
inline constexpr std::size_t kMaxPackageFolders = 1000;

struct PackedFile {
    std::string path;
    std::string bytes;
    friend bool operator==(const PackedFile&, const PackedFile&) = default;
};

struct CheckedPackage {
    PluginManifest manifest;
    std::vector<PackedFile> files;  // all but PACKAGE and SIGNATURE, by path in byte order
    std::string package_list;       // PACKAGE as stored
    std::optional<std::string> author;
    std::optional<SignersLog> signers;
    std::optional<std::string> signature;  // SIGNATURE as stored
    bool registry = false;
};

using CheckedPackageOrProblems = std::variant<CheckedPackage, std::vector<std::string>>;

// Problems are never empty.
CheckedPackageOrProblems check_package(std::string_view package_bytes,
                                       const std::vector<std::string>& trusted_registry_keys);

// None, or why a file of this name can't be in a package: a path outside the plugin's
// folder, or native code (by the extension after the name's last ".").
std::optional<std::string> is_native_code(std::string_view name);

// Refuses a package older (by version precedence) than the installed copy.
Result<void> check_not_older(const CheckedPackage& package, const std::optional<SemVersion>& installed);

}  // namespace tavrik
