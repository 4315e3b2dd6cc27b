#pragma once
// A plugin's script files: the loader of `mod name;` declarations, the check that a file lies
// inside the plugin's folder and is reached through no link, and the reading of such a file
// through descriptors opened without following links, so a link swapped in after the check
// is refused too.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "script/parser.h"
#include "shared/result.h"
#include "script/compiler.h"

namespace tavrik::script {

class ScriptModuleLoader final : public SourceLoader {
public:
    explicit ScriptModuleLoader(std::filesystem::path folder) : folder_(std::move(folder)) {}
    // `root` is the main script's path; the module is looked for beside it, as
    // name/mod.rn first, then name.rn.
    Result<Source> load(const std::string& root, const std::vector<std::string>& module) override;

private:
    std::filesystem::path folder_;
};

// Whether `path` may be read as a script of the plugin in `folder`.
Result<void> check_script_path(const std::filesystem::path& path, const std::filesystem::path& folder);

// The parts of `path` after `base`, joined by "/"; the whole path when it isn't under `base`.
std::string relative_path_text(const std::filesystem::path& path, const std::optional<std::filesystem::path>& base);

// Reads a checked script file, opening every folder below `folder` without following links.
Result<std::string> read_script_file(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace tavrik::script
