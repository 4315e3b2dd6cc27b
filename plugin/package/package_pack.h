#pragma once
// Packing a plugin's source folder into a package: its files with PACKAGE, their list of
// sizes and SHA-256 digests, and SIGNATURE when a signing key is given. The same folder and
// key always give the same bytes. Nothing is written into the folder.

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tavrik {

class SigningKey;  // plugin/keys/signing_key.h

struct FileToPack {
    std::string package_path;  // inside the plugin folder, "/"-joined, UTF-8
    std::filesystem::path disk_path;
};

struct PackedPlugin {
    std::string file_name;  // "{id}-{version}.tavrik-plugin"
    std::string bytes;
};

using PackedPluginOrProblems = std::variant<PackedPlugin, std::vector<std::string>>;
using FilesToPackOrProblems = std::variant<std::vector<FileToPack>, std::vector<std::string>>;

// Adds the files below `folder` (its package-path prefix empty or ending in "/") and the
// problems found: links and files that run. Hidden names and packages are passed over, and
// PACKAGE and SIGNATURE at the top.
void collect_plugin_files(const std::filesystem::path& folder, const std::string& prefix,
                          std::vector<FileToPack>& files, std::vector<std::string>& problems);

// The files to pack in byte order of their package paths, or every problem found.
FilesToPackOrProblems plugin_files(const std::filesystem::path& folder);

PackedPluginOrProblems pack_plugin(const std::filesystem::path& folder, const SigningKey* key);

}  // namespace tavrik
