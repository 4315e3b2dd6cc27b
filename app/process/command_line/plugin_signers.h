#pragma once
// `tavrik plugin signers`: the keys in a plugin's signers.toml listed, one added or removed
// (signed with the author's key that may), and the hand-over from the author's old key to the
// new one. signers.toml is written only after every change was accepted.

#include <filesystem>
#include <optional>
#include <string_view>

#include "plugin/signers_file.h"
#include "plugin/tools_seam/plugin_tools.h"
#include "shared/result.h"

namespace tavrik {

struct PluginWithSigners {
    LoadedPlugin plugin;
    std::optional<SignersLog> log;
};

Result<PluginWithSigners> load_plugin_with_signers(const PluginTools& tools, const std::filesystem::path& folder);
Result<void> write_signers_file(const std::filesystem::path& folder, const SignersLog& log);
Result<void> run_signers_change(const PluginTools& tools, const std::filesystem::path& folder, Kind kind,
                                std::string_view key_text);
Result<void> list_signers(const PluginTools& tools, const std::filesystem::path& folder);
Result<void> rotate_signers(const PluginTools& tools, const std::filesystem::path& folder);

}  // namespace tavrik
