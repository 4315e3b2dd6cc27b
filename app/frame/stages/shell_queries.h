#pragma once
// Small routines of the shell: where a path went after a rename or move, the vault a second
// start names, and the names under which built-in block renderers register.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/process/instance/instance_request.h"

namespace tavrik {

struct App;

// Where `path` is now after `from` became `to`: its vault path when it lies in the open vault,
// its own text when no vault path can be formed; none when it was not under `from` or lands
// outside the open vault.
std::optional<std::string> repoint_path(const std::filesystem::path& from, const std::filesystem::path& to,
                                        const App& app, const std::filesystem::path& path);

// The second start's vault argument, a relative one joined to the start's working folder, made
// canonical (the joined path when that fails); none without a vault argument, or for a relative
// one whose working folder is not an absolute path.
std::optional<std::filesystem::path> second_start_vault(const InstanceRequest& request);


}  // namespace tavrik
